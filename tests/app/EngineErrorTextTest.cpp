// The engine's failures as the user reads them: a sentence of the pack in use,
// the engine's own text under it.
#include "CatalogTestUtil.h"

#include "app/EngineErrorText.h"
#include "app/Hourglass.h"
#include "platform/Sqlite.h"
#include "settings/LangPack.h"
#include "StatusValues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace
{

// Reads the key straight from the given pack and turns each backslash into CR LF, so the expected
// sentence has its line breaks where the shown text has them. Taking the words from the pack keeps
// the tests valid when a sentence is reworded.
QString PackSentence(const char *key, const QString &pack)
{
    QString text = ReadLang(QLatin1String(key), pack);
    return text.replace(QLatin1Char('\\'), QStringLiteral("\r\n"));
}

} // namespace

TEST(EngineErrorText, CommonCausesGetTheSentenceOfThePackInUseAndKeepTheEngineText)
{
    // The number in brackets is SQLite's result code, whose low byte is the primary code. So 517 =
    // 2 * 256 + 5 is still a lock, 778 = 3 * 256 + 10 and 3850 = 15 * 256 + 10 are I/O errors, and
    // 1555 = 6 * 256 + 19 is a constraint, which has no sentence.
    const struct
    {
        // One row has no number at all, so there the wording alone must lead to the sentence.
        const char *engine;
        // Null where the engine's text must come back unchanged.
        const char *key;
    } cases[] = {
        {"database is locked (5)", "Engine.Locked"},
        {"database is locked (517)", "Engine.Locked"},
        {"database or disk is full (13)", "Engine.Full"},
        {"attempt to write a readonly database (8)", "Engine.ReadOnly"},
        {"disk I/O error (778)", "Engine.IOError"},
        {"disk I/O error", "Engine.IOError"},
        {"unable to open database file (14)", "Engine.CannotOpen"},
        {"file is not a database (26)", "Engine.Corrupt"},
        {"database disk image is malformed (11)", "Engine.Corrupt"},
        // The engine's wording may change; its number does not.
        {"some newer wording (1555)", nullptr},
        {"another newer wording (3850)", "Engine.IOError"},
    };
    for (const QString &pack : {QStringLiteral(":/res/rus.lng"), QStringLiteral(":/res/eng.lng")})
    {
        TestAppState state;
        state.g_sLangFile = pack;
        for (const auto &c : cases)
        {
            SCOPED_TRACE(std::string(c.engine) + " in " + pack.toStdString());
            const QString engine = QLatin1String(c.engine);
            const QString shown = EngineErrorText(state, engine);
            if (!c.key)
            {
                EXPECT_EQ(shown, engine);
                continue;
            }
            const QString sentence = PackSentence(c.key, pack);
            // With empty words the comparison below would only prove that a line break stands
            // before the engine's text.
            ASSERT_FALSE(sentence.isEmpty());
            EXPECT_EQ(shown, sentence + QStringLiteral("\r\n") + engine);
        }
    }
}

// The path holds "(5)", the number of a lock, but in the middle of a file name, so it must not be
// read as the engine's code. 2067 = 8 * 256 + 19 is a constraint, which has no sentence either.
TEST(EngineErrorText, OtherTextsStandAsTheyAre)
{
    TestAppState state;
    state.g_sLangFile = QStringLiteral(":/res/rus.lng");
    for (const char *text : {"", "UNIQUE constraint failed: Storage.Key (2067)",
                             "/films/Серия (5).avi: Нет такого файла или каталога"})
        EXPECT_EQ(EngineErrorText(state, QString::fromUtf8(text)), QString::fromUtf8(text));
}

// A catalogue another program keeps locked: the wait shows the busy pointer,
// which goes once the event loop runs, and the failure reads as the pack says.
TEST(EngineErrorText, ALockedCatalogueShowsTheBusyPointerWhileItIsRetried)
{
    const QString path = TestPath(QStringLiteral("locked.mdb"));
    QString error;
    // Both connections are opened and the table is made before the lock is taken, so the lock is
    // what the insert below fails on.
    auto holder = OpenedConnection(path, false, error, true);
    ASSERT_TRUE(holder) << error.toStdString();
    ASSERT_TRUE(KeepError(error, holder->Execute("CREATE TABLE t(x)"))) << error.toStdString();
    auto waiter = OpenedConnection(path, false, error);
    ASSERT_TRUE(waiter) << error.toStdString();
    // EXCLUSIVE takes the lock at once, not at the first write, so the other connection can't
    // write from here until the ROLLBACK.
    ASSERT_TRUE(KeepError(error, holder->Execute("BEGIN EXCLUSIVE"))) << error.toStdString();

    ShowBusyPointerWhileDatabaseWaits();
    // Asking for the pointer must not show it yet; it appears only when a statement really waits.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    QElapsedTimer waited;
    waited.start();
    // Blocks this thread until the retries are given up, and leaves the engine's text in error for
    // the checks at the end.
    EXPECT_FALSE(KeepError(error, waiter->Execute("INSERT INTO t VALUES (1)")));
    // A failure that came at once would mean the statement was not retried.
    EXPECT_GE(waited.elapsed(), 1500);
    // An assertion, because the next line dereferences the cursor. No events were processed during
    // the insert, so the pointer is still up here.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    TestAppState state;
    state.g_sLangFile = QStringLiteral(":/res/rus.lng");
    EXPECT_EQ(EngineErrorText(state, error),
              PackSentence("Engine.Locked", state.g_sLangFile) + QStringLiteral("\r\n") + error);
    EXPECT_TRUE(error.contains(QStringLiteral("database is locked"))) << error.toStdString();
    (void)holder->Execute("ROLLBACK"); // nothing to undo when it failed
}
