/*
 * Drives the people page of a Qt window the way a user would, with clicks, keys, focus moves and
 * clipboard contents, and then checks the result in several places at once. Start, or Launch after
 * files laid out by hand, brings the window up, and Go(5) opens the people page; Go(1) opens the
 * film list, which serves as the page to leave for. Message boxes are scripted: answers are queued
 * in TestDialogs() before the action that asks, and Messages() afterwards lists what was asked, in
 * order. The checks compare the widgets, the shared State(), the record cursor Rs() and the names
 * read back through StoredNames(), so a page that merely looks right while the stored cards are
 * wrong still fails.
 */
#include "PeopleFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QStyleOptionButton>

#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"

namespace
{

// The Save button's colour expected while no card is pending; during an add or an edit
// PeoplePage::kSavePending is expected instead.
constexpr uint32_t kFace = 0xFFFFFFFFu;

// One expected look of the page, compared field by field in ExpectState. The rows are filled by
// position, and the eight neighbouring bools would accept a swapped order without a compile error,
// so a new flag must go into every initializer at the same place.
struct StateRow
{
    bool add, edit, del, save, paste, fotoDel, cancel, search;
    // The boxes colour is checked on both the name box and the bio box, so the two must always
    // change together.
    uint32_t boxes, save_colour;
};

} // namespace

class PeoplePageStates : public PeopleTest
{
protected:
    // Uses only EXPECT checks, so one call reports all controls that are wrong; the trace adds the
    // state's name, since the same lines run for every state.
    void ExpectState(const StateRow &want, const char *state)
    {
        SCOPED_TRACE(state);
        EXPECT_EQ(page->Controls().ComAddAct->isEnabled(), want.add);
        EXPECT_EQ(page->Controls().ComActEdit->isEnabled(), want.edit);
        EXPECT_EQ(page->Controls().ComActDel->isEnabled(), want.del);
        EXPECT_EQ(page->Controls().ComActSave->isEnabled(), want.save);
        EXPECT_EQ(page->Controls().ComActPast->isEnabled(), want.paste);
        EXPECT_EQ(page->Controls().ComActFotoDel->isEnabled(), want.fotoDel);
        EXPECT_EQ(page->Controls().ComCancelAct->isEnabled(), want.cancel);
        EXPECT_EQ(page->Controls().TextSearchLVActTypeHid->isEnabled(), want.search);
        EXPECT_EQ(Colour(page->Controls().TextActName), want.boxes);
        EXPECT_EQ(Colour(page->Controls().TextActBio), want.boxes);
        EXPECT_EQ(Colour(page->Controls().ComActSave), want.save_colour);
        // Not part of StateRow because it holds in every state: the list stays enabled even with a
        // card pending, which is why picking another entry has to ask first.
        EXPECT_TRUE(page->Controls().LVActer->isEnabled());
    }
};

// Walks browse, add, cancel, edit and save, and compares the cursor's edit mode next to the
// controls, because the page and the cursor must enter and leave an edit together.
TEST_F(PeoplePageStates, EachStateEnablesItsControlsAndColours)
{
    Start(KnownPeople());
    Go(5);
    ASSERT_TRUE(form->FrameActer->isVisible());
    // Browse and editing are exact opposites in their eight flags: what one enables, the other
    // disables. Adding and editing share one row, since the controls do not tell them apart; only
    // EditMode and g_bActerNew do.
    const StateRow browse{true, true, true, false, false, false, false, true,
                          PeoplePage::kBoxBrowse, kFace};
    const StateRow editing{false, false, false, true, true, true, true, false,
                           PeoplePage::kBoxEdit, PeoplePage::kSavePending};
    ExpectState(browse, "browse on entry");
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (6)"));

    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    ExpectState(editing, "adding");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    EXPECT_TRUE(State().g_bActerNew);
    EXPECT_TRUE(page->Controls().TextActName->text().isEmpty());
    // A new card has no name yet, so the list of search words taken from the name must be empty
    // too.
    EXPECT_EQ(page->Controls().ListBActHid->count(), 0);
    QTest::mouseClick(page->Controls().ComCancelAct, Qt::LeftButton);
    ExpectState(browse, "after cancel");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
    EXPECT_FALSE(State().g_bActerNew);

    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    ExpectState(editing, "editing");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    // Saves without having changed anything; this must end the edit like any other save and show
    // no message.
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    ExpectState(browse, "after save");
    EXPECT_TRUE(Messages().isEmpty());
}

// Tries typing, Backspace and a paste on the boxes while browsing, then types into the name box
// after Edit, to show that it was the state that stopped the keys and not the test's way of
// sending them.
TEST_F(PeopleTest, BoxesTakeNoKeysOutsideAnEdit)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Сидоров"));
    page->Controls().TextActName->setFocus();
    QTest::keyClicks(page->Controls().TextActName, "xyz");
    QTest::keyClick(page->Controls().TextActName, Qt::Key_Backspace);
    QTest::keyClicks(page->Controls().TextActBio, "xyz");
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Calls paste() on the box itself, so the refusal must lie in the box and not only in the
    // handling of the paste key.
    page->Controls().TextActBio->paste();
    EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8("Сидоров"));
    EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("bio 6"));
    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    // End moves the caret behind the last letter, so the typed letter is appended and the expected
    // text does not depend on where the caret was.
    QTest::keyClick(page->Controls().TextActName, Qt::Key_End);
    QTest::keyClicks(page->Controls().TextActName, "a");
    EXPECT_EQ(page->Controls().TextActName->text(),
              QString::fromUtf8("Сидоров") + QLatin1Char('a'));
}

TEST_F(PeopleTest, PickingShowsTheCardItsPhotoAndTheWordsOfItsName)
{
    Start(KnownPeople());
    Go(5);
    // The list is sorted by name and not kept in stored order: the entries shown here carry bio 4,
    // 3, 1, 2, 5 and 6. Tests therefore use Row() or a name to find a list row, and the plain
    // index only for StoredNames().
    EXPECT_EQ(ListNames(), (QStringList{QStringLiteral("Smith Jr. 2nd"), QString::fromUtf8("Иван Петров"),
                                       QString::fromUtf8("Иванов Иван"), QString::fromUtf8("Петров / Petrov"),
                                       QString::fromUtf8("Петров/Petrov"), QString::fromUtf8("Сидоров")}));
    struct Case
    {
        const char *name;
        QStringList words;
        const char *bio;
    } cases[] = {
        {"Петров / Petrov", {QString::fromUtf8("Петров")}, "bio 2"},
        {"Петров/Petrov", {QString::fromUtf8("Петров Petrov")}, "bio 5"},
        {"Smith Jr. 2nd", {QStringLiteral("Smith"), QStringLiteral("Jr"), QStringLiteral("nd")}, "bio 4"},
    };
    for (const Case &c : cases)
    {
        const QString name = QString::fromUtf8(c.name);
        Click(name);
        EXPECT_EQ(Words(), c.words) << c.name;
        EXPECT_EQ(page->Controls().TextActName->text(), name);
        EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QString::fromUtf8(c.bio));
        // g_lActerIndex counts from one while list rows count from zero: "Smith Jr. 2nd" is row 0
        // and gives index 1.
        EXPECT_EQ(State().g_lActerIndex, Row(name) + 1);
        EXPECT_TRUE(State().m_bNoFoto);
        // Loading a card fills the word list but selects nothing in it, and the marking button
        // needs at least one selected word.
        EXPECT_FALSE(page->Controls().ComSelMovIcon->isEnabled());
    }
    Click(QString::fromUtf8("Сидоров"));
    EXPECT_FALSE(State().m_bNoFoto);
    EXPECT_EQ(page->Controls().PicActFoto->size(), QSize(100, 80));
    // Samples the middle of the 100 x 80 picture and asks only for a strong blue, so a slight
    // shift of the colour does not fail the test.
    EXPECT_GT(QColor(page->Controls().PicActFoto->Picture().pixel(50, 40)).blue(), 180);
}

TEST_F(PeopleTest, TypeAheadSelectsAndLoadsTheFirstNameContainingTheTextInAnyCase)
{
    Start(KnownPeople());
    Go(5);
    // Two entries contain these letters, "Иван Петров" in row 1 and "Иванов Иван" in row 2; the
    // upper one wins.
    TypeText(page->Controls().TextSearchLVActTypeHid, QString::fromUtf8("ИВ"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иван Петров"));
    EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8("Иван Петров"));
    // Matches in the middle of a word: "Иванов" holds "ано", while "Иван Петров" has a space after
    // the "н" and does not.
    TypeText(page->Controls().TextSearchLVActTypeHid, QString::fromUtf8("аНо"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иванов Иван"));
    EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("bio 1"));
    // No match changes nothing.
    QTest::keyClicks(page->Controls().TextSearchLVActTypeHid, QStringLiteral("zz"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иванов Иван"));
    // An empty search text selects the first entry of the list; it does not leave the last match
    // in place.
    page->Controls().TextSearchLVActTypeHid->clear();
    EXPECT_EQ(SelectedName(), QStringLiteral("Smith Jr. 2nd"));
}

// The similar name is only highlighted as a hint. Loading its card would overwrite what the user
// has typed for the new one, so the bio box must stay empty and the add must stay open.
TEST_F(PeopleTest, LeavingTheNameBoxTidiesItAndPointsAtASimilarNameWithoutLoadingIt)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Сидоров"));
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    // Set directly, since a trailing line break is what arrives with pasted text and cannot be
    // typed into the box; the tidying runs when the focus moves on.
    page->Controls().TextActName->setText(QString::fromUtf8("Иван\r\n"));
    page->Controls().TextActBio->setFocus();
    EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8("Иван"));
    // Both "Иван Петров" and "Иванов Иван" hold every word; the last stays selected.
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иванов Иван"));
    EXPECT_TRUE(page->Controls().TextActBio->toPlainText().isEmpty());
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(PeopleTest, DeleteReselectsTheEntryBeforeTheDeletedOne)
{
    Start(KnownPeople());
    Go(5);
    struct Case
    {
        int row;
        const char *expected;
    } cases[] = {{4, "Петров / Petrov"}, {0, "Иван Петров"}};
    for (const Case &c : cases)
    {
        // Taken before the delete, because afterwards the same row holds another name.
        const QString gone = ListNames()[c.row];
        Click(c.row);
        TestDialogs().answers.push_back(Dialogs::vbOK);
        QTest::mouseClick(page->Controls().ComActDel, Qt::LeftButton);
        // Only the last message is compared, since the list of messages keeps growing over both
        // cases.
        EXPECT_EQ(Messages().last(), Msg(15));
        EXPECT_FALSE(ListNames().contains(gone));
        EXPECT_FALSE(StoredNames().contains(gone));
        EXPECT_EQ(SelectedName(), QString::fromUtf8(c.expected));
        EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8(c.expected));
    }
    // Cancel leaves the card.
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    QTest::mouseClick(page->Controls().ComActDel, Qt::LeftButton);
    // Six cards less the two deleted above; the refused third delete must change neither the list
    // nor the count in the title.
    EXPECT_EQ(ListNames().size(), 4);
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (4)"));
}

// No answer is queued for either delete, and both go through, so an unanswered message 15 counts
// as consent here. Deleting "Two" selects "One", which is why the second key needs no new click.
TEST_F(PeopleTest, TheDeleteKeysDeleteAndTheLastCardLeavesABlankOne)
{
    Start({{QStringLiteral("One"), {}, {}, {}}, {QStringLiteral("Two"), {}, {}, {}}});
    Go(5);
    Click(QStringLiteral("Two"));
    QTest::keyClick(page->Controls().LVActer, Qt::Key_Delete);
    EXPECT_EQ(ListNames(), QStringList{QStringLiteral("One")});
    // The point on the number pad is a second delete key, told from the ordinary point by its
    // keypad modifier.
    QTest::keyClick(page->Controls().LVActer, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(ListNames(), QStringList{QString()});
    // The register never becomes empty: deleting the last card leaves one blank record, in the
    // store as well as in the list, and so the title counts 1.
    EXPECT_EQ(StoredNames(), QStringList{QString()});
    // Delete is switched off for the blank card just left behind, separately from the browse and
    // edit states; entering and leaving an edit sets it again by state alone.
    EXPECT_FALSE(page->Controls().ComActDel->isEnabled());
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (1)"));
    EXPECT_EQ(Messages(), (QStringList{Msg(15), Msg(15)}));
    // The next state change enables Delete again.
    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComCancelAct, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().ComActDel->isEnabled());
}

TEST_F(PeopleTest, WithoutAPeopleFileThePageIsNotShown)
{
    Start(KnownPeople());
    Go(1);
    // An empty path stands for no people file. It is cleared while page 1 is open, so the refusal
    // to switch shows as the page number and both frames staying as they were.
    State().g_sPeoplePath.clear();
    Go(5);
    EXPECT_EQ(State().g_iCurPage, 1);
    EXPECT_TRUE(form->FrameView->isVisible());
    EXPECT_FALSE(form->FrameActer->isVisible());
}

// Starting without any card ends in the same picture as deleting the last one: a single blank
// entry, counted as 1.
TEST_F(PeopleTest, AnEmptyRegisterShowsOneBlankEntry)
{
    Start({});
    Go(5);
    EXPECT_EQ(ListNames(), QStringList{QString()});
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (1)"));
}

TEST_F(PeopleTest, AddSavesANewCardAndSelectsIt)
{
    Start(KnownPeople());
    Go(5);
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    TypeText(page->Controls().TextActName, QString::fromUtf8("Андрей Тарковский"));
    QTest::keyClicks(page->Controls().TextActBio, QStringLiteral("director"));
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    // StoredNames() is in stored order, so a new card is the last one there, wherever its name
    // sorts in the list.
    EXPECT_EQ(StoredNames().last(), QString::fromUtf8("Андрей Тарковский"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Андрей Тарковский"));
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (7)"));
    // The cursor must stand on the saved record after the save; field 1 is the bio.
    EXPECT_EQ(Rs().Field(1).toString(), QStringLiteral("director"));
}

// Page leave while a card is pending: message 6 and each of its answers.
TEST_F(PeopleTest, LeavingThePageDuringAddOrEditAsksMessageSix)
{
    Start(KnownPeople());
    struct Case
    {
        bool add;
        int answer;
    } cases[] = {{true, Dialogs::vbCancel}, {true, Dialogs::vbNo}, {true, Dialogs::vbYes},
                 {false, Dialogs::vbCancel}, {false, Dialogs::vbNo}, {false, Dialogs::vbYes}};
    int added = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.add ? "add " : "edit ") << c.answer);
        Go(5);
        Click(QString::fromUtf8("Сидоров"));
        QTest::mouseClick(c.add ? page->Controls().ComAddAct : page->Controls().ComActEdit,
                          Qt::LeftButton);
        // Gives each case a name of its own, for example "Typed 1 ..." for an add and "Typed 0
        // ..." for an edit, so a stored name points to exactly one case.
        const QString typed = QStringLiteral("Typed %1 %2").arg(c.add).arg(c.answer);
        page->Controls().TextActName->setText(typed);
        // Drops the messages and answers of the case before, so the check below sees exactly one
        // message and the queued answer belongs to it.
        TestDialogs().clear();
        TestDialogs().answers.push_back(c.answer);
        Go(1);
        ASSERT_EQ(Messages(), QStringList{Msg(6)});
        // Cancel must leave everything as it was: the page, the edit mode, the controls, the
        // colours and the typed name.
        if (c.answer == Dialogs::vbCancel)
        {
            EXPECT_EQ(State().g_iCurPage, 5);
            EXPECT_EQ(Rs().EditMode(), c.add ? RecordCursor::dbEditAdd : RecordCursor::dbEditInProgress);
            EXPECT_TRUE(page->Controls().ComActSave->isEnabled());
            EXPECT_TRUE(page->Controls().ComCancelAct->isEnabled());
            EXPECT_FALSE(page->Controls().ComAddAct->isEnabled());
            EXPECT_EQ(Colour(page->Controls().TextActName), PeoplePage::kBoxEdit);
            EXPECT_EQ(Colour(page->Controls().ComActSave), PeoplePage::kSavePending);
            EXPECT_EQ(page->Controls().TextActName->text(), typed);
            // Ends the edit that is still open; otherwise the next case would begin with a pending
            // card and its first click would ask message 6.
            QTest::mouseClick(page->Controls().ComCancelAct, Qt::LeftButton);
            continue;
        }
        EXPECT_EQ(State().g_iCurPage, 1);
        EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
        EXPECT_FALSE(State().g_bActerEdit);
        const QStringList stored = StoredNames();
        if (c.answer == Dialogs::vbYes)
        {
            // Adds 1 for an add and 0 for an edit: only a saved new card makes the register grow.
            added += c.add;
            EXPECT_TRUE(stored.contains(typed));
            if (!c.add)
            {
                // An edit renames the stored card, so the old name has to be gone; a saved add
                // leaves it where it was.
                EXPECT_FALSE(stored.contains(QString::fromUtf8("Сидоров")));
            }
        }
        else
        {
            EXPECT_FALSE(stored.contains(typed));
        }
        EXPECT_EQ(stored.size(), 6 + added);
        // Each case begins by clicking "Сидоров", so the name that a saved edit replaced must
        // exist again.
        if (!c.add && c.answer == Dialogs::vbYes)
        {
            // Put the name back for the cases after this one.
            Go(5);
            Click(typed);
            QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
            page->Controls().TextActName->setText(QString::fromUtf8("Сидоров"));
            QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
            Go(1);
        }
    }
}

// Picking another entry with a card pending asks first; nothing is written
// into the picked card.
TEST_F(PeopleTest, PickingWithAnEditPendingAsksAndNeverOverwritesThePickedCard)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Сидоров"));
    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    page->Controls().TextActName->setText(QString::fromUtf8("Сидоров Пётр"));

    TestDialogs().answers.push_back(Dialogs::vbCancel);
    Click(QStringLiteral("Smith Jr. 2nd"));
    EXPECT_EQ(Messages(), QStringList{Msg(6)});
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Сидоров"));
    EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8("Сидоров Пётр"));
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    EXPECT_TRUE(page->Controls().ComActSave->isEnabled());

    // The same click as before, now with Yes. The edited name must be written to the card being
    // left before the picked one is loaded.
    TestDialogs().answers.push_back(Dialogs::vbYes);
    Click(QStringLiteral("Smith Jr. 2nd"));
    EXPECT_EQ(SelectedName(), QStringLiteral("Smith Jr. 2nd"));
    EXPECT_EQ(page->Controls().TextActName->text(), QStringLiteral("Smith Jr. 2nd"));
    const QStringList stored = StoredNames();
    // Zero-based stored order: index 5 is the sixth card, which was "Сидоров", and index 3 is the
    // picked one. A save made after the cursor had moved would put the new name at index 3.
    EXPECT_EQ(stored[5], QString::fromUtf8("Сидоров Пётр"));
    EXPECT_EQ(stored[3], QStringLiteral("Smith Jr. 2nd"));
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);

    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    page->Controls().TextActName->setText(QStringLiteral("Nobody"));
    TestDialogs().answers.push_back(Dialogs::vbNo);
    Click(QString::fromUtf8("Иван Петров"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иван Петров"));
    EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("bio 3"));
    // The new card was refused with No, so there are still six names; the disabled Cancel button
    // shows that the add is over.
    EXPECT_EQ(StoredNames().size(), 6);
    EXPECT_FALSE(page->Controls().ComCancelAct->isEnabled());
}

// Cancel to message 6 after clicking another entry: the highlight, not only
// the current entry, stays where the pending card is.
TEST_F(PeopleTest, RefusingToLeaveAPendingCardKeepsTheHighlightOnIt)
{
    for (const bool add : {false, true})
    {
        SCOPED_TRACE(add ? "add" : "edit");
        // Destroys the window of the pass before, so the second pass begins with a new window and
        // a fresh register.
        form.reset();
        Start(KnownPeople());
        Go(5);
        Click(QString::fromUtf8("Сидоров"));
        QTest::mouseClick(add ? page->Controls().ComAddAct : page->Controls().ComActEdit,
                          Qt::LeftButton);
        page->Controls().TextActName->setText(QStringLiteral("Pending"));
        TestDialogs().answers.push_back(Dialogs::vbCancel);
        Click(QStringLiteral("Smith Jr. 2nd"));
        EXPECT_EQ(Messages(), QStringList{Msg(6)});
        // Qt keeps the current index and the selected rows apart, and a view may move one without
        // the other after a refused click. SelectedName() alone would not show a highlight left on
        // the clicked row.
        const QModelIndexList highlighted =
            page->Controls().LVActer->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted[0].row(), Row(QString::fromUtf8("Сидоров")));
        EXPECT_EQ(SelectedName(), QString::fromUtf8("Сидоров"));
        EXPECT_EQ(page->Controls().TextActName->text(), QStringLiteral("Pending"));
        EXPECT_EQ(Rs().EditMode(), add ? RecordCursor::dbEditAdd : RecordCursor::dbEditInProgress);

        // No drops the card and the clicked entry is both current and highlighted.
        TestDialogs().answers.push_back(Dialogs::vbNo);
        Click(QStringLiteral("Smith Jr. 2nd"));
        const QModelIndexList picked = page->Controls().LVActer->selectionModel()->selectedRows();
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(picked[0].row(), Row(QStringLiteral("Smith Jr. 2nd")));
        EXPECT_EQ(SelectedName(), QStringLiteral("Smith Jr. 2nd"));
        EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("bio 4"));
        EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
        // Empties the list of messages, because the next pass expects message 6 to be the only
        // one.
        TestDialogs().clear();
    }
}

// Two questions come one after the other: message 6 about the pending card, then message 15 about
// the delete. Cancel at the first must stop the second from being asked.
TEST_F(PeopleTest, TheDeleteKeyWithACardPendingAsksMessageSixFirst)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Сидоров"));
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    // Shares no word with a stored name, so it cannot draw the highlight away from "Сидоров", the
    // card that the second attempt deletes.
    page->Controls().TextActName->setText(QStringLiteral("New one"));
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    page->Controls().LVActer->setFocus();
    QTest::keyClick(page->Controls().LVActer, Qt::Key_Delete);
    EXPECT_EQ(Messages(), QStringList{Msg(6)});
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    EXPECT_EQ(StoredNames().size(), 6);

    TestDialogs().clear();
    // The answers are used in this order: No drops the new card, OK confirms the delete. The five
    // names left lack both "New one" and "Сидоров".
    TestDialogs().answers = {Dialogs::vbNo, Dialogs::vbOK};
    QTest::keyClick(page->Controls().LVActer, Qt::Key_Delete);
    EXPECT_EQ(Messages(), (QStringList{Msg(6), Msg(15)}));
    EXPECT_EQ(StoredNames(), (QStringList{QString::fromUtf8("Иванов Иван"), QString::fromUtf8("Петров / Petrov"),
                                          QString::fromUtf8("Иван Петров"), QStringLiteral("Smith Jr. 2nd"),
                                          QString::fromUtf8("Петров/Petrov")}));
}

// With equal names a search by name cannot tell the cards apart, so after a save the list must be
// matched by record position. recPos counts from one in stored order: the Ann cards are 1 and 3,
// and a new one becomes 4.
TEST_F(PeopleTest, SavingACardWhoseNameAnotherHasReselectsTheSavedCard)
{
    Start({{QStringLiteral("Ann"), QStringLiteral("first"), {}, {}},
           {QStringLiteral("Bob"), QStringLiteral("second"), {}, {}},
           {QStringLiteral("Ann"), QStringLiteral("third"), {}, {}}});
    Go(5);
    // The first Ann: the later Ann in key order also carries the name.
    Click(0);
    // Makes sure that row 0 really is the first Ann before the rest relies on it.
    ASSERT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("first"));
    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    page->Controls().TextActBio->setPlainText(QStringLiteral("first, edited"));
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    // A match by name would end on the later Ann, position 3; the saved card is position 1.
    EXPECT_EQ(page->m_model->Entry(page->SelectedRow()).recPos, 1);
    EXPECT_EQ(Rs().Field(1).toString(), QStringLiteral("first, edited"));
    // A new card of that name is selected itself, not the later Ann.
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    page->Controls().TextActName->setText(QStringLiteral("Ann"));
    page->Controls().TextActBio->setPlainText(QStringLiteral("fourth"));
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    EXPECT_EQ(page->m_model->Entry(page->SelectedRow()).recPos, 4);
    EXPECT_EQ(Rs().Field(1).toString(), QStringLiteral("fourth"));
    Click(ListNames().indexOf(QStringLiteral("Bob")));
    // Without an own card to point at, the name rule still holds: the last Ann.
    page->Controls().TextActName->setText(QStringLiteral("Ann"));
    page->FillActerList();
    EXPECT_EQ(page->m_model->Entry(page->SelectedRow()).recPos, 4);
}

TEST_F(PeopleTest, ReadOnlyAndLockedFilesRefuseEveryChange)
{
    Start(KnownPeople());
    Go(5);
    struct Case
    {
        bool readOnly, locked;
        int message;
    } cases[] = {{true, false, 25}, {false, true, 23}, {true, true, 25}};
    for (const Case &c : cases)
    {
        // Only the flags are set and the file stays writable, so the page must refuse by itself
        // and cannot lean on a failing write.
        State().g_bPeopleReadOnly = c.readOnly;
        State().g_bPeopleLocked = c.locked;
        for (QPushButton *button :
             {page->Controls().ComAddAct, page->Controls().ComActEdit, page->Controls().ComActDel})
        {
            TestDialogs().clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(Messages(), QStringList{Msg(c.message)}) << button->objectName().toStdString();
            // Compares the flags exactly: the refusal is a plain notice with no choice to make.
            EXPECT_EQ(TestDialogs().asked.front().flags, int(Dialogs::vbInformation));
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
            // Add is enabled only while browsing, so this shows that the refused click did not
            // switch the page into an edit.
            EXPECT_TRUE(page->Controls().ComAddAct->isEnabled());
        }
        TestDialogs().clear();
        // The button is off here; the save that leaving the page asks for
        // must still be refused.
        page->SavePendingEdit();
        EXPECT_EQ(Messages(), QStringList{Msg(c.message)});
    }
    EXPECT_EQ(StoredNames().size(), 6);
}

// Sets the files up by hand instead of through Start, because the permissions must change after
// the cards are written and before the program opens them.
TEST_F(PeopleTest, AReadOnlyFileOpensAndRefusesAdd)
{
    EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    WriteMovies(ProgramFile(QStringLiteral("tvk.mdb")), {{QStringLiteral("Film"), {}, {}}});
    const QString people = ProgramFile(QStringLiteral("people.mdb"));
    WritePeople(people, KnownPeople());
    QFile::setPermissions(people, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    Launch();
    // Here the flag is not set by the test: it has to come from opening the write-protected file.
    ASSERT_TRUE(State().g_bPeopleReadOnly);
    Go(5);
    EXPECT_EQ(ListNames().size(), 6);
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList{Msg(25)});
    EXPECT_FALSE(page->Controls().ComActSave->isEnabled());
    // Gives the owner write access back, since some platforms refuse to delete or replace a
    // write-protected file.
    QFile::setPermissions(people, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PeopleTest, ALargePhotoGetsScrollBarsAndASmallOneSitsAtTheCorner)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Иванов Иван")); // 800 x 600
    QAbstractScrollArea *area = page->Controls().PicActFotoScroll;
    EXPECT_TRUE(page->Controls().ma_cScroll->Visible(cScrollBars::efsVertical));
    EXPECT_TRUE(page->Controls().ma_cScroll->Visible(cScrollBars::efsHorizontal));
    const QSize inner = area->viewport()->size();
    // The range is the part of the picture that does not fit, so the last position just shows its
    // far edge: with a viewport 400 high it would be 600 - 400 = 200.
    EXPECT_EQ(page->Controls().ma_cScroll->Max(cScrollBars::efsVertical), 600 - inner.height());
    EXPECT_EQ(page->Controls().ma_cScroll->Max(cScrollBars::efsHorizontal), 800 - inner.width());
    page->Controls().ma_cScroll->SetValue(cScrollBars::efsVertical, 100);
    // Scrolling moves the picture the opposite way inside the viewport, so a bar value of 100 puts
    // its top edge at -100.
    EXPECT_EQ(page->Controls().PicActFoto->y(), -100);
    page->Controls().ma_cScroll->SetValue(cScrollBars::efsHorizontal, 30);
    EXPECT_EQ(page->Controls().PicActFoto->x(), -30);

    Click(QString::fromUtf8("Иван Петров")); // 40 x 30
    EXPECT_FALSE(page->Controls().ma_cScroll->Visible(cScrollBars::efsVertical));
    EXPECT_FALSE(page->Controls().ma_cScroll->Visible(cScrollBars::efsHorizontal));
    // The picture was left at (-30, -100) by the scrolling above; loading a small one must bring
    // it back to the corner as well as hide the bars.
    EXPECT_EQ(page->Controls().PicActFoto->geometry(), QRect(0, 0, 40, 30));
}

TEST_F(PeopleTest, ThePhotoMenuSavesByEndingAndCopies)
{
    Start(KnownPeople());
    Go(5);
    Click(QString::fromUtf8("Сидоров"));
    // The capitals show that the ending is compared without regard to case.
    const QString bmp = TestPath("photo.BMP");
    const QString jpg = TestPath("photo.jpg");
    const QString png = TestPath("photo.png");
    TestDialogs().files = {bmp, jpg, png, QString()};
    // Each trigger takes the next queued file name, so the count must match the length of the
    // list.
    for (int i = 0; i < 4; ++i)
        page->Controls().mnuSaveFoto->trigger();
    EXPECT_EQ(QImage(bmp).size(), QSize(100, 80));
    ASSERT_TRUE(QFileInfo::exists(jpg));
    EXPECT_EQ(QImage(jpg).size(), QSize(100, 80));
    // JPEG is lossy, so the colour is checked against a threshold and not for equality.
    EXPECT_GT(QColor(QImage(jpg).pixel(50, 40)).blue(), 180);
    // An ending other than the two above writes nothing and also shows no message.
    EXPECT_FALSE(QFileInfo::exists(png));
    EXPECT_TRUE(Messages().isEmpty());

    page->Controls().mnuCopyFoto->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(100, 80));
}

// Both changes are checked after leaving the card and returning to it, because what the page shows
// right after Save could still be the picture in memory.
TEST_F(PeopleTest, PasteAndRemovePhotoAreSavedWithTheCard)
{
    Start(KnownPeople());
    Go(5);
    Click(QStringLiteral("Smith Jr. 2nd"));
    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    QApplication::clipboard()->clear();
    QTest::mouseClick(page->Controls().ComActPast, Qt::LeftButton); // nothing on the clipboard
    EXPECT_FALSE(page->Controls().PicActFoto->HasPicture());
    // A size that no known card's photo is expected to have here, so finding it later proves that
    // the pasted picture was the one stored.
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(QColor(10, 200, 10));
    QApplication::clipboard()->setImage(image);
    QTest::mouseClick(page->Controls().ComActPast, Qt::LeftButton);
    // The change of photo is noted apart from the text boxes, which this edit leaves untouched.
    EXPECT_TRUE(page->g_bActerFotoChanged);
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    EXPECT_TRUE(Messages().isEmpty());
    Click(QString::fromUtf8("Сидоров"));
    Click(QStringLiteral("Smith Jr. 2nd"));
    EXPECT_FALSE(State().m_bNoFoto);
    EXPECT_EQ(page->Controls().PicActFoto->size(), QSize(300, 200));

    QTest::mouseClick(page->Controls().ComActEdit, Qt::LeftButton);
    // Removing the photo asks message 4 each time: Cancel keeps the picture, OK takes it away.
    // Both questions appear in the list compared below.
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    QTest::mouseClick(page->Controls().ComActFotoDel, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().PicActFoto->HasPicture());
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComActFotoDel, Qt::LeftButton);
    EXPECT_EQ(Messages(), (QStringList{Msg(4), Msg(4)}));
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    Click(QString::fromUtf8("Сидоров"));
    Click(QStringLiteral("Smith Jr. 2nd"));
    EXPECT_TRUE(State().m_bNoFoto);
    EXPECT_FALSE(page->Controls().PicActFoto->HasPicture());
}

TEST_F(PeopleTest, TheMarkingRunMarksFilmsHoldingEverySelectedWord)
{
    Start(KnownPeople(),
          {{QStringLiteral("A"), QString::fromUtf8("Иван Грозный"), QString::fromUtf8("Петров")},
           {QStringLiteral("B"), QString(), QString::fromUtf8("ИВАНОВ, Петрова")},
           {QStringLiteral("C"), QString::fromUtf8("Иван"), QString::fromUtf8("Сидоров")},
           {QStringLiteral("D"), QString(), QString::fromUtf8("петров иван")}});
    Go(5);
    EXPECT_EQ(page->Controls().LActMarkCount->text(), QString::fromUtf8("Помечено: 0"));
    Click(QString::fromUtf8("Иван Петров"));
    ASSERT_EQ(Words(), (QStringList{QString::fromUtf8("Иван"), QString::fromUtf8("Петров")}));
    EXPECT_FALSE(page->Controls().ComSelMovIcon->isEnabled());
    page->Controls().ListBActHid->item(0)->setSelected(true);
    EXPECT_TRUE(page->Controls().ComSelMovIcon->isEnabled());
    page->Controls().ListBActHid->item(1)->setSelected(true);
    // With an empty film list the run builds it first.
    films->m_model->Rebuild({});
    State().g_bListDirty = true;
    QTest::mouseClick(page->Controls().ComSelMovIcon, Qt::LeftButton);
    ASSERT_EQ(films->m_model->Count(), 4);
    EXPECT_FALSE(State().g_bListDirty);
    QStringList marked;
    for (const FilmRow &row : films->m_model->Rows())
        if (row.smallIcon == 1)
            marked << row.Cell(1);
    // Sorted because only the set of marked films matters here, not the order of the list.
    marked.sort();
    EXPECT_EQ(marked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(page->Controls().LActMarkCount->text(), QString::fromUtf8("Помечено:  3"));
    // Coming back to the page counts the marks anew, and the caption then has one space where the
    // run itself writes two. The words are gone because no card has been picked since the return.
    Go(1);
    Go(5);
    EXPECT_EQ(page->Controls().LActMarkCount->text(), QString::fromUtf8("Помечено: 3"));
    EXPECT_EQ(page->Controls().ListBActHid->count(), 0);

    // Clicking a word again takes it out of the search.
    Click(QString::fromUtf8("Иван Петров"));
    // A real click in the middle of the item, in viewport coordinates, since setSelected() would
    // bypass the toggling that this part is about.
    QTest::mouseClick(page->Controls().ListBActHid->viewport(), Qt::LeftButton, {},
                      page->Controls()
                          .ListBActHid->visualItemRect(page->Controls().ListBActHid->item(0))
                          .center());
    EXPECT_TRUE(page->Controls().ListBActHid->item(0)->isSelected());
    QTest::mouseClick(page->Controls().ListBActHid->viewport(), Qt::LeftButton, {},
                      page->Controls()
                          .ListBActHid->visualItemRect(page->Controls().ListBActHid->item(0))
                          .center());
    EXPECT_FALSE(page->Controls().ListBActHid->item(0)->isSelected());
    EXPECT_FALSE(page->Controls().ComSelMovIcon->isEnabled());
}

// Follows a selection in the film page's cast text to the menu item that opens the matching card.
// The item's caption, its enabled state and g_lActerIndex are all set when the mouse button is let
// go, before the item is triggered.
TEST_F(PeopleTest, ASelectedCastTextOpensTheLastMatchingCard)
{
    Start(KnownPeople(), {{QStringLiteral("A"), QString(), QString::fromUtf8("Иванов Иван, Иван Петров")}});
    Go(1);
    QAction *item = films->m_cTextMenu->mnuShowThisActer;
    ASSERT_FALSE(item->isEnabled());
    // The viewer reads its selection once the mouse button is let go.
    const auto ReleaseOnCellViewer = [this] {
        QTest::mouseRelease(films->Controls().TextItemHid, Qt::LeftButton);
        // Lets queued events run, so the checks that follow see the finished result of the
        // release.
        QApplication::processEvents();
    };
    films->Controls().TextItemHid->setText(
        QString::fromUtf8(" Иван и ещё очень длинный текст, больше сорока букв "));
    films->Controls().TextItemHid->setSelection(0, 1); // one character leaves the item as it was
    ReleaseOnCellViewer();
    EXPECT_EQ(item->text(), QString::fromUtf8("Выделите актера"));
    films->Controls().TextItemHid->selectAll();
    ReleaseOnCellViewer();
    // The caption is the selection without its outer spaces, cut to 40 characters: the cut falls
    // right after the "с" of "сорока". No card holds this text, so the item stays disabled.
    EXPECT_EQ(item->text(), QString::fromUtf8("Иван и ещё очень длинный текст, больше с"));
    EXPECT_FALSE(item->isEnabled());

    films->Controls().TextItemHid->setText(QString::fromUtf8("Иван Петров, Иванов Иван"));
    films->Controls().TextItemHid->setSelection(0, 4); // "Иван": in "Иван Петров" and "Иванов Иван"
    ReleaseOnCellViewer();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QString::fromUtf8("Иван"));
    // The matches are "Иван Петров" in row 1 and "Иванов Иван" in row 2; the last one is taken,
    // which makes the one-based index 3.
    EXPECT_EQ(State().g_lActerIndex, Row(QString::fromUtf8("Иванов Иван")) + 1);
    item->trigger();
    EXPECT_EQ(State().g_iCurPage, 5);
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Иванов Иван"));
    EXPECT_EQ(page->Controls().TextActBio->toPlainText(), QStringLiteral("bio 1"));

    // A mouse selection in the box does the same.
    Go(1);
    films->Controls().TextItemHid->setText(QString::fromUtf8("в ролях: Сидоров"));
    films->Controls().TextItemHid->show();
    // A double click selects the word under the pointer; the point near the right edge aims at the
    // last word, "Сидоров".
    QTest::mouseDClick(films->Controls().TextItemHid, Qt::LeftButton, {},
                       QPoint(films->Controls().TextItemHid->width() - 20, 5));
    QTest::mouseRelease(films->Controls().TextItemHid, Qt::LeftButton, {},
                        QPoint(films->Controls().TextItemHid->width() - 20, 5));
    // Retries until the value arrives, because the selection is read some time after the release.
    // "Сидоров" is row 5, so the index becomes 6.
    QTRY_COMPARE(State().g_lActerIndex, Row(QString::fromUtf8("Сидоров")) + 1);
}

namespace
{

// What a control really draws: the font after any shrinking, the caption split into lines, and the
// rectangle the lines must stay in.
struct ShownCaption
{
    QFont font;
    QStringList lines;
    QRect area;
};

// What a button or a label draws: a FitButton or a FitLabel tells its lines;
// a plain one draws its caption on one line in its own font.
ShownCaption CaptionOf(QWidget *w)
{
    // The fitting classes are tried first, because the casts to QLabel and QPushButton further
    // down accept subclasses too and would report the unfitted font and a single line.
    if (auto *fit = qobject_cast<FitButton *>(w))
    {
        const FitButton::Caption caption = fit->DrawnCaption();
        return {caption.font, caption.lines, fit->CaptionRect()};
    }
    if (auto *fit = qobject_cast<FitLabel *>(w))
    {
        const FittedText caption = fit->DrawnText();
        return {caption.font, caption.lines, fit->TextRect()};
    }
    if (auto *label = qobject_cast<QLabel *>(w))
        return {label->font(), {label->text()}, label->contentsRect()};
    // Not checked for null, so the caller may pass only labels and push buttons; the filter in the
    // test below sees to that.
    auto *button = qobject_cast<QPushButton *>(w);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The ampersand only marks the shortcut letter and is not drawn, so it must not count towards
    // the width.
    return {button->font(), {QString(button->text()).remove(QLatin1Char('&'))},
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button)};
}

// The caption a button or a label shows, as the pack or the page gave it;
// empty when it draws none.
QString CaptionText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text().simplified();
    // A picture button draws its icon only.
    if (auto *button = qobject_cast<QPushButton *>(w); button && button->icon().isNull())
        return QString(button->text()).remove(QLatin1Char('&')).simplified();
    return {};
}

} // namespace

// Every button and label of every page shows its whole caption inside its
// given rectangle, in either pack, in a font not below the smallest one.
// Holders of run-time values (names ending in "Hid": paths, sizes, the backup
// state, a film's fields) are no captions and are left out; their long values
// are cut by the same rule, with the whole text in the tool tip.
TEST_F(PeopleTest, EveryCaptionFitsItsControlInBothPacks)
{
    wholeWindow = true;
    Start(KnownPeople());
    for (const char *packName : {"rus.lng", "eng.lng"})
    {
        SCOPED_TRACE(packName);
        State().g_sLangFile = ProgramFile(QLatin1String(packName));
        form->ComLangOk();
        // A set, because controls outside the page frames come up on several pages; they are
        // measured each time but counted once per pack.
        QSet<QWidget *> checked;
        const std::pair<int, QGroupBox *> pages[] = {
            {1, form->FrameView},  {2, form->FrameAdd},   {3, form->FrameAdd},
            {4, form->FrameCover}, {5, form->FrameActer}, {6, form->FrameOption},
        };
        for (const auto &[number, frame] : pages)
        {
            SCOPED_TRACE("page " + std::to_string(number));
            // Queued in case the page being left asks something; No lets the switch go on.
            TestDialogs().answers.push_back(Dialogs::vbNo);
            Go(number);
            ASSERT_EQ(State().g_iCurPage, number);
            // What the page shows, and what it may show later (a pane, a
            // button of another state).
            for (QWidget *w : form->findChildren<QWidget *>())
            {
                // Passes labels and buttons that are visible in the window or lie anywhere inside
                // this page's frame, hidden ones included. The last condition leaves out controls
                // that sit in a window of their own, such as a popup.
                if ((!qobject_cast<QLabel *>(w) && !qobject_cast<QPushButton *>(w)) ||
                    (!w->isVisibleTo(form.get()) && !frame->isAncestorOf(w)) ||
                    w->window() != form.get())
                    continue;
                const QString caption = CaptionText(w);
                // The Cover page's printer name is a run-time value too.
                if (caption.isEmpty() || w->objectName().endsWith(QLatin1String("Hid")) ||
                    w->objectName() == QLatin1String("LabelCPrinter"))
                    continue;
                checked.insert(w);
                SCOPED_TRACE(w->objectName().toStdString() + ": " + caption.toStdString());
                const ShownCaption shown = CaptionOf(w);
                const QFontMetrics metrics(shown.font);
                // Joining the lines must give back the whole caption, so a word lost or shortened
                // by the fitting fails here even if every line is narrow enough.
                EXPECT_EQ(shown.lines.join(QLatin1Char(' ')).simplified(), caption);
                for (const QString &line : shown.lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), shown.area.width()) << line.toStdString();
                // The leading lies only between lines: two lines of height 16 with a leading of 2
                // need 2 * 16 + 1 * 2 = 34.
                const int height = int(shown.lines.size()) * metrics.height() +
                                   int(shown.lines.size() - 1) * metrics.leading();
                EXPECT_LE(height, shown.area.height());
                // The shrunken font is measured against the control's own; the tiny allowance
                // absorbs rounding in the multiplication.
                EXPECT_GE(shown.font.pointSizeF(),
                          w->font().pointSizeF() * kMinimumFontShare - 1e-6);
            }
        }
        int labels = 0;
        for (QWidget *w : checked)
            labels += qobject_cast<QLabel *>(w) ? 1 : 0;
        // Lower bounds for buttons and then labels, so the test cannot pass by filtering out
        // nearly everything and checking nothing.
        EXPECT_GE(checked.size() - labels, 45);
        EXPECT_GE(labels, 30);
    }
    // The pack's caption of the paste button is the one that needs two lines;
    // its tool tip then names it whole before the pack's tip.
    auto *paste = qobject_cast<FitButton *>(page->Controls().ComActPast);
    ASSERT_TRUE(paste);
    // The loop ended with the English pack, so the Russian one has to be loaded again before its
    // caption can be checked.
    State().g_sLangFile = ProgramFile(QStringLiteral("rus.lng"));
    form->ComLangOk();
    EXPECT_EQ(paste->text(), QString::fromUtf8("Вставить из буфера обмена"));
    EXPECT_GT(paste->DrawnCaption().lines.size(), 1);
    // ShownToolTip() puts the full caption and a line break in front of the pack's tip, while
    // toolTip() still returns the tip alone.
    EXPECT_EQ(paste->ShownToolTip(), paste->text() + QLatin1Char('\n') + paste->toolTip());
}
