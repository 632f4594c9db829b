/*
 * Plays a film through the real xdg-utils instead of the fake shell, to see what reaches a desktop
 * handler. SetUp points the XDG variables at a temporary folder holding one handler script and its
 * desktop entry; a test registers that entry with XdgMime, clicks the play button through
 * PlayFilmAt and reads the handler's output with Received. Variables are changed through Set,
 * which keeps their old values for TearDown. The outcomes are a started handler, message 1 for no
 * handler and message 3 for a lookup that cannot run.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <optional>

namespace
{

// The desktop's association in a throw-away environment: its own data and
// config folders, no desktop session, a handler that writes its argument to
// a file. The process environment is put back afterwards.
class DesktopAssociation : public FilmsPageTest
{
protected:
    void SetUp() override
    {
        FilmsPageTest::SetUp();
        // Without the tools the test is skipped before any variable is changed. TearDown still
        // runs then, and finds nothing to put back.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            GTEST_SKIP() << "xdg-utils missing";
        ASSERT_TRUE(xdg.isValid());
        const QByteArray root = QFile::encodeName(xdg.path());
        // xdg-open only hands files to desktop handlers when it sees a display;
        // none is opened here.
        Set("DISPLAY", ":97");
        Set("XDG_DATA_HOME", root + "/data");
        Set("XDG_CONFIG_HOME", root + "/config");
        // The system folders point at an empty folder, so that no player installed on the machine
        // can answer in place of the test's handler.
        Set("XDG_DATA_DIRS", root + "/system");
        Set("XDG_CONFIG_DIRS", root + "/system");
        // These variables would lead xdg-open to the opener of a running desktop or to a browser,
        // past the handler written below.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER", "WAYLAND_DISPLAY"})
            Set(name, std::nullopt);
        for (const char *folder : {"/data/applications", "/config", "/system"})
            QDir().mkpath(QFile::decodeName(root + folder));
        received = QFile::decodeName(root + "/received.txt");
        // The script writes to a .part file and then renames it. The final name thus appears only
        // with the whole text in it, and Received cannot read half a path.
        Write(QFile::decodeName(root + "/handler.sh"),
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + root + "/received.part' && mv '" + root +
                  "/received.part' '" + root + "/received.txt'\n");
        // The Exec line names the script itself and no interpreter, so it needs the execute bit.
        QFile(QFile::decodeName(root + "/handler.sh"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        Write(QFile::decodeName(root + "/data/applications/tvk-test-player.desktop"),
              "[Desktop Entry]\nType=Application\nName=Test player\nExec=" + root +
                  "/handler.sh %f\nNoDisplay=true\n");
        // With the fake shell taken out, the play button goes through the real lookup and start.
        InstallShell(nullptr);
    }
    void TearDown() override
    {
        // The fake comes back before the base class clears up, so later tests do not reach the
        // desktop.
        InstallShell(&TestShell());
        FilmsPageTest::TearDown();
        for (const auto &[name, value] : kept)
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
    }
    // Changes or, with nullopt, removes a variable. The old value is stored only at the first
    // change of a name, so a second Set cannot replace it with a test value. A variable that did
    // not exist is kept as nullopt, which differs from an empty one and makes TearDown unset it
    // again.
    void Set(const char *name, std::optional<QByteArray> value)
    {
        if (!kept.count(name))
            kept[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                         : std::nullopt;
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    static void Write(const QString &path, const QByteArray &bytes)
    {
        // The file is closed when this object goes out of scope, so the bytes are written before
        // the caller goes on. A failed ASSERT leaves only this function, not the test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static int XdgMime(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdg-mime"), arguments);
        // A tool that does not start or takes over ten seconds gives -1, which cannot be mistaken
        // for the exit code 0 the tests ask for.
        return process.waitForFinished(10000) ? process.exitCode() : -1;
    }
    // What the handler wrote, waiting a while for the detached start.
    QString Received(int ms = 10000)
    {
        // The handler runs detached, so there is no process to wait for: the file is tried every
        // 50 ms. An empty result means that nothing came in time.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
        {
            QFile file(received);
            if (file.open(QIODevice::ReadOnly))
                return QString::fromUtf8(file.readAll());
            QThread::msleep(50);
        }
        return QString();
    }
    void PlayFilmAt(const QString &path)
    {
        Start({{{{0, QStringLiteral("T0")}, {15, path}}, {}}});
        TestDialogs().clear();
        page->Controls().ComPlay->click();
    }

    QTemporaryDir xdg;
    QString received;
    std::map<std::string, std::optional<QByteArray>> kept;
};

TEST_F(DesktopAssociation, TheRegisteredHandlerGetsTheFilm)
{
    // A name with a blank and Cyrillic letters must reach the handler as one argument.
    const QString film = TestHome() + QStringLiteral("/Мой фильм.avi");
    // The length is given because the header contains zero bytes, at the first of which a plain
    // string would end: 4 + 4 + 8 + 4 + 4 = 24 bytes.
    Write(film, QByteArray("RIFF\x24\0\0\0AVI LIST\x04\0\0\0hdrl", 24));
    ASSERT_EQ(XdgMime({"default", "tvk-test-player.desktop", "video/x-msvideo"}), 0);
    PlayFilmAt(film);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_EQ(Received(), film);
    EXPECT_TRUE(form->isMinimized());
}

TEST_F(DesktopAssociation, NoHandlerGivesMessage1)
{
    // Nothing in this environment handles the type of this file.
    const QString film = TestHome() + QStringLiteral("/notes.avi");
    Write(film, "plain words, no video");
    // The handler is registered for AVI video all the same, so message 1 shows that the .avi
    // ending alone does not bring a plain text file to it.
    ASSERT_EQ(XdgMime({"default", "tvk-test-player.desktop", "video/x-msvideo"}), 0);
    PlayFilmAt(film);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_EQ(TestDialogs().messages().first(), State().g_asMsg[1]);
    // Nothing is expected to arrive, and the whole time is spent waiting, so it is kept short.
    EXPECT_TRUE(Received(500).isEmpty());
    EXPECT_FALSE(form->isMinimized());
}

} // namespace

namespace
{

TEST_F(DesktopAssociation, LookupThatCannotRunGivesMessage3)
{
    const QString film = TestHome() + QStringLiteral("/f.avi");
    Write(film, QByteArray("RIFF\x24\0\0\0AVI LIST\x04\0\0\0hdrl", 24));
    // No xdg-mime to ask: neither "found" nor "no program" can be told.
    Set("PATH", QFile::encodeName(xdg.path() + QStringLiteral("/system")));
    // The search path is narrowed only now, after SetUp has found the tools. The film itself is a
    // proper AVI header, so the message can only come from the lookup.
    PlayFilmAt(film);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_EQ(TestDialogs().messages().first(), State().g_asMsg[3]);
    EXPECT_FALSE(form->isMinimized());
}

} // namespace
