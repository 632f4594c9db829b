#include "platform/StartTrace.h"
#include "AppTestUtil.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace
{

QString TvkProgram()
{
    return QDir::cleanPath(QStringLiteral(TVK_TEST_BUILD_DIR "/../../src/tvk"));
}

// Starts the window program in `home` with TVK_TRACE_START set to `trace`
// (unset when null) and returns what it wrote on standard error once it has
// marked its list painted, or after `ms` when it never does.
QString StartAndReadTrace(const QString &home, const char *trace, int ms)
{
    const QString run = TestPath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TVK_HOME"), home);
    env.remove(QStringLiteral("TVK_TRACE_START"));
    if (trace)
        env.insert(QStringLiteral("TVK_TRACE_START"), QString::fromLatin1(trace));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(TvkProgram(), {});
    EXPECT_TRUE(window.waitForStarted(5000));
    QString err;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !err.contains(QStringLiteral("list painted")))
    {
        window.waitForReadyRead(100);
        err += QString::fromUtf8(window.readAllStandardError());
    }
    window.kill();
    window.waitForFinished(5000);
    return err + QString::fromUtf8(window.readAllStandardError());
}

} // namespace

// TVK_TRACE_START=1: the start's marks on standard error, in order and
// growing, the last one the list painted with the catalogue's films.
TEST(StartTrace, TheWindowMarksItsListPaintedWithItsRows)
{
    const QString home = TestPath(QStringLiteral("trace-home"));
    QDir().mkpath(home);
    // The first start makes the folder's files (the template catalogue holds one film).
    const QString first = StartAndReadTrace(home, "1", 30000);
    ASSERT_TRUE(first.contains(QStringLiteral("list painted (1 rows)"))) << first.toStdString();
    {
        std::unique_ptr<Database> db;
        ASSERT_TRUE(Database::OpenDatabase(home + QStringLiteral("/tvk.mdb"), false, db));
        std::unique_ptr<RecordCursor> films;
        ASSERT_TRUE(db->OpenRecordset(QStringLiteral("Storage"), films));
        for (const char *title : {"Second", "Third"})
        {
            ASSERT_TRUE(films->AddNew());
            ASSERT_TRUE(films->SetField(QStringLiteral("MovieName"), QString::fromLatin1(title)));
            ASSERT_TRUE(films->Update());
        }
    }
    const QString err = StartAndReadTrace(home, "1", 30000);
    static const QRegularExpression mark(QStringLiteral("^tvk start: ([0-9]+\\.[0-9]) ms (.+)$"),
                                         QRegularExpression::MultilineOption);
    QStringList what;
    double last = 0;
    for (auto it = mark.globalMatch(err); it.hasNext();)
    {
        const auto m = it.next();
        const double ms = m.captured(1).toDouble();
        EXPECT_GE(ms, last) << m.captured(0).toStdString();
        EXPECT_GT(ms, 0.0);
        EXPECT_LT(ms, 30000.0);
        last = ms;
        what << m.captured(2);
    }
    EXPECT_EQ(what, QStringList({"main", "splash shown", "window built", "catalogue open",
                                 "first page built", "list painted (3 rows)"}))
        << err.toStdString();
}

TEST(StartTrace, NothingIsMarkedUnlessAsked)
{
    const QString home = TestPath(QStringLiteral("quiet-home"));
    QDir().mkpath(home);
    for (const char *trace : {static_cast<const char *>(nullptr), "0", ""})
    {
        const QString err = StartAndReadTrace(home, trace, 3000);
        EXPECT_FALSE(err.contains(QStringLiteral("tvk start:"))) << err.toStdString();
    }
}

// The process start is the system's, before main: a process that has run
// for a while has a figure at least that long.
TEST(StartTrace, TheFigureCountsFromTheProcessStart)
{
    const double before = StartTrace::MsSinceProcessStart();
    ASSERT_GT(before, 0.0);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 50)
    {
    }
    const double after = StartTrace::MsSinceProcessStart();
    EXPECT_GE(after - before, 45.0);
    EXPECT_LT(after - before, 5000.0);
}
