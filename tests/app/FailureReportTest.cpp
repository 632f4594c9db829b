// What a failed operation shows: the message of the table with its detail,
// the pack's sentence for the engine's common causes, or the system's text.
#include "CatalogTestUtil.h"

#include "TestSupport.h"
#include "app/FailureReport.h"
#include "platform/MessageIds.h"
#include "platform/Status.h"
#include "settings/LangPack.h"
#include "storage/SchemaCheck.h"

#include <gtest/gtest.h>

namespace
{

// Gives the value as ReadLang returns it, without turning backslashes into line breaks, so it
// suits keys whose sentence is a single line.
QString Sentence(const char *key)
{
    return ReadLang(QLatin1String(key), QStringLiteral(":/res/eng.lng"));
}

// Has the same message number as a plainly damaged file, whose detail is not shown. The source
// field is what sets it apart and lets the names of the foreign objects through.
Status Foreign()
{
    Status status = Status::Message(kMsgCatalogueDamaged, QStringLiteral("trigger t1"));
    status.source = QLatin1String(kForeignObjectsSource);
    return status;
}

} // namespace

// Compares whole strings, so the CR LF between message and detail and the brackets round the codec
// are part of what is checked.
TEST(FailureReport, EachKindOfStatusReadsAsTheUserIsToSeeIt)
{
    TestAppState state;
    state.g_sLangFile = QStringLiteral(":/res/eng.lng");
    state.g_sVideo = QStringLiteral("XVID");
    // The number of the message does not settle the text by itself. kMsgCatalogueDamaged with
    // "(26)" in its detail gives "msg 20" and drops the detail, while the same message with "(5)"
    // gives the lock sentence with the engine's text under it, just as a status with no number
    // does.
    const struct
    {
        const char *name;
        Status status;
        QString shown;
    } cases[] = {
        {"a message alone", Status::Message(kMsgCatalogueReadOnly), "msg 24"},
        {"a message with its detail under it",
         Status::Message(kMsgVideoNotOpened, QStringLiteral("/films/a.avi")),
         "msg 10\r\n/films/a.avi"},
        {"a newer version names the file",
         Status::Message(kMsgNewerVersion, QStringLiteral("/c/tvk.mdb")), "msg 27\r\n/c/tvk.mdb"},
        {"the codec in brackets", Status::Message(kMsgNoCodec, QStringLiteral("XVID")),
         "msg 9 (XVID)"},
        {"a damaged file: the message only",
         Status::Message(kMsgCatalogueDamaged, QStringLiteral("file is not a database (26)")),
         "msg 20"},
        {"a lock is not damage",
         Status::Message(kMsgCatalogueDamaged, QStringLiteral("database is locked (5)")),
         Sentence("Engine.Locked") + "\r\ndatabase is locked (5)"},
        {"no number, a lock", Status::Error(QStringLiteral("database is locked (5)")),
         Sentence("Engine.Locked") + "\r\ndatabase is locked (5)"},
        {"no number, a full disk", Status::Error(QStringLiteral("database or disk is full (13)")),
         Sentence("Engine.Full") + "\r\ndatabase or disk is full (13)"},
        {"the system's text as it stands",
         Status::Error(QStringLiteral("/tmp/x.jpg: Permission denied")),
         "/tmp/x.jpg: Permission denied"},
    };
    for (const auto &c : cases)
    {
        // Names the row in a failure, since the rows share one comparison.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureText(state, c.status), c.shown);
    }
    // Foreign objects are named under the message, in the pack's words.
    const QStringList foreign = FailureText(state, Foreign()).split(QStringLiteral("\r\n"));
    // Exactly two parts, the message and one line of names; the indexing below needs both.
    ASSERT_EQ(foreign.size(), 2);
    EXPECT_EQ(foreign[0], "msg 20");
    EXPECT_TRUE(foreign[1].contains(QStringLiteral("trigger t1"))) << foreign[1].toStdString();
}

// The recorder of TestDialogs stands in for the real box: it hands out queued answers and keeps
// the text and flags of what was asked.
TEST(FailureReport, TheBoxShowsTheTextWithTheFlagsAskedAndGivesTheAnswer)
{
    TestAppState state;
    // The recorder is shared between tests, so boxes left from an earlier one would shift the
    // indexes below.
    TestDialogs().clear();
    // Queued for the first box only. Cancel is an answer that an OK box would not give by itself,
    // so getting it back shows that ReportFailure passes the answer on.
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    // Called without flags, so the default applies: the OK button with the critical icon, as the
    // check of asked[0] shows.
    EXPECT_EQ(ReportFailure(state, Status::Message(kMsgCatalogueLocked)), Dialogs::vbCancel);
    (void)ReportFailure(state, Status::Error(QStringLiteral("no room")), // the answer is OK
                        Dialogs::vbOKOnly | Dialogs::vbExclamation);
    // Both calls must have shown a box before the entries are read by index.
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    EXPECT_EQ(TestDialogs().asked[0].text, "msg 22");
    EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbOKOnly | Dialogs::vbCritical));
    EXPECT_EQ(TestDialogs().asked[1].text, "no room");
    EXPECT_EQ(TestDialogs().asked[1].flags, int(Dialogs::vbOKOnly | Dialogs::vbExclamation));
}
