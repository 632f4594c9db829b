/*
 * Writes export files so that a failed export leaves the previous one usable where it can. Single
 * files go through a temporary that is renamed over the target; ExportFileStream does the same for
 * output that arrives in pieces. ExportFolderUpdate handles a folder of pages and pictures and
 * expects Begin, then WritePicture and WritePage, then Commit. Until Commit renames the pages, new
 * content sits under unused names, and Discard can take it away again. Old files are removed last,
 * after the new pages have been flushed. A Status tests true on success, which is why the code
 * returns early on a negated one.
 */
#include "exportcore/ExportFiles.h"

#include "platform/AtomicFile.h"
#include "platform/MainMod.h"
#include "storage/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Old pages larger than this are not read for picture names.
constexpr qint64 kMaxPageBytes = 64ll << 20;

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Status Failed(const QString &path, const QString &why)
{
    return Status::Error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
}

// lstat: what the entry itself is, a link being a link.
bool EntryKind(const QString &path, mode_t &mode)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    mode = info.st_mode;
    return true;
}

// Removes a file or a link (the link itself), never a folder.
void RemoveEntry(const QString &path)
{
    mode_t mode = 0;
    if (EntryKind(path, mode) && !S_ISDIR(mode))
        ::unlink(QFile::encodeName(path).constData());
}

// A picture name the export gives (MakeUniqueName: a time to the millisecond
// and three random digits).
bool IsExportPictureName(const QString &name)
{
    // Seventeen digits of time and three random ones make the twenty. Commit deletes strays by
    // this pattern, so loosening it would put a user's own pictures, such as cover.jpg, at risk.
    static const QRegularExpression picture(QStringLiteral("^[0-9]{20}\\.jpg$"));
    return picture.match(name).hasMatch();
}

bool IsPageName(const QString &name)
{
    // Decides which files count as pages of an old export, and so which ones Commit may delete.
    // Case is ignored: both tvk1.htm and TVK12.HTM match.
    static const QRegularExpression page(QStringLiteral("^tvk[0-9]+\\.htm$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return page.match(name).hasMatch();
}

// The picture names a page refers to, "PIX/" or (older pages) "PIX\".
void CollectPictureNames(const QString &page, QSet<QString> &names)
{
    mode_t mode = 0;
    // Only a regular file is opened; a link, pipe or folder with a page's name contributes no
    // pictures.
    if (!EntryKind(page, mode) || !S_ISREG(mode))
        return;
    QFile file(page);
    if (file.size() > kMaxPageBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLatin1(file.readAll());
    // The name ends at a quote, slash, angle bracket or blank, so src="PIX/a1.jpg" gives a1.jpg.
    // Since it can hold no slash, and the dot names are dropped below, it stays a direct entry of
    // PIX when it is later used for deletion.
    static const QRegularExpression ref(QStringLiteral("PIX[/\\\\]([^'\"/\\\\<>\\s]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = ref.globalMatch(text); it.hasNext();)
    {
        const QString name = it.next().captured(1);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.insert(name);
    }
}

// Makes `path` a real folder: a link or file in its place is removed itself.
Status EnsureFolder(const QString &path)
{
    mode_t mode = 0;
    if (EntryKind(path, mode))
    {
        if (S_ISDIR(mode))
            return Status::Ok();
        RemoveEntry(path);
    }
    // EEXIST is not an error yet: someone else may have made the folder in the meantime. The check
    // that follows settles whether a real folder is there.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return Failed(path, SystemError(errno));
    if (!EntryKind(path, mode) || !S_ISDIR(mode))
        return Failed(path, QStringLiteral("not a folder"));
    return Status::Ok();
}

// Writes `bytes` to a new temporary file beside `path`, with the mode of the
// file it will replace; on failure nothing is left behind.
Status WriteTemporaryBeside(const QString &path, const QByteArray &bytes, QByteArray &temporary)
{
    struct stat old;
    const bool existed = ::lstat(QFile::encodeName(path).constData(), &old) == 0;
    // A file cannot be renamed over a folder, so this is refused before anything is written.
    if (existed && S_ISDIR(old.st_mode))
        return Failed(path, SystemError(EISDIR));
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0)
        return Failed(path, SystemError(errno));
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    // Only a regular file passes on its permission bits, so mode 0100640 gives 0640; a link's own
    // mode says nothing useful.
    if (failure == 0 && existed && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    // Closing can report a delayed write error, so it counts as a failure too, but it must not
    // hide an earlier one.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return Status::Ok();
    ::unlink(temporary.constData());
    return Failed(path, SystemError(failure));
}

// The file reaches the disk with the folder's flush at the end of the export,
// not one by one: a flush per file costs more than writing it.
Status ReplaceUnflushed(const QString &path, const QByteArray &bytes)
{
    QByteArray temporary;
    if (const Status written = WriteTemporaryBeside(path, bytes, temporary); !written)
        return written;
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
        return Status::Ok();
    // Saved before unlink, which may overwrite errno.
    const int failure = errno;
    ::unlink(temporary.constData());
    return Failed(path, SystemError(failure));
}

} // namespace

Status WriteNewExportFile(const QString &path, const QByteArray &bytes, bool *taken)
{
    if (taken)
        *taken = false;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail if the name exists in any form, even as a dangling link. The file
    // is therefore this call's own, and removing it after a failed write cannot hit someone
    // else's.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        const int code = errno;
        if (taken && code == EEXIST)
            *taken = true;
        return Failed(path, SystemError(code));
    }
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return Status::Ok();
    ::unlink(native.constData());
    return Failed(path, SystemError(failure));
}

Status WriteExportFile(const QString &path, const QByteArray &bytes, bool sync)
{
    // Without sync the caller has to flush the folder itself, as SyncExportFolder does.
    if (!sync)
        return ReplaceUnflushed(path, bytes);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Failed(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
    {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failed(path, why);
    }
    // The bytes must be on the disk before commit renames the file; otherwise a crash could leave
    // the new name with incomplete content.
    if (::fsync(file.handle()) != 0)
    {
        const QString why = SystemError(errno);
        file.cancelWriting();
        return Failed(path, why);
    }
    if (!file.commit())
        return Failed(path, file.errorString());
    // Makes the rename itself durable. If this fails, the new file is already in place although an
    // error is returned.
    if (!SyncFolderOf(path))
        return Failed(path, QStringLiteral("the folder could not be written to the disk"));
    return Status::Ok();
}

namespace
{
// Bytes gathered before one write to the file.
constexpr qsizetype kStreamBuffer = 1 << 20;
} // namespace

ExportFileStream::ExportFileStream(const QString &path) : m_path(path) {}

ExportFileStream::~ExportFileStream()
{
    // Still set only when Commit did not get as far as finishing the file; the target then keeps
    // its old content.
    if (m_file)
        m_file->cancelWriting();
}

Status ExportFileStream::Open()
{
    m_file = std::make_unique<QSaveFile>(m_path);
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly))
    {
        m_failure = Failed(m_path, m_file->errorString());
        m_file.reset();
        return m_failure;
    }
    m_buffer.reserve(kStreamBuffer);
    return Status::Ok();
}

bool ExportFileStream::Flush()
{
    // Refuses once a write has failed, so the first error is the one Commit reports.
    if (!m_file || !m_failure)
        return false;
    if (!m_buffer.isEmpty() && m_file->write(m_buffer) != m_buffer.size())
    {
        m_failure = Failed(m_path, m_file->errorString());
        m_file->cancelWriting();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool ExportFileStream::Write(QByteArrayView bytes)
{
    if (!m_file || !m_failure)
        return false;
    // Empties the buffer before it would overflow: 1,000,000 bytes held plus 100,000 new ones
    // exceed 1,048,576, so the million goes out first. A single piece larger than the limit is
    // still taken whole and the buffer grows for it.
    if (m_buffer.size() + bytes.size() > kStreamBuffer && !Flush())
        return false;
    m_buffer.append(bytes);
    return true;
}

Status ExportFileStream::Commit()
{
    // No file means Open failed, was not called, or the stream is already committed. The first
    // case returns the stored error, the others "not open".
    if (!m_file)
        return m_failure ? Failed(m_path, QStringLiteral("not open")) : m_failure;
    // On a failure below, the destructor removes the temporary.
    if (!Flush())
        return m_failure;
    if (!m_file->flush())
        return m_failure = Failed(m_path, m_file->errorString());
    if (::fsync(m_file->handle()) != 0)
        return m_failure = Failed(m_path, SystemError(errno));
    const bool committed = m_file->commit();
    // Read before the reset, which destroys the object holding the message.
    const QString why = m_file->errorString();
    m_file.reset();
    if (!committed)
        return m_failure = Failed(m_path, why);
    if (!SyncFolderOf(m_path))
        return m_failure =
                   Failed(m_path, QStringLiteral("the folder could not be written to the disk"));
    return Status::Ok();
}

Status SyncExportFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed(folder, SystemError(errno));
    // Flushes the whole file system that holds the folder, so one call covers all the files
    // written without their own sync. The error code is kept before close can change it.
    const bool ok = ::syncfs(fd) == 0;
    const int code = errno;
    ::close(fd);
    return ok ? Status::Ok() : Failed(folder, SystemError(code));
}

OldExport FindOldExport(const QString &folder)
{
    OldExport old;
    QSet<QString> pictures;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
    {
        if (!IsPageName(name))
            continue;
        const QString page = folder + QLatin1Char('/') + name;
        old.pages << page;
        CollectPictureNames(page, pictures);
    }
    const QString pix = folder + QStringLiteral("/PIX");
    mode_t mode = 0;
    // PIX must be a real folder. Behind a link the pictures would lie elsewhere, so none are
    // listed for deletion.
    if (EntryKind(pix, mode) && S_ISDIR(mode))
    {
        for (const QString &name : pictures)
        {
            const QString picture = pix + QLatin1Char('/') + name;
            if (EntryKind(picture, mode) && !S_ISDIR(mode))
                old.pictures << picture;
        }
    }
    old.pages.sort();
    old.pictures.sort();
    return old;
}

ExportFolderUpdate::ExportFolderUpdate(const QString &folder) : m_folder(folder) {}

ExportFolderUpdate::~ExportFolderUpdate()
{
    if (!m_bCommitted)
        Discard();
}

Status ExportFolderUpdate::Begin()
{
    // The old export is recorded before anything new is written, so the lists hold no file of this
    // run.
    if (QFileInfo(m_folder).isDir())
        m_old = FindOldExport(m_folder);
    else
    {
        // The levels made here go again when the export fails.
        QStringList missing;
        // Climbs until a level exists. With only /a present, /a/b/c gives {/a/b, /a/b/c},
        // outermost first. A dangling link also ends the climb, and the root check prevents an
        // endless loop, as the root is its own parent.
        for (QString level = QFileInfo(m_folder).absoluteFilePath();
             !QFileInfo::exists(level) && !QFileInfo(level).isSymLink();
             level = QFileInfo(level).absolutePath())
        {
            missing.prepend(level);
            if (QFileInfo(level).isRoot())
                break;
        }
        // Stored before mkpath, so levels it made before failing are removed as well.
        m_madeFolders = missing;
        if (!QDir().mkpath(m_folder))
            return Failed(m_folder, QStringLiteral("the folder cannot be made"));
    }
    if (!QFileInfo(m_folder).isDir())
        return Failed(m_folder, QStringLiteral("not a folder"));
    const QString pix = m_folder + QStringLiteral("/PIX");
    mode_t mode = 0;
    const bool hadPix = EntryKind(pix, mode) && S_ISDIR(mode);
    const Status made = EnsureFolder(pix);
    // Added last, so that Discard, going backwards, removes PIX before the folder around it.
    if (made && !hadPix)
        m_madeFolders << pix;
    return made;
}

Status ExportFolderUpdate::WritePicture(const QByteArray &bytes, QString &name)
{
    const QString pix = m_folder + QStringLiteral("/PIX/");
    for (;;)
    {
        // A taken name is no failure: the loop draws another until one is free. Other errors end
        // it, and the name goes into the list only once the file is complete.
        const QString candidate = MakeUniqueName(QString(), QStringLiteral(".jpg"));
        bool taken = false;
        const Status written = WriteNewExportFile(pix + candidate, bytes, &taken);
        if (taken)
            continue;
        if (!written)
            return written;
        m_pictures << pix + candidate;
        name = candidate;
        return Status::Ok();
    }
}

Status ExportFolderUpdate::WritePage(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder + QLatin1Char('/') + name;
    QByteArray temporary;
    if (const Status written = WriteTemporaryBeside(path, bytes, temporary); !written)
        return written;
    // Only the temporary exists so far; an old page of the same name stays readable until Commit
    // renames this one over it.
    m_pages.append({path, temporary});
    return Status::Ok();
}

Status ExportFolderUpdate::Commit(QStringList &pages)
{
    pages.clear();
    // Late write errors (a full disk) surface here, while the old export is whole.
    if (const Status flushed = SyncExportFolder(m_folder); !flushed)
    {
        Discard();
        return flushed;
    }
    for (qsizetype k = 0; k < m_pages.size(); ++k)
    {
        const auto &[path, temporary] = m_pages[k];
        if (::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
        {
            pages << path;
            continue;
        }
        const Status failed = Failed(path, SystemError(errno));
        // With no page in place yet the old export is untouched, so everything new can go.
        if (k == 0)
        {
            Discard();
            return failed;
        }
        // Some new pages are in place: they keep their pictures, and the old
        // pages still there keep theirs.
        for (qsizetype rest = k; rest < m_pages.size(); ++rest)
            ::unlink(m_pages[rest].second.constData());
        // Keeps the destructor from calling Discard, which would delete pictures that the placed
        // pages show.
        m_bCommitted = true;
        return failed;
    }
    m_bCommitted = true;
    // The new names must be on the disk before the old files go; a crash in between could
    // otherwise lose both. On failure the old files simply stay.
    if (const Status flushed = FlushFolderToDisk(m_folder); !flushed)
        return flushed;
    const QSet<QString> written(m_pictures.begin(), m_pictures.end());
    for (const QString &path : m_old.pictures)
        if (!written.contains(path))
            RemoveEntry(path);
    // If the old export had tvk1.htm to tvk4.htm and this one placed the first two, the last two
    // are removed. The comparison is by path text, so WritePage and FindOldExport must go on
    // building paths the same way.
    const QSet<QString> placed(pages.begin(), pages.end());
    for (const QString &path : m_old.pages)
        if (!placed.contains(path))
            RemoveEntry(path);
    // Pictures of an export killed before its pages were in place are named
    // by no page: without this they would pile up, one export's worth a kill.
    const QString pix = m_folder + QStringLiteral("/PIX");
    for (const QString &name : QDir(pix).entryList(QDir::Files | QDir::System))
    {
        const QString path = pix + QLatin1Char('/') + name;
        if (IsExportPictureName(name) && !written.contains(path))
            RemoveEntry(path);
    }
    return Status::Ok();
}

void ExportFolderUpdate::Discard()
{
    for (const QString &path : m_pictures)
        RemoveEntry(path);
    for (const auto &page : m_pages)
        ::unlink(page.second.constData());
    // Only the folders made for this export, and only when empty.
    for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it)
        ::rmdir(QFile::encodeName(*it).constData());
    // With the lists empty, the second call from the destructor after a failed Commit does
    // nothing.
    m_pictures.clear();
    m_pages.clear();
    m_madeFolders.clear();
}
