/*
 * Checks that piped filter strings become Qt patterns, that a message number is looked up in the
 * shared table before the question is asked, and that the program folder is the test home.
 */
#include "platform/Dialogs.h"
#include "TestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/SharedState.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(Dialogs, FilterListMatchesEitherLetterCase)
{
    const QStringList filters =
        QtFilterList(QStringLiteral("AVI Files (*.AVI)|*.AVI|All Files (*.*)|*.*"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("AVI Files (*.[aA][vV][iI])"));
    // A plain * also matches names without a dot, which *.* as a Qt pattern would miss.
    EXPECT_EQ(filters[1], QStringLiteral("All Files (*)"));
}

TEST(Dialogs, ShowMessageUsesTheTableAndRecordsTheQuestion)
{
    SharedState state;
    state.g_asMsg[6] = QStringLiteral("Save changes?");
    // The answer is queued before the call, since ShowMessage is expected to return it.
    TestDialogs().answers.push_back(Dialogs::vbNo);
    EXPECT_EQ(ShowMessage(state, 6, Dialogs::vbYesNo + Dialogs::vbQuestion), Dialogs::vbNo);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].text, QStringLiteral("Save changes?"));
    // 36 is vbYesNo (4) plus vbQuestion (32), so the flags arrive unchanged.
    EXPECT_EQ(TestDialogs().asked[0].flags, 36);
}

TEST(ProgramFolder, IsTheTestHome)
{
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(TestHome()));
    EXPECT_TRUE(ProgramFile(QStringLiteral("global.ini")).endsWith(QStringLiteral("/global.ini")));
}
