/*
 * Runs the main window through start, activation, resizing and closing, and checks the page it
 * lands on, the messages shown and the files left behind. A test first arranges the program
 * folder, calls Create() itself when something must be attached before the start, then calls
 * Start() and clicks menu items by number. The films and editor objects record the calls made to
 * them, which shows whether a page was built. Dropping the form and starting again plays the next
 * run of the program, with only the files carrying over. Messages pile up, so they are cleared
 * before a step whose own messages are checked.
 */
#include "FullDisk.h"
#include "MainWindowFixture.h"

#include "app/VerticalMenu.h"
#include "platform/MainMod.h"
#include "widgets/Twips.h"

#include "storage/FileChecks.h"

#include <QDir>
#include <QScreen>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(MainWindowTest, AFreshFolderGetsDefaultsAndAnEmptyCatalogueAndOpensOnFilms)
{
    Start();
    // The size equals that of the default settings, so the start has added nothing of its own to
    // the file.
    EXPECT_EQ(QFile(ProgramFile("global.ini")).size(), DefaultSettingsBytes().size());
    EXPECT_TRUE(QFile::exists(ProgramFile("tvk.mdb")));
    EXPECT_TRUE(QFile::exists(ProgramFile("people.mdb")));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    EXPECT_EQ(State().g_iCurPage, 1);
    EXPECT_FALSE(State().g_bNoCatalog);
    EXPECT_EQ(State().g_sCatalogPath, ProgramFile("tvk.mdb"));
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Tavro Video Catalog: ") + ProgramFile("tvk.mdb"));
    EXPECT_TRUE(State().m_rsCatalog != nullptr);
    EXPECT_TRUE(State().m_rsPeople != nullptr);
    EXPECT_TRUE(form->FrameView->isVisible());
    for (QGroupBox *frame : {form->FrameAdd, form->FrameCover, form->FrameActer, form->FrameOption})
        EXPECT_FALSE(frame->isVisible()) << frame->objectName().toStdString();
    // The exact list matters: the page is torn down once and built once, so a start that built the
    // list twice would fail here.
    EXPECT_EQ(films->calls, QStringList({"TearDown", "Build 1"}));
    EXPECT_EQ(State().g_sIniName, QStringLiteral("tvk.mdb.ini"));
    EXPECT_TRUE(Settings().Controls().ComOptSave->isEnabled());
    // The texts come from the language pack, so the "RU" wording shows that the Russian one was
    // loaded.
    EXPECT_EQ(State().g_asMsg[5], QStringLiteral("RU message 5"));
    EXPECT_EQ(State().m_sViewCaption, QStringLiteral("RU films ("));
    EXPECT_EQ(State().m_sActerCaption, QStringLiteral("RU people ("));
    EXPECT_EQ(form->VerticalMenu->MenuItemCur(), 1);
    EXPECT_EQ(State().g_sngAspect, 1.0f);
    EXPECT_TRUE(State().g_bListDirty);
    // The expected value follows the OS environment variable, so the check holds wherever the test
    // runs: unset or empty means false.
    EXPECT_EQ(State().g_bWinNT, !qEnvironmentVariableIsEmpty("OS"));
    EXPECT_FALSE(DecimalSeparator().isEmpty());
}

TEST_F(MainWindowTest, WithoutLoadLastBDTheSettingsPageOpens)
{
    SetGlobal("GLOBAL", "LoadLastBD", QStringLiteral("0"));
    Create();
    auto *splash = new QWidget;
    splash->show();
    // A QPointer becomes null when its object is destroyed, so it can be asked about the splash
    // after the window has disposed of it.
    QPointer<QWidget> watch(splash);
    form->SetSplash(splash);
    Start();
    // Deletions put off with deleteLater() wait for an event loop; this delivers them now, so the
    // check below does not depend on one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(State().g_iCurPage, 6);
    EXPECT_TRUE(form->FrameOption->isVisible());
    EXPECT_TRUE(State().g_bListDirty);
    EXPECT_TRUE(State().m_bSettingsSaved);
    EXPECT_FALSE(Settings().Controls().CheckLoadLastBD->isChecked());
    // The film list is not built for a page that is not shown, yet the catalogue is still named on
    // the Settings page.
    EXPECT_TRUE(films->calls.filter("Build").isEmpty());
    EXPECT_EQ(Settings().Controls().LabelCurrBDHid->text(), ProgramFile("tvk.mdb"));
}

TEST_F(MainWindowTest, AMissingCatalogueLandsOnSettingsAndFilmsAsksToOpenOne)
{
    SetGlobal("GLOBAL", "LastBD", QStringLiteral("missing.mdb"));
    Start();
    EXPECT_EQ(Messages(), QStringList({"RU message 5"}));
    EXPECT_EQ(State().g_iCurPage, 6);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tavro Video Catalog"));
    // A control reports the focus only while its window is active, so the window is activated
    // before the click whose focus change is checked.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TestDialogs().clear();
    Click(1);
    EXPECT_EQ(Messages(), QStringList({"RU message 21"}));
    EXPECT_EQ(TestDialogs().asked.at(0).flags, int(Dialogs::vbInformation));
    EXPECT_EQ(State().g_iCurPage, 6);
    EXPECT_TRUE(Settings().Controls().ComOpenBD->hasFocus());
    EXPECT_FALSE(Settings().Controls().ComCompact->isEnabled());
    // The other pages that need a catalogue behave as page 1 does: the same message, and the
    // Settings page stays.
    for (int page : {2, 3, 4, 5})
    {
        TestDialogs().clear();
        Click(page);
        EXPECT_EQ(Messages(), QStringList({"RU message 21"})) << page;
        EXPECT_EQ(State().g_iCurPage, 6);
    }
    EXPECT_TRUE(films->calls.filter("Build").isEmpty());
    // Item 8 closes the window, and that must work without a catalogue too.
    Click(8);
    EXPECT_FALSE(form->isVisible());
}

// The catalogue named at start may be back next time (a drive plugged in
// again): saving settings while it is missing keeps its name.
TEST_F(MainWindowTest, SavingWithoutACatalogueKeepsTheCatalogueToOpen)
{
    // Neither the folder nor the file is created, so the start finds nothing at this path.
    const QString missing = ProgramFile("usb/films.mdb");
    SetGlobal("GLOBAL", "LastBD", missing);
    Start();
    ASSERT_EQ(State().g_iCurPage, 6);
    ASSERT_TRUE(State().g_sCatalogPath.isEmpty());
    Settings().Controls().TextQJPGHid->setText(QStringLiteral("70"));
    // Leaving the box is what takes the new quality over and marks the settings as unsaved;
    // without it the click on page 1 would have nothing to ask about.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(Settings().Controls().TextQJPGHid, &out);
    ASSERT_FALSE(State().m_bSettingsSaved);
    TestDialogs().clear();
    // Answers the question whether to save, message 6. It comes before message 21, so the settings
    // are already written when the page is refused.
    TestDialogs().answers = {Dialogs::vbYes};
    Click(1);
    EXPECT_EQ(Messages(), QStringList({"RU message 6", "RU message 21"}));
    const QString global = ProgramFile("global.ini");
    EXPECT_EQ(IniRead("GLOBAL", "QJPG", global), QStringLiteral("70"));
    // The state holds an empty catalogue path at this moment; writing that path would have wiped
    // the name.
    EXPECT_EQ(IniRead("GLOBAL", "LastBD", global), missing);
}

TEST_F(MainWindowTest, AReadOnlyCatalogueRefusesTheEditorAndNewPages)
{
    // The first start creates the catalogue. The window is then dropped, so that the file is
    // closed before its permissions change and the next start meets it read-only.
    Start();
    form.reset();
    QFile::setPermissions(ProgramFile("tvk.mdb"), QFile::ReadOwner | QFile::ReadGroup);
    TestDialogs().clear();
    Create();
    Start();
    EXPECT_EQ(Messages(), QStringList({"RU message 24"}));
    EXPECT_TRUE(State().g_bCatalogReadOnly);
    EXPECT_EQ(State().g_iCurPage, 1);
    for (int page : {2, 3})
    {
        TestDialogs().clear();
        // Emptied for each page, so that the single "Build 1" below belongs to this click: the
        // refused page ends with the film list built again.
        films->calls.clear();
        Click(page);
        EXPECT_EQ(Messages(), QStringList({"RU message 24"})) << page;
        EXPECT_EQ(State().g_iCurPage, 1);
        EXPECT_EQ(films->calls.filter("Build"), QStringList({"Build 1"}));
    }
    EXPECT_TRUE(editor->calls.filter("Build").isEmpty());
}

TEST_F(MainWindowTest, ALockedCatalogueRefusesTheEditorAndNewPages)
{
    Start();
    form.reset();
    // Another program holds the catalogue's lock.
    const QByteArray lockPath = QFile::encodeName(ProgramFile("tvk.ldb"));
    // The lock is held by a separate process, as another running program would hold it. The path
    // is encoded before the fork, so the child needs only plain system calls.
    const pid_t holder = fork();
    if (holder == 0)
    {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0644);
        // _exit() ends the child at once, without running the exit handlers and destructors it has
        // inherited from the test program.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            _exit(1);
        // pause() returns after a handled signal, so it is repeated; the lock lasts until the
        // process is killed at the end of the test.
        for (;;)
            ::pause();
    }
    // The child takes the lock at a time of its own. The wait polls up to 500 times with 10 ms
    // between, about 5 seconds, and the assertion after it tells a timeout from success.
    for (int i = 0; i < 500 && !LockFileInUse(ProgramFile("tvk.mdb")); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(LockFileInUse(ProgramFile("tvk.mdb")));
    TestDialogs().clear();
    Create();
    Start();
    EXPECT_EQ(Messages(), QStringList({"RU message 22"}));
    EXPECT_TRUE(State().g_bCatalogLocked);
    TestDialogs().clear();
    Click(2);
    EXPECT_EQ(Messages(), QStringList({"RU message 22"}));
    EXPECT_EQ(State().g_iCurPage, 1);
    TestDialogs().clear();
    Click(3);
    EXPECT_EQ(Messages(), QStringList({"RU message 22"}));
    EXPECT_TRUE(editor->calls.filter("Build").isEmpty());
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}

// The files a first start puts into the program folder are written whole or
// not at all, and a start that cannot write them says which and why.
TEST_F(MainWindowTest, AFirstStartThatCannotWriteItsFilesSaysWhy)
{
    // With the packs gone, the start has to write them too, and so they belong to the files whose
    // failure is reported.
    QFile::remove(ProgramFile("rus.lng"));
    QFile::remove(ProgramFile("eng.lng"));
    TestDialogs().clear();
    {
        FileSizeLimit full(8);
        Start();
    }
    ASSERT_FALSE(TestDialogs().asked.isEmpty());
    // All the names are looked for in this one message, so the failures must be gathered into a
    // single box instead of one box per file.
    const FakeDialogs::Asked &first = TestDialogs().asked[0];
    EXPECT_EQ(first.flags, Dialogs::vbCritical);
    for (const char *name :
         {"rus.lng", "eng.lng", "read.me", "global.ini", "tvk.mdb", "people.mdb"})
    {
        // Each file by its name, the reason in the pack's words.
        EXPECT_TRUE(first.text.contains(
            QStringLiteral("\r\n%1: файл больше разрешенного размера").arg(QLatin1String(name))))
            << name << "\n"
            << first.text.toStdString();
        // A failed write must leave no partial file behind, since the next start would take it for
        // a finished one.
        EXPECT_FALSE(QFile::exists(ProgramFile(QLatin1String(name)))) << name;
    }
}

TEST_F(MainWindowTest, ShutdownWritesLastItemWithALeadingBlank)
{
    // The files are laid out by hand so that the catalogue's own settings file exists before the
    // start; that file then receives the record number.
    EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, ProgramFile(QStringLiteral("tvk.mdb"))));
    EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("tvk.mdb.ini")));
    Create();
    FakeFilmList list = AddFilmList(*form, 4);
    Start();
    // What is saved is the record's number, not its row: row 2 of the list stands for record 23.
    list.view->setCurrentIndex(list.model->index(2, 0));
    form->close();
    EXPECT_EQ(State().g_lLastItem, 23);
    QFile file(ProgramFile("tvk.mdb.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are checked, because the blank after the equals sign is part of the format
    // written here.
    EXPECT_TRUE(file.readAll().contains("LastItem= 23\r\n"));
    // The catalogue has a settings file of its own, so global.ini keeps its default.
    EXPECT_EQ(IniRead("LIST", "LastItem", ProgramFile("global.ini")), QStringLiteral("1"));
    EXPECT_TRUE(films->calls.contains("Shutdown"));
    EXPECT_TRUE(editor->calls.contains("Shutdown"));
    // Closing lets go of the record set and the database, and the lock file goes with them.
    EXPECT_EQ(State().m_rsCatalog, nullptr);
    EXPECT_EQ(State().m_dbPeople, nullptr);
    EXPECT_FALSE(QFile::exists(ProgramFile("tvk.ldb")));
}

// With no settings saved for the catalogue yet, the record number goes where
// the settings in force came from, and the next start reads them unchanged.
TEST_F(MainWindowTest, ShutdownCreatesNoCatalogueSettingsFileOfItsOwn)
{
    // A quality other than the default, so that the second start can show that the value survived
    // the write at shutdown.
    SetGlobal("GLOBAL", "QJPG", QStringLiteral("61"));
    Create();
    FakeFilmList list = AddFilmList(*form, 4);
    Start();
    list.view->setCurrentIndex(list.model->index(3, 0));
    form->close();
    EXPECT_FALSE(QFile::exists(ProgramFile("tvk.mdb.ini")));
    QFile file(ProgramFile("global.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The settings in force were read from global.ini, so the number goes there: row 3 stands for
    // record 33.
    EXPECT_TRUE(file.readAll().contains("LastItem= 33\r\n"));

    form.reset();
    TestDialogs().clear();
    Start();
    EXPECT_EQ(State().g_lLastItem, 33);
    // Writing the record number must leave the other keys alone; a file reduced to that one key
    // would lose the quality, the languages and the picture setting checked here.
    EXPECT_EQ(State().g_lJpegQuality, 61);
    EXPECT_EQ(State().m_asLanguages,
              QStringList({QStringLiteral("Русский"), QStringLiteral("English")}));
    EXPECT_TRUE(State().m_bSaveBigPix);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(MainWindowTest, TheFirstActivationFocusesTheListAndUnloadsTheSplash)
{
    Create();
    FakeFilmList list = AddFilmList(*form, 30);
    auto *splash = new QWidget;
    splash->show();
    QPointer<QWidget> watch(splash);
    form->SetSplash(splash);
    Start();
    // Set after the start and before the activation, and within the 30 rows of the list.
    State().g_lListIndex = 12;
    form->activateWindow();
    // The focus and the splash are dealt with on the first activation, not in Start(), so the test
    // has to wait until the window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(State().g_bFirstActivate);
    EXPECT_TRUE(list.view->hasFocus());
    EXPECT_TRUE(watch.isNull());
}

TEST_F(MainWindowTest, TheWindowCannotBeMadeSmallerThan800By600)
{
    Start();
    // Asks for less than the minimum in both directions; the size checked next must have been held
    // at the limit.
    form->resize(300, 200);
    EXPECT_GE(form->width(), 800);
    EXPECT_GE(form->height(), 600);
    EXPECT_EQ(form->minimumSize(), QSize(800, 600));
}

TEST_F(MainWindowTest, ResizeRulesPlaceTheFrames)
{
    Start();
    const int layoutsBefore = films->layouts;
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    // The rules work in twips on the outer window, while resize() sets the inner size in pixels.
    // The inner size is therefore converted and the borders added before the frame sizes are
    // worked out.
    const int w = Twips::ToTwipsX(1000) + FrmMain::kNonClientWidth;
    const int h = Twips::ToTwipsY(700) + FrmMain::kNonClientHeight;
    EXPECT_EQ(form->FrameView->width(), Twips::ToPixelsX(w - 1440));
    EXPECT_EQ(form->FrameView->height(), Twips::ToPixelsY(h - 450));
    // The Films frame ends just inside the window; the menu reaches its bottom.
    EXPECT_GE(form->FrameView->geometry().bottom(), 700 - 6);
    // bottom() of a QRect is its last row, so in a window 700 high the rows run to 699 and a value
    // below 700 lies inside. The lower bounds leave a few pixels for the gap at the edge.
    EXPECT_LT(form->FrameView->geometry().bottom(), 700);
    EXPECT_GE(form->FrameView->geometry().right(), 1000 - 8);
    EXPECT_LT(form->FrameView->geometry().right(), 1000);
    EXPECT_GE(form->VerticalMenu->geometry().bottom(), 700 - 1);
    EXPECT_EQ(form->VerticalMenu->height(), form->FrameView->height() + 10);
    EXPECT_EQ(form->FrameCover->size(), form->FrameView->size());
    // FrameAdd, FrameOption and FrameActer share one corner, worked out from the size of
    // FrameActer alone. FrameOption is slightly lower in height, 8385 twips against 8415, and
    // still starts at the same point.
    const int left = (form->FrameView->width() - form->FrameActer->width() + 168) / 2;
    const int top = (form->FrameView->height() - form->FrameActer->height()) / 2;
    EXPECT_EQ(form->FrameAdd->pos(), QPoint(left, top));
    EXPECT_EQ(form->FrameOption->pos(), QPoint(left, top));
    EXPECT_EQ(form->FrameActer->pos(), QPoint(left, top));
    EXPECT_GT(films->layouts, layoutsBefore);
    // These two frames are only moved: their sizes stay fixed however large the window grows.
    EXPECT_EQ(form->FrameActer->size(), Twips::Rect(0, 0, 10575, 8415).size());
    EXPECT_EQ(form->FrameOption->size(), Twips::Rect(0, 0, 10575, 8385).size());
}

TEST_F(MainWindowTest, MinimisingTellsThePagesAndMovesNothing)
{
    Start();
    // Minimising must not run the resize rules, or the frames would be laid out for a size nobody
    // sees; the place before is kept for comparison.
    const QRect before = form->FrameView->geometry();
    form->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(films->calls.contains("Minimised"));
    EXPECT_EQ(form->FrameView->geometry(), before);
    // A second start of the program calls on the running window, which has to come back from being
    // minimised.
    form->ActivateFromOtherInstance();
    EXPECT_FALSE(form->isMinimized());
}

TEST(KeepFormOnScreen, MovesAWindowBackOntoTheScreen)
{
    QWidget window;
    window.resize(300, 200);
    const QRect area = window.screen()->geometry();
    // Puts the window wholly beyond the lower right corner, 500 pixels past both edges.
    window.move(area.right() + 500, area.bottom() + 500);
    window.show();
    KeepFormOnScreen(&window);
    // The outer frame is compared, since a title bar or border off the screen would count as well.
    const QRect frame = window.frameGeometry();
    EXPECT_LE(frame.right(), area.right());
    EXPECT_LE(frame.bottom(), area.bottom());
    EXPECT_GE(frame.left(), area.left());
    window.move(area.left() - 400, area.top() - 400);
    KeepFormOnScreen(&window);
    // A window too far up and left is brought exactly to the corner of the screen, not merely
    // somewhere inside it.
    EXPECT_EQ(window.frameGeometry().topLeft(), area.topLeft());
}
