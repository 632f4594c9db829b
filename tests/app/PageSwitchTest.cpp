/*
 * Drives the main window through its menu, by page name and by its close box, and checks what a
 * page switch does to frames, state and settings. Recording pages take the place of the real
 * films, editor, cover and people pages: they log the calls they get, and their `pending` flag
 * plays an unsaved record. A switch first settles unsaved work, then tears pages down and builds
 * the new one, so the tests read the logs in that order. Answers for message boxes are queued
 * before the click that asks, and the log of questions is cleared first where it is counted.
 */
#include "MainWindowFixture.h"

#include "Version.h"
#include "app/ReadMeWindow.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// Page 1 is already shown after the start, so clicking it must leave the log empty. Page 3 begins
// a new film, so a second click on it builds again.
TEST_F(MainWindowTest, ChoosingTheShownPageDoesNothingButNewRestarts)
{
    Start();
    films->calls.clear();
    Click(1);
    EXPECT_TRUE(films->calls.isEmpty());
    Click(3);
    Click(3);
    EXPECT_EQ(editor->calls.filter("Build"), QStringList({"Build 3", "Build 3"}));
    EXPECT_EQ(State().g_iCurPage, 3);
}

TEST_F(MainWindowTest, EveryPageShowsItsFrameAndTearsTheOthersDown)
{
    Start();
    // The window starts on page 1 and no two neighbouring cases share a number, so each click is a
    // real switch. Pages 2 and 3 use the same frame and the same owner and differ just in the
    // number passed to Build. The settings page has no recorder here, hence its null owner.
    const struct
    {
        int page;
        QGroupBox *frame;
        RecordingPage *owner;
    } cases[] = {{2, form->FrameAdd, editor},   {4, form->FrameCover, cover},
                 {5, form->FrameActer, people}, {6, form->FrameOption, nullptr},
                 {1, form->FrameView, films},   {3, form->FrameAdd, editor}};
    for (const auto &c : cases)
    {
        Click(c.page);
        EXPECT_EQ(State().g_iCurPage, c.page);
        EXPECT_EQ(form->VerticalMenu->MenuItemCur(), c.page);
        // The five frames are checked after each click, so a frame left visible from the previous
        // page is caught too.
        for (QGroupBox *frame : {form->FrameView, form->FrameAdd, form->FrameCover,
                                 form->FrameActer, form->FrameOption})
            EXPECT_EQ(frame->isVisible(), frame == c.frame)
                << c.page << frame->objectName().toStdString();
        // Build has to be the last call in the log: a teardown after it would undo the page just
        // built.
        if (c.owner)
        {
            EXPECT_EQ(c.owner->calls.last(), QStringLiteral("Build %1").arg(c.page));
        }
        // Every registered page tore its share down before the build.
        EXPECT_EQ(cover->calls.filter("TearDown").size(), films->calls.filter("TearDown").size());
    }
    EXPECT_TRUE(Messages().isEmpty());
}

// A page asked for by name is the one the menu's item of that number shows.
TEST_F(MainWindowTest, EachNamedPageIsBuiltLikeItsMenuItem)
{
    Start();
    // The settings case clicks back to the films before the films case runs, so that case asks for
    // the page already on screen. Its last call is still "Build 1" from that click.
    const struct
    {
        PageId page;
        QGroupBox *frame;
        RecordingPage *owner;
    } cases[] = {
        {PageId::Editor, form->FrameAdd, editor},   {PageId::Cover, form->FrameCover, cover},
        {PageId::People, form->FrameActer, people}, {PageId::Settings, form->FrameOption, nullptr},
        {PageId::Films, form->FrameView, films},    {PageId::New, form->FrameAdd, editor}};
    for (const auto &c : cases)
    {
        const int number = PageNumber(c.page);
        form->ShowPage(c.page);
        EXPECT_EQ(State().g_iCurPage, number);
        EXPECT_EQ(form->VerticalMenu->MenuItemCur(), number);
        EXPECT_TRUE(c.frame->isVisible()) << number;
        if (c.owner)
        {
            EXPECT_EQ(c.owner->calls.last(), QStringLiteral("Build %1").arg(number));
        }
        // Back to the films through the menu's own item.
        if (c.page != PageId::Films)
        {
            // Going back to page 1 makes the next named page start from the same place, and shows
            // that the menu still works after a switch made by name.
            Click(PageNumber(PageId::Films));
            EXPECT_TRUE(form->FrameView->isVisible()) << number;
        }
    }
    EXPECT_TRUE(Messages().isEmpty());
}

// busyAtBuild holds what the page saw during its latest Build. The editor is therefore read once
// after page 3, where the hourglass is expected, and again after page 2, where it is not.
TEST_F(MainWindowTest, TheHourglassShowsWhilePagesThreeToSixAreBuilt)
{
    Start();
    Click(3);
    EXPECT_TRUE(editor->busyAtBuild);
    Click(4);
    EXPECT_TRUE(cover->busyAtBuild);
    Click(5);
    EXPECT_TRUE(people->busyAtBuild);
    Click(2);
    EXPECT_FALSE(editor->busyAtBuild);
    Click(1);
    EXPECT_FALSE(films->busyAtBuild);
    // Qt keeps override cursors on a stack. A null pointer here proves that each cursor set during
    // the switches was also taken off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With several films selected, item 2 ends on page 1, which is built afresh once, and the user
// gets no message. Item 3 is not held back, since a new film does not depend on the selection.
TEST_F(MainWindowTest, SeveralSelectedFilmsKeepTheEditorClosed)
{
    Start();
    State().g_bMultiSel = true;
    films->calls.clear();
    Click(2);
    EXPECT_EQ(State().g_iCurPage, 1);
    EXPECT_EQ(films->calls.filter("Build"), QStringList({"Build 1"}));
    EXPECT_TRUE(editor->calls.filter("Build").isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
    Click(3);
    EXPECT_EQ(State().g_iCurPage, 3);
}

TEST_F(MainWindowTest, AboutShowsTheVersionAndOkOpensTheGuide)
{
    Start();
    // Two answers for two clicks: Cancel must leave the guide closed, and OK must open it.
    TestDialogs().answers = {Dialogs::vbCancel, Dialogs::vbOK};
    Click(7);
    const QString version = QStringLiteral("V %1.%2.%3 beta")
                                .arg(TVK_VERSION_MAJOR)
                                .arg(TVK_VERSION_MINOR)
                                .arg(TVK_VERSION_REVISION);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].text, version + QStringLiteral("RU message 7"));
    EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbOKCancel));
    EXPECT_TRUE(TestShell().edited.isEmpty());
    Click(7);
    EXPECT_EQ(TestShell().edited, QStringList({ProgramFile("read.me")}));
    // Item 7 is a box and not a page, so the current page number stays at 1.
    EXPECT_EQ(State().g_iCurPage, 1);
}

// With no program of the system for text files, OK shows the guide in a
// read-only window of the program; a guide that cannot be read is said so.
TEST_F(MainWindowTest, WithoutATextEditorTheGuideIsShownByTheProgram)
{
    Start();
    // The shell records the request even when it is told to fail, so `edited` still shows that the
    // system's program was tried first.
    TestShell().succeed = false;
    TestDialogs().clear();
    TestDialogs().answers = {Dialogs::vbOK};
    Click(7);
    EXPECT_EQ(TestShell().edited, QStringList({ProgramFile("read.me")}));
    EXPECT_EQ(TestDialogs().asked.size(), 1);
    auto *guide = qobject_cast<ReadMeWindow *>(form->GuideWindow());
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());
    // The guide is not modal, so the catalogue can be used while it is being read.
    EXPECT_FALSE(guide->isModal());
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("read.me"));
    EXPECT_TRUE(guide->TextReadMeHid->isReadOnly());
    QFile readMe(ProgramFile("read.me"));
    ASSERT_TRUE(readMe.open(QIODevice::ReadOnly));
    EXPECT_EQ(guide->TextReadMeHid->toPlainText(), QString::fromUtf8(readMe.readAll()));
    EXPECT_TRUE(
        guide->TextReadMeHid->toPlainText().contains(QStringLiteral("Tavro Video Catalog")));

    // Asked again, the same window comes to the front.
    TestDialogs().answers = {Dialogs::vbOK};
    Click(7);
    EXPECT_EQ(form->GuideWindow(), guide);
    guide->close();
    // Deletion by deleteLater waits for the event loop. Sending the DeferredDelete events here
    // carries it out at once, so GuideWindow can be seen to turn null; `guide` must not be used
    // after this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->GuideWindow());

    // The guide gone from the folder: the box says which file could not be read.
    ASSERT_TRUE(QFile::remove(ProgramFile("read.me")));
    TestDialogs().clear();
    TestDialogs().answers = {Dialogs::vbOK};
    Click(7);
    EXPECT_FALSE(form->GuideWindow());
    // The first box is the About box with its OK, the second is the error, so the text is checked
    // at index 1.
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    EXPECT_TRUE(TestDialogs().asked[1].text.startsWith(
        QStringLiteral("Файл %1 не прочитан: ").arg(ProgramFile("read.me"))))
        << TestDialogs().asked[1].text.toStdString();
    EXPECT_EQ(TestDialogs().asked[1].flags, Dialogs::vbOKOnly | Dialogs::vbExclamation);
}

TEST_F(MainWindowTest, LeavingChangedSettingsAsksAndYesSaves)
{
    Start();
    // No comes first because it must leave "1" in the file; Yes then writes "0". In the other
    // order the No pass would find the "0" already saved.
    for (int answer : {int(Dialogs::vbNo), int(Dialogs::vbYes)})
    {
        Click(6);
        TestDialogs().clear();
        Settings().Controls().CheckLoadLastBD->click();
        EXPECT_FALSE(State().m_bSettingsSaved);
        TestDialogs().answers = {answer};
        Click(1);
        EXPECT_EQ(Messages(), QStringList({"RU message 6"}));
        EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbYesNo));
        EXPECT_EQ(State().g_iCurPage, 1);
        const QString saved = IniRead("GLOBAL", "LoadLastBD", ProgramFile("global.ini"));
        EXPECT_EQ(saved, answer == Dialogs::vbYes ? QStringLiteral("0") : QStringLiteral("1"));
        // Both the check box and the state go back to true, so that the click in the next pass is
        // again a change from on to off.
        Settings().Controls().CheckLoadLastBD->setChecked(true);
        State().m_bLoadLastBD = true;
    }
    // Unchanged settings leave without a question.
    Click(6);
    TestDialogs().clear();
    Click(1);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(MainWindowTest, APendingPersonOrFilmAsksYesNoCancel)
{
    Start();
    // Yes and No both let the switch to page 4 go on, and Cancel keeps page 1. The record's owner
    // is told the choice by Save, Cancel or Keep.
    const struct
    {
        RecordingPage *owner;
        int answer;
        const char *call;
        int landsOn;
    } cases[] = {{people, Dialogs::vbYes, "Save", 4},    {people, Dialogs::vbNo, "Cancel", 4},
                 {people, Dialogs::vbCancel, "Keep", 1}, {editor, Dialogs::vbYes, "Save", 4},
                 {editor, Dialogs::vbNo, "Cancel", 4},   {editor, Dialogs::vbCancel, "Keep", 1}};
    for (const auto &c : cases)
    {
        Click(1);
        c.owner->calls.clear();
        c.owner->pending = true;
        // The two flags start opposite to what Yes leaves behind. A saved person clears
        // g_bActerEdit, a saved film sets g_bListDirty, and the other two answers leave the flags
        // as they are.
        State().g_bActerEdit = true;
        State().g_bListDirty = false;
        TestDialogs().clear();
        TestDialogs().answers = {c.answer};
        Click(4);
        EXPECT_EQ(Messages(), QStringList({"RU message 6"}));
        EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbYesNoCancel));
        // Just the first two calls are compared: a switch that goes on adds its teardown to the
        // log afterwards.
        EXPECT_EQ(c.owner->calls.mid(0, 2), QStringList({"Prepare", c.call}));
        EXPECT_EQ(State().g_iCurPage, c.landsOn);
        if (c.owner == people)
            EXPECT_EQ(State().g_bActerEdit, c.answer != Dialogs::vbYes);
        else
            EXPECT_EQ(State().g_bListDirty, c.answer == Dialogs::vbYes);
        // Cleared so that the Click(1) opening the next case does not ask about this record.
        c.owner->pending = false;
    }
}

TEST_F(MainWindowTest, TheExportFrameFoldsAtEveryPageSwitch)
{
    Start();
    Click(6);
    Settings().Controls().ComUpDownHid->click();
    EXPECT_TRUE(State().g_bExportExpanded);
    // With 1440 twips to the inch, a 96 dpi screen has 15 twips to a pixel: 2475 is then 165
    // pixels unfolded and 765 is 51 folded. Converting in the test keeps it independent of the
    // screen's resolution.
    EXPECT_EQ(Settings().Controls().FrExport->height(), Twips::ToPixelsY(2475));
    EXPECT_EQ(Settings().Controls().ComUpDownHid->text(), QStringLiteral("^"));
    Click(1);
    EXPECT_FALSE(State().g_bExportExpanded);
    EXPECT_EQ(Settings().Controls().FrExport->height(), Twips::ToPixelsY(765));
    EXPECT_EQ(Settings().Controls().ComUpDownHid->text(), QStringLiteral("v"));
}

// Exit is taken from the people page, so the log of that page can show that closing also reaches
// the pages.
TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    Start();
    Click(5);
    Click(8);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(people->calls.contains("Shutdown"));
}

TEST_F(MainWindowTest, TheVerticalMenuClicksAndItsHotKey)
{
    Start();
    form->activateWindow();
    // Qt gives shortcuts to the active window, so Alt+N below would be lost without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->VerticalMenu->Item(5), Qt::LeftButton);
    EXPECT_EQ(State().g_iCurPage, 5);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(State().g_iCurPage, 2);
    EXPECT_EQ(form->VerticalMenu->MenuCaption(), QStringLiteral("RU menu"));
}

TEST_F(MainWindowTest, ThePagesWithoutAnOwnerShowTheirFrames)
{
    // The fixture's window is replaced before Start by one with no pages registered. Switching
    // must still show the right frame when there is no owner to call.
    form = std::make_unique<FrmMain>();
    Start();
    const struct
    {
        int page;
        QGroupBox *frame;
    } cases[] = {{1, form->FrameView},
                 {2, form->FrameAdd},
                 {4, form->FrameCover},
                 {5, form->FrameActer},
                 {3, form->FrameAdd}};
    for (const auto &c : cases)
    {
        Click(c.page);
        EXPECT_TRUE(c.frame->isVisible()) << c.page;
        EXPECT_EQ(State().g_iCurPage, c.page);
    }
}

TEST_F(MainWindowTest, PagesOneToThreeGetAFreshFrameSource)
{
    Start();
    // Kept for comparing addresses: page 4 leaves this very object in place but closed.
    const cAVIFrameExtract *onFilms = State().m_cFrames.get();
    ASSERT_NE(onFilms, nullptr);
    Click(4);
    EXPECT_EQ(State().m_cFrames.get(), onFilms);
    EXPECT_FALSE(State().m_cFrames->IsOpen());
    Click(2);
    const cAVIFrameExtract *onEditor = State().m_cFrames.get();
    // After pages 2 and 3 the test asks just for a non-null pointer. A new object may land at the
    // address of the freed one, so comparing addresses would prove nothing.
    EXPECT_NE(onEditor, nullptr);
    Click(3);
    EXPECT_NE(State().m_cFrames.get(), nullptr);
    form->close();
    EXPECT_EQ(State().m_cFrames, nullptr);
}

// The close box asks any page with a pending record, as the switch does.
TEST_F(MainWindowTest, ClosingTheWindowAsksAboutAPendingRecord)
{
    Start();
    // The case that really closes the window comes last, since the earlier ones need it still
    // open. Cancel makes close() return false and keeps the pages running; No drops the record,
    // and Shutdown follows.
    const struct
    {
        RecordingPage *owner;
        int answer;
        const char *call;
        bool closes;
    } cases[] = {{people, Dialogs::vbCancel, "Keep", false},
                 {editor, Dialogs::vbCancel, "Keep", false},
                 {people, Dialogs::vbNo, "Cancel", true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.call);
        c.owner->calls.clear();
        c.owner->pending = true;
        TestDialogs().clear();
        TestDialogs().answers = {c.answer};
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(Messages(), QStringList({"RU message 6"}));
        // value(0) yields a default entry when no box was shown, so the test fails on the flags
        // and does not read past the end of the list.
        EXPECT_EQ(TestDialogs().asked.value(0).flags, int(Dialogs::vbYesNoCancel));
        EXPECT_EQ(c.owner->calls.mid(0, 2), QStringList({"Prepare", c.call}));
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(c.owner->calls.contains("Shutdown"), c.closes);
        c.owner->pending = false;
    }
}
