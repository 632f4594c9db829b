/*
 * Searches a folder tree with the POSIX directory calls for one file name, and separately tests
 * whether a path is a regular file that is no program. FindFileOnDrive opens the root and gives
 * the descriptor to a DriveSearch, where Walk reads one folder, Visit sorts each entry and Descend
 * calls Walk again for a subfolder. The levels of that recursion share m_path, m_found and
 * m_stopped, so a match or a stop ends the loops of all open folders. IsPlayableFile shares no
 * state with the search.
 */
#include "browser/ModFFile.h"

#include <QFile>
#include <QMimeDatabase>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// Entries between two calls of keepGoing: often enough for a responsive
// window, rare enough to cost nothing next to reading the folders.
constexpr unsigned kEntriesPerPoll = 256;

bool IsAscii(const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Changes A to Z only and ignores the C locale, so it agrees with QString::toLower for the pure
// ASCII names it is used on.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

class DriveSearch
{
public:
    DriveSearch(const QString &fileName, const std::function<bool()> &keepGoing)
        : m_wanted(fileName.toLower()), m_keepGoing(keepGoing)
    {
        const QByteArray bytes = m_wanted.toUtf8();
        m_wantedIsAscii = IsAscii(bytes.constData(), size_t(bytes.size()));
        if (m_wantedIsAscii)
            m_wantedAscii = bytes;
    }

    // Takes ownership of `folder`, an open directory descriptor.
    void Walk(int folder)
    {
        struct stat st;
        // The device and inode pair is recorded before the folder is read, so a folder that turns
        // up again at another place in the tree is closed at once and the recursion ends.
        if (fstat(folder, &st) != 0 || !m_visited.insert({st.st_dev, st.st_ino}).second)
        {
            close(folder);
            return;
        }
        DIR *dir = fdopendir(folder);
        // After a successful fdopendir the stream owns the descriptor and closedir closes it;
        // after a failure it is still ours and must be closed here.
        if (!dir)
        {
            close(folder);
            return;
        }
        while (!m_stopped && m_found.isEmpty())
        {
            const dirent *entry = readdir(dir);
            if (!entry)
                break;
            Visit(dirfd(dir), entry);
        }
        closedir(dir);
    }

    bool Stopped() const { return m_stopped; }
    const QByteArray &Found() const { return m_found; }

private:
    void Visit(int folder, const dirent *entry)
    {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            return;
        unsigned char type = entry->d_type;
        // Some file systems leave d_type unset. The link itself is looked at, not its target, so a
        // link to a folder becomes DT_LNK and is never descended into.
        if (type == DT_UNKNOWN)
        {
            struct stat st;
            if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISLNK(st.st_mode) ? DT_LNK
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
        }
        // The counter runs on across folders, so the callback comes at entries 256, 512 and so on,
        // however they are spread. An empty function is skipped and the search cannot be stopped.
        if (++m_entries % kEntriesPerPoll == 0 && m_keepGoing && !m_keepGoing())
        {
            m_stopped = true;
            return;
        }
        // m_path is empty or ends in "/", so "b.avi" inside "a" is reported as "a/b.avi", relative
        // to the root. A link counts only when its target is a regular file.
        if (type == DT_DIR)
            Descend(folder, name);
        else if ((type == DT_REG || type == DT_LNK) && Matches(name) &&
                 (type == DT_REG || LinksToRegularFile(folder, name)))
            m_found = m_path + name;
    }

    void Descend(int folder, const char *name)
    {
        // O_NOFOLLOW: a link that was swapped in for the folder is not entered.
        const int sub = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            return; // unreadable: the rest of the tree is still searched
        // Coming back without a match, the path is cut to its old length: "a/" grows to "a/b/" and
        // returns to 2 bytes, ready for the next entry of "a".
        const qsizetype mark = m_path.size();
        m_path.append(name).append('/');
        Walk(sub);
        if (m_found.isEmpty())
            m_path.truncate(mark);
    }

    static bool LinksToRegularFile(int folder, const char *name)
    {
        struct stat st;
        return fstatat(folder, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }

    bool Matches(const char *name) const
    {
        const size_t length = std::strlen(name);
        // Plain ASCII names are compared byte by byte without being decoded. Lower-casing keeps
        // ASCII within ASCII, so such a name can never equal a wanted name that has other
        // characters.
        if (IsAscii(name, length))
        {
            if (!m_wantedIsAscii || qsizetype(length) != m_wantedAscii.size())
                return false;
            for (size_t i = 0; i < length; ++i)
                if (AsciiLower(name[i]) != m_wantedAscii[qsizetype(i)])
                    return false;
            return true;
        }
        const QString decoded = QFile::decodeName(QByteArray(name, qsizetype(length)));
        return decoded.toLower() == m_wanted;
    }

    const QString m_wanted;
    QByteArray m_wantedAscii;
    bool m_wantedIsAscii = false;
    // Only a reference: the caller's function must outlive the search, as it does within
    // FindFileOnDrive.
    const std::function<bool()> &m_keepGoing;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    unsigned m_entries = 0;
    bool m_stopped = false;
    QByteArray m_path; // folders below the root, each with its "/"
    QByteArray m_found;
};

} // namespace

FoundFile FindFileOnDrive(const QString &folder, const QString &fileName,
                          const std::function<bool()> &keepGoing)
{
    FoundFile result;
    if (folder.isEmpty() || fileName.isEmpty())
        return result;
    // A drive written the Windows way ("...\") names the same folder.
    QString root = folder;
    if (root.endsWith(QLatin1Char('\\')))
        root.chop(1);
    if (!root.endsWith(QLatin1Char('/')))
        root.append(QLatin1Char('/'));
    const int fd = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A root that cannot be opened gives the same result as a search without a match: empty paths
    // and `cancelled` false.
    if (fd < 0)
        return result;
    DriveSearch search(fileName, keepGoing);
    search.Walk(fd);
    if (search.Found().isEmpty())
    {
        result.cancelled = search.Stopped();
        return result;
    }
    result.onDisk = root + QFile::decodeName(search.Found());
    result.g_sFoundFile = result.onDisk.toLower();
    return result;
}

bool IsPlayableFile(const QString &path)
{
    struct stat st;
    // stat follows links, so a link is judged by its target. The type is checked before the file
    // is opened because opening a named pipe for reading would wait for a writer.
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // no player could read it either
    const QByteArray head = file.read(4);
    // The literal is in two pieces because E is a hex digit and would be read as part of the \x7f
    // escape.
    if (head.startsWith("#!") || head == QByteArray("\x7f"
                                                    "ELF",
                                                    4))
        return false;
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // inherits is true for the type itself and for types derived from it, so special kinds of
    // these programs are refused as well.
    for (const char *program :
         {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
          "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload"})
        if (type.inherits(QLatin1String(program)))
            return false;
    return true;
}
