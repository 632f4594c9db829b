/*
 * Checks that one copy of the program runs at a time, first with InstanceGuard objects inside the
 * test and then with real processes. The guard that takes a name first holds a lock file and a
 * socket in the runtime folder; a later one is refused and uses the socket to ask the first to
 * come forward. Each test that takes a name must therefore set its own runtime folder before
 * making a guard or starting the program. The last test runs the program on a virtual screen and
 * examines a screenshot.
 */
#include "AppTestUtil.h"
#include "PackWriter.h"
#include "app/ModStart.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <set>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// The path is fixed relative to the build folder of the tests, so the program must be built before
// the process tests run.
QString TvkProgram()
{
    return QDir::cleanPath(QStringLiteral(TVK_TEST_BUILD_DIR "/../../src/tvk"));
}

// A private runtime folder so that the guard of a test never meets a real copy.
QString UseRuntimeFolder()
{
    const QString dir = TestPath(QStringLiteral("run"));
    QDir().mkpath(dir);
    // Only the owner may enter, as the XDG rules ask of a runtime folder.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Changes the environment of the test process itself, so guards made later in this process see
    // it.
    qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    return dir;
}

// Writes both packs with the same few captions, enough for a window with a menu. Items count from
// 1 and the array from 0, so n = 1 gives "VerticalMenu.MenuItemCaption1=Фильмы".
void WriteSmallPacks(const QString &home)
{
    for (const char *name : {"rus.lng", "eng.lng"})
    {
        QString text = QStringLiteral("FrameOption.Caption=Настройки\r\n"
                                      "VerticalMenu.MenuCaption=Меню\r\n");
        const char *items[] = {"Фильмы",    "Редактор",  "Новый",       "Обложка",
                               "Люди кино", "Настройки", "О программе", "Выход"};
        for (int n = 1; n <= 8; ++n)
            text += QStringLiteral("VerticalMenu.MenuItemCaption%1=%2\r\n")
                        .arg(n)
                        .arg(QString::fromUtf8(items[n - 1]));
        WritePackFile(home + QLatin1Char('/') + QLatin1String(name), text);
    }
}

// Looks every 50 ms until the file exists or the time is up. The last look decides the result, so
// a file that appears during the final sleep still counts.
bool WaitForFile(const QString &path, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < ms)
        QThread::msleep(50);
    return QFile::exists(path);
}

} // namespace

TEST(InstanceGuard, ASecondCopyAsksTheFirstToComeForward)
{
    UseRuntimeFolder();
    const QString name = QStringLiteral("TvkTestGuard");
    // Held by pointer so that it can be destroyed below while the second guard still lives.
    auto first = std::make_unique<InstanceGuard>();
    ASSERT_TRUE(first->IsFirstInstance(name));
    // Attached before the request is sent, so the signal can't be missed.
    QSignalSpy raised(first.get(), &InstanceGuard::ActivationRequested);
    InstanceGuard second;
    EXPECT_FALSE(second.IsFirstInstance(name));
    EXPECT_TRUE(second.ActivatePrevInstance());
    // Both guards live in this thread; the wait runs the event loop that lets the first one
    // receive the request.
    EXPECT_TRUE(raised.wait(3000));
    EXPECT_EQ(raised.size(), 1);
    // Destroying the first guard frees the name. The third gets it although the second still
    // exists, so a refused guard holds nothing.
    first.reset();
    InstanceGuard third;
    EXPECT_TRUE(third.IsFirstInstance(name));
}

// Only a request that says "raise" raises; other talk on the socket is dropped.
TEST(InstanceGuard, OnlyARaiseRequestRaises)
{
    const QString dir = UseRuntimeFolder();
    const QString name = QStringLiteral("TvkTestTalk");
    InstanceGuard first;
    ASSERT_TRUE(first.IsFirstInstance(name));
    QSignalSpy raised(&first, &InstanceGuard::ActivationRequested);
    // The socket lies in the runtime folder under the bare name; the test talks to it directly,
    // without a guard.
    const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
    // Only this user may connect.
    struct stat info;
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask 0077 covers the rights of group and others, and none of them may be set.
    EXPECT_EQ(info.st_mode & 0077, 0u);
    // Nothing at all, a wrong word, and 300 bytes without a line end.
    for (const QByteArray &said : {QByteArray(), QByteArray("hello\n"), QByteArray(300, 'x')})
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed above, so the copied path ends with a null byte.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // The empty case connects and closes without writing.
        if (!said.isEmpty())
        {
            ASSERT_EQ(::write(fd, said.constData(), size_t(said.size())), ssize_t(said.size()));
        }
        ::close(fd);
        // Runs the event loop so that the guard deals with this connection before the next; a
        // plain sleep would leave it unread in this thread.
        QTest::qWait(100);
    }
    EXPECT_EQ(raised.size(), 0);
    // A proper request must still get through after the dropped ones, and the count of one shows
    // that none of those raised late.
    InstanceGuard second;
    EXPECT_FALSE(second.IsFirstInstance(name));
    EXPECT_TRUE(second.ActivatePrevInstance());
    EXPECT_TRUE(raised.wait(3000));
    EXPECT_EQ(raised.size(), 1);
}

// A program that died without cleaning up must not block the next start.
TEST(InstanceGuard, ALockLeftByAFinishedCopyIsTakenOver)
{
    const QString dir = UseRuntimeFolder();
    const QString name = QStringLiteral("TvkTestStale");
    // Written in QLockFile's layout: process number, program name and host name, one to a line.
    // The host must be this one, since a process number can be checked only on its own machine.
    QFile lock(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // A process number no running process has, on this host.
    lock.write("4194000\ntvk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    InstanceGuard guard;
    EXPECT_TRUE(guard.IsFirstInstance(name));
}

// Copies find each other by this name alone, so one with another name would start beside a running
// copy.
TEST(InstanceGuard, TheNameIsTheProgramsMutexName)
{
    EXPECT_EQ(InstanceName(), QStringLiteral("TavroVideoCatalog_APPLICATION_MUTEX"));
}

// The two processes share the runtime folder but have separate program folders, so anything the
// second one writes can be told from the work of the first.
TEST(SingleInstance, ASecondProcessExitsAtOnceAndLeavesTheFirstRunning)
{
    const QString run = UseRuntimeFolder();
    const QString home1 = TestPath(QStringLiteral("home1"));
    const QString home2 = TestPath(QStringLiteral("home2"));
    QDir().mkpath(home1);
    QDir().mkpath(home2);
    WriteSmallPacks(home1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    // Lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TVK_HOME"), home1);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(TvkProgram(), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The settings file is the sign that the first copy is well into its start; the second must
    // not be started before that, or it could win the name.
    ASSERT_TRUE(WaitForFile(home1 + QStringLiteral("/global.ini"), 15000));

    env.insert(QStringLiteral("TVK_HOME"), home2);
    QProcess second;
    second.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    second.start(TvkProgram(), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // A copy that went on to open its window would not finish by itself.
    EXPECT_LT(timer.elapsed(), 10000);
    // It loaded nothing: its program folder stays empty.
    EXPECT_TRUE(QDir(home2).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    // Asks the program to end first and kills it only if it has not gone after five seconds, so
    // that no process outlives the test.
    first.terminate();
    if (!first.waitForFinished(5000))
    {
        first.kill();
        first.waitForFinished(5000);
    }
}

// Needs xvfb-run and ImageMagick's import, and is skipped when either is not found.
TEST(RealWindow, StartsUnderXvfbAndLeavesAScreenshot)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (xvfb.isEmpty() || import.isEmpty())
        GTEST_SKIP() << "xvfb-run or import is not installed";
    const QString run = UseRuntimeFolder();
    const QString home = TestPath(QStringLiteral("home"));
    QDir().mkpath(home);
    WriteSmallPacks(home);
    const QString shot = QStringLiteral(TVK_TEST_BUILD_DIR "/screenshot.png");
    // A picture left from an earlier run would otherwise pass for this one.
    QFile::remove(shot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform such as offscreen, set for the tests, would keep the window off the virtual
    // screen.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("TVK_HOME"), home);
    // Starts the program in the background, gives it four seconds to draw, takes the whole screen
    // and ends it. The final exit 0 hides the status of the killed program, so success is judged
    // by the picture.
    const QString script = QStringLiteral("\"$1\" & p=$!; sleep 4; import -window root \"$2\"; "
                                          "kill $p; wait $p; exit 0");
    QProcess xvfbRun;
    xvfbRun.setProcessEnvironment(env);
    // The option -a picks a free display number. The "sh" after the script becomes $0, which makes
    // the program $1 and the picture $2.
    xvfbRun.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"),
                         QStringLiteral("-screen 0 1280x1024x24"), QStringLiteral("sh"),
                         QStringLiteral("-c"), script, QStringLiteral("sh"), TvkProgram(), shot});
    ASSERT_TRUE(xvfbRun.waitForFinished(60000));
    EXPECT_EQ(xvfbRun.exitCode(), 0) << xvfbRun.readAllStandardError().toStdString();
    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 1024));
    // The centred main window stands on the black root window, its menu on the left.
    const QRgb root = image.pixel(5, 5);
    EXPECT_NE(image.pixel(640, 512), root);
    // Every fourth pixel both ways, 320 x 256 samples, is enough to tell a drawn window from a
    // plain area, which would give only a few colours.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
    bool menu = false;
    // Looks along row 700 in the left half of the screen for the grey of the menu and stops at the
    // first match.
    for (int x = 0; x < 640 && !menu; ++x)
        menu = image.pixel(x, 700) == qRgb(128, 128, 128);
    EXPECT_TRUE(menu);
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/tvk.mdb")));
}
