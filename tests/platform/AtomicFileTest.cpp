/*
 * Checks what replacing a file through WriteFileAtomically leaves on disk: the new bytes, the old
 * file's mode, owner and times, links, and no stray files beside it. The tests build their files
 * under the test home with Put, write, then look at the result through stat or a folder listing.
 * Listings are compared whole, so a single leftover temporary fails the test. The last test covers
 * the names CreateTemporary gives and the clearing of those left by finished processes.
 */
#include "platform/AtomicFile.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The struct keyword is needed because a function has the same name. A failed stat is reported
// without stopping the test, and the caller then gets zeroed fields.
struct stat StatOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

TEST(AtomicFile, ReplacesTheFileAndKeepsWhatItsUsersSee)
{
    const QString path = TestPath(QStringLiteral("kept.ini"));
    ASSERT_TRUE(Put(path, "old"));
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    // Access time comes first, modification time second. Both lie far in the past, so a time set
    // by the write itself cannot match them.
    const timespec times[2] = {{978307200, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);

    ASSERT_TRUE(WriteFileAtomically(path, "new content"));
    EXPECT_EQ(Bytes(path), QByteArray("new content"));
    struct stat after = StatOf(path);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root)
    {
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }
    EXPECT_NE(after.st_mtim.tv_sec, times[1].tv_sec);

    // The first write moved the modification time, so both are set again before the write that has
    // to keep them.
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "newer", true));
    after = StatOf(path);
    EXPECT_EQ(after.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(after.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(QDir(TestHome()).entryList(QDir::Files), QStringList{"kept.ini"});
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplaced)
{
    const QString target = TestPath(QStringLiteral("real.ini"));
    const QString link = TestPath(QStringLiteral("link.ini"));
    ASSERT_TRUE(Put(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    // A rename onto the link's own path would leave a plain file there, so the link has to be
    // resolved before the replacement.
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(target), QByteArray("new"));
}

// Each refusal names the file and gives the system's reason; nothing is left behind.
TEST(AtomicFile, RefusalsSayWhy)
{
    ASSERT_TRUE(QDir().mkpath(TestPath(QStringLiteral("folder.ini"))));
    const struct
    {
        QString path;
        int error;
    } cases[] = {
        {TestPath(QStringLiteral("no/such/x.ini")), ENOENT},
        {TestPath(QStringLiteral("folder.ini")), EISDIR},
    };
    for (const auto &c : cases)
    {
        const Status status = WriteFileAtomically(c.path, "x");
        EXPECT_FALSE(status.IsOk());
        EXPECT_EQ(status.error, SystemErrorText(c.path, c.error));
        EXPECT_TRUE(status.error.startsWith(QDir::toNativeSeparators(c.path)));
    }

    const QString readOnly = TestPath(QStringLiteral("ro.ini"));
    ASSERT_TRUE(Put(readOnly, "keep"));
    // Replacing by rename needs write access to the folder only. With the folder open to
    // everybody, EACCES has to come from the file's own mode. Root passes mode checks, hence the
    // unprivileged run.
    QFile::setPermissions(TestHome(), QFile::Permissions(0x7777));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_TRUE(RunUnprivileged([&] {
        const Status status = WriteFileAtomically(readOnly, "changed");
        return !status && status.error == SystemErrorText(readOnly, EACCES);
    }));
    EXPECT_EQ(Bytes(readOnly), QByteArray("keep"));
    QStringList left = QDir(TestHome()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{"ro.ini"});
}

// Temporaries carry the process id, so a later run tells those of a killed
// process from those of one still writing; nothing else is touched.
TEST(AtomicFile, TemporariesOfDeadProcessesAreRemoved)
{
    const QString folder = TestPath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForStarted());
    // QProcess gives 0 as the id once the child has ended, so it is read before waitForFinished.
    const QString dead = QString::number(child.processId());
    ASSERT_TRUE(child.waitForFinished());
    const QString live = QString::number(::getppid());
    const QStringList gone = {"global.ini.tvk-" + dead + "-k3j2h.tmp",
                              "old.jpg.tvk-" + dead + "-a1.tmp"};
    // Each name misses one condition for removal: its process is still running, it has no tvk tag,
    // it does not end in .tmp, or nothing follows the process id.
    const QStringList kept = {"global.ini.tvk-" + live + "-k3j2h.tmp", "global.ini.k3j2h",
                              "old.jpg.tvk-" + dead + "-a1.txt", "notes.tvk-" + dead + ".tmp"};
    for (const QString &name : gone + kept)
        ASSERT_TRUE(Put(folder + QLatin1Char('/') + name, "partial"));
    QByteArray name;
    // Making a temporary also clears the folder: the first listing below must be free of the dead
    // names although RemoveDeadTemporaries has not been called yet.
    const int fd = CreateTemporary(folder + QStringLiteral("/new.jpg"), name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(QFileInfo(QFile::decodeName(name))
                    .fileName()
                    .startsWith(QStringLiteral("new.jpg.tvk-%1-").arg(::getpid())))
        << name.toStdString();
    ::unlink(name.constData());
    QStringList sorted = kept;
    sorted.sort();
    const QString expected = sorted.join(u' ');
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name).join(u' '), expected);
    // The program folder is cleared the same way at the start.
    ASSERT_TRUE(Put(folder + QLatin1Char('/') + gone.first(), "partial"));
    RemoveDeadTemporaries(folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name).join(u' '), expected);
}

} // namespace
