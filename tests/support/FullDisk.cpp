/*
 * Makes writes fail for lack of room in two ways: a small tmpfs filled to its last byte, and a
 * limit on file size for the process. RunOnFullDisk runs a case's two steps on one of them, and
 * destructors take the mount or the limit away afterwards.
 */
#include "FullDisk.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Mounts made by the tests stay inside this process's own namespace, so a
// crashed test leaves nothing mounted behind.
void EnterPrivateMounts()
{
    static bool done = false;
    if (done)
        return;
    // Set before the attempt, so a refused unshare is not tried again; mounts then go into the
    // namespace the process already has.
    done = true;
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

bool FullTmpfs::Mount(const QString &folder, QString *why, const char *size)
{
    if (::geteuid() != 0)
    {
        *why = QStringLiteral("mounting a tmpfs needs root");
        return false;
    }
    EnterPrivateMounts();
    if (!QDir().mkpath(folder))
    {
        *why = QStringLiteral("cannot make ") + folder;
        return false;
    }
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                (QByteArray("size=") + size).constData()) != 0)
    {
        *why = QStringLiteral("mount: ") + qt_error_string(errno);
        return false;
    }
    // Recorded only after the mount succeeded, so the destructor never detaches a folder this
    // object did not mount.
    m_folder = folder;
    return true;
}

FullTmpfs::~FullTmpfs()
{
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FullTmpfs::Fill()
{
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(4096, 'f');
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0)
    {
    }
    // The last page may take a few bytes more.
    while (::write(fd, "f", 1) > 0)
    {
    }
    // errno still belongs to the write that ended the loop above; closing first could overwrite
    // it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) : m_previous(new struct sigaction)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, m_previous);
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit small = m_saved;
    // Only the soft limit drops; with the hard one untouched, the destructor can raise it again
    // without privileges.
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    ::sigaction(SIGXFSZ, m_previous, nullptr);
    delete m_previous;
}

QString NoSpaceText()
{
    return qt_error_string(ENOSPC);
}

QString TooLargeText()
{
    return qt_error_string(EFBIG);
}

bool RunOnFullDisk(FullKind kind, const FullDiskCase &c, QString *why)
{
    if (kind == FullKind::Tmpfs)
    {
        FullTmpfs disk;
        if (!disk.Mount(TestPath(QStringLiteral("full")), why))
            return false;
        c.prepare(disk.Folder());
        EXPECT_TRUE(disk.Fill());
        c.writeAndCheck(disk.Folder(), NoSpaceText());
        return true;
    }
    const QString folder = TestPath(QStringLiteral("limited"));
    EXPECT_TRUE(QDir().mkpath(folder));
    c.prepare(folder);
    // Comes after prepare so that the old files are written without the limit, and lasts through
    // the check until the function returns.
    FileSizeLimit limit(c.limit);
    c.writeAndCheck(folder, TooLargeText());
    return true;
}
