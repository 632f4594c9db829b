/*
 * Checks that text dropped by one process onto a widget of another reaches that widget, using real
 * pointer events. Setup starts a private display and builds the environment that both helpers and
 * the pointer tool share. Each helper then reports a screen point on its standard output, and the
 * drag is played between those two points. The result comes back through a file that the collector
 * helper rewrites whenever its title box changes, so the test polls that file.
 */
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A real X server of its own, the collector in one process and a drag source
// in another; xdotool moves the pointer between them as a user would.
class CollectorOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // Missing tools skip the test instead of failing it; TearDown still runs after a skip,
        // with some processes never started.
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool missing";
        ASSERT_TRUE(dir.isValid());
        // -displayfd: the server picks a free display and prints its number.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000))
            GTEST_SKIP() << "Xvfb did not start";
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    void TearDown() override
    {
        // Clients stop before the server, so they can still close their windows on a live display.
        for (QProcess *process : {&collector, &source, &server})
            if (process->state() != QProcess::NotRunning)
            {
                process->terminate();
                if (!process->waitForFinished(3000))
                {
                    process->kill();
                    process->waitForFinished(1000);
                }
            }
    }
    // Starts the helper and reads where it wants the pointer.
    bool Launch(QProcess &process, const QStringList &arguments, QPoint &at)
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TVK_DRAG_HELPER), arguments);
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer timer;
        timer.start();
        // Output may arrive in pieces, so wait for a whole line. On timeout the word check below
        // rejects an empty read.
        while (!process.canReadLine() && timer.elapsed() < 15000)
            process.waitForReadyRead(200);
        const QStringList words = QString::fromLatin1(process.readLine()).split(' ');
        if (words.size() != 3 || words[0] != QLatin1String("AT"))
            return false;
        // For "AT 139 59" the last word still carries the newline, hence the trim before
        // conversion.
        at = QPoint(words[1].toInt(), words[2].trimmed().toInt());
        return true;
    }
    bool Pointer(const QStringList &arguments)
    {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(xdotool, arguments);
        return run.waitForFinished(15000) && run.exitCode() == 0;
    }
    bool DragFromSourceTo(QPoint from, QPoint to)
    {
        const auto n = [](int v) { return QString::number(v); };
        // The first short move stays inside the source window with the button held, which is what
        // makes it start the drag. The pauses give both processes time to handle each step, and
        // the target is entered 5 pixels to the left so that a further move happens over it before
        // the release.
        return Pointer(
            {"mousemove", n(from.x()),   n(from.y()),      "mousedown",     "1",       "sleep",
             "0.1",       "mousemove",   n(from.x() + 15), n(from.y() + 5), "sleep",   "0.3",
             "mousemove", n(to.x() - 5), n(to.y()),        "sleep",         "0.3",     "mousemove",
             n(to.x()),   n(to.y()),     "sleep",          "0.3",           "mouseup", "1"});
    }
    QString TitleBox(const QString &expected)
    {
        QElapsedTimer timer;
        timer.start();
        QString text;
        // The file may not exist yet or may be caught half-written, so only a full match ends the
        // loop early. Otherwise the last text read is returned and shows up in the failure
        // message.
        while (timer.elapsed() < 5000)
        {
            QFile file(titleFile);
            if (file.open(QIODevice::ReadOnly))
                text = QString::fromUtf8(file.readAll());
            if (text == expected)
                break;
            QThread::msleep(50);
        }
        return text;
    }

    QTemporaryDir dir;
    QString xdotool;
    QString display;
    QString titleFile;
    QProcessEnvironment environment;
    QProcess server;
    QProcess collector;
    QProcess source;
};

TEST_F(CollectorOnX, TextDraggedFromAnotherProgramLandsInTheTitleBox)
{
    titleFile = dir.path() + QStringLiteral("/title.txt");
    QPoint target;
    QPoint from;
    ASSERT_TRUE(Launch(collector, {QStringLiteral("collector"), titleFile}, target));
    ASSERT_TRUE(Launch(source, {QStringLiteral("source"), QStringLiteral("Солярис")}, from));
    ASSERT_TRUE(DragFromSourceTo(from, target));
    EXPECT_EQ(TitleBox(QStringLiteral("Солярис")), QStringLiteral("Солярис"));
    // A second drop is appended after ", ".
    ASSERT_TRUE(DragFromSourceTo(from, target));
    EXPECT_EQ(TitleBox(QStringLiteral("Солярис, Солярис")), QStringLiteral("Солярис, Солярис"));
}

} // namespace
