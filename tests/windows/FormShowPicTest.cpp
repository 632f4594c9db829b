/*
 * Tests the picture viewer that a click on the Films page's Image0 opens: where it appears, how it
 * is dragged, closed and unloaded, and what its menu does. The fixture hands a real ShowPicViewer
 * to the page and keeps a plain pointer to it; each test calls Open() before anything else. The
 * page and the viewer share two things that the tests watch: the window's corner, kept by the page
 * in twips, and Timer2, which a press on the picture stops and a mouse move starts again.
 */
#include "../browser/FilmsFixture.h"

#include "app/AppState.h"
#include "app/PictureViewer.h"
#include "widgets/Twips.h"
#include "windows/FormShowPic.h"
#include "windows/ShowPicViewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cmath>

namespace
{

// The Films page with the real viewer window.
class ViewerTest : public FilmsPageTest
{
protected:
    void Open()
    {
        // The first film has two pictures of different size and colour, so a size of 320 x 240
        // identifies the first one. The second film gets none, which the empty pane test relies
        // on.
        std::vector<TestFilm> films = NamedFilms(2);
        films[0].pictures = {{19, {QColor(200, 20, 20), QSize(320, 240)}},
                             {20, {QColor(20, 200, 20), QSize(640, 480)}}};
        Start(films);
        auto owned = std::make_unique<ShowPicViewer>(form.get(), State());
        // Taken before the move, after which `owned` is null. The page owns the viewer from then
        // on, so the pointer is good as long as the page keeps it.
        viewer = owned.get();
        page->SetPictureViewer(std::move(owned));
        ClickRow(0); // SnapShot1 in the pane, its full size in PicTempHid
    }
    FormShowPic *Window() { return viewer->Form(); }
    void Send(QWidget *to, QEvent::Type type, QPoint local, Qt::MouseButton button,
              Qt::MouseButtons buttons)
    {
        // The global position is worked out from where the window stands now, so a move sent after
        // the window has shifted starts from its new place. sendEvent returns after delivery, and
        // the tests can check the effect at once.
        QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    ShowPicViewer *viewer = nullptr;
};

TEST_F(ViewerTest, FirstOpeningIsCentredOnTheMainWindow)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    ASSERT_TRUE(Window());
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->size(), QSize(320, 240));
    EXPECT_TRUE(Window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Window()->windowFlags() & Qt::Tool, Qt::Tool);
    const QRect main = form->frameGeometry();
    // The expected corner in twips: the main window's left plus half the difference of the widths.
    // At 15 twips a pixel, a main window at 100 and 800 wide gives 1500 + (12000 - 4800) / 2 =
    // 5100, which is pixel 340. The check below allows 1 twip for rounding.
    const int left = Twips::ToTwipsX(main.x()) +
                     int(std::lround(Twips::ToTwipsX(main.width()) - Twips::ToTwipsX(320))) / 2;
    EXPECT_NEAR(page->g_lShowPicLeft, left, 1);
    // The window must stand where the stored twips say, converted back to pixels, as later
    // openings use those values.
    EXPECT_EQ(Window()->pos(), QPoint(Twips::ToPixelsX(page->g_lShowPicLeft),
                                      Twips::ToPixelsY(page->g_lShowPicTop)));
    EXPECT_EQ(Window()->ComxHid->size(), Twips::Rect(0, 0, 315, 285).size());
}

TEST_F(ViewerTest, ItIsDraggedByThePictureAndReopensWhereItWasLeft)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    FormShowPic *window = Window();
    const QPoint start = window->pos();
    // The press stops the cycle timer and the first move starts it again; the move keeps the left
    // button in its held buttons, which makes it a drag.
    Send(window, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(page->Controls().Timer2->isActive());
    Send(window, QEvent::MouseMove, {150, 130}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().Timer2->isActive());
    Send(window, QEvent::MouseButtonRelease, {150, 130}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(window->isVisible()); // a single click's release does not close
    EXPECT_EQ(window->pos(), start + QPoint(50, 30));
    // Dragging also writes the new corner back to the page. The second opening below reads it, so
    // it lands at the same offset of (50, 30) and not in the centre.
    EXPECT_EQ(page->g_lShowPicLeft, Twips::ToTwipsX(start.x() + 50));
    EXPECT_EQ(page->g_lShowPicTop, Twips::ToTwipsY(start.y() + 30));
    QTest::keyClick(window, Qt::Key_Escape);
    // Lets events queued by the key run before the state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(viewer->IsVisible());
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->pos(), start + QPoint(50, 30));
}

TEST_F(ViewerTest, AnyKeyADoubleClickTheButtonAndTheMenuCloseIt)
{
    Open();
    // Each entry is run on a newly opened viewer. The lambdas ask for Window() when they run, not
    // when the list is built, because closing may end the life of the form they would otherwise
    // hold.
    const std::vector<std::function<void()>> closers = {
        [&] { QTest::keyClick(Window(), Qt::Key_Return); },
        [&] { QTest::keyClick(Window(), Qt::Key_Q); },
        [&] { QTest::keyClick(Window()->ComxHid, Qt::Key_Space); },
        [&] { QTest::mouseClick(Window()->ComxHid, Qt::LeftButton); },
        [&] {
            // The press and double click of the second click, then its release.
            QTest::mouseDClick(Window(), Qt::LeftButton, {}, QPoint(60, 60));
            Send(Window(), QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton);
        },
        [&] { viewer->mnuKillPic->trigger(); },
    };
    for (size_t i = 0; i < closers.size(); ++i)
    {
        // Reopens the viewer that the previous round closed; the index in the messages tells which
        // way of closing failed.
        QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
        ASSERT_TRUE(viewer->IsVisible()) << i;
        closers[i]();
        QApplication::processEvents();
        EXPECT_FALSE(viewer->IsVisible()) << i;
    }
}

TEST_F(ViewerTest, APressOnAnEmptyPaneClosesTheViewer)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    ASSERT_TRUE(viewer->IsVisible());
    ClickRow(1); // no screenshots: the panes are empty
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    QApplication::processEvents();
    // Stronger than being hidden: the viewer must be unloaded.
    EXPECT_FALSE(viewer->IsLoaded());
}

TEST_F(ViewerTest, TheMenuSavesByEndingAndCopies)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    // An unusual value, so that "Q=77" in the filter text below shows that the current setting is
    // used.
    State().g_lJpegQuality = 77;
    // One answer for each of the four saves: two endings that are written, one that is refused,
    // and an empty name.
    TestDialogs().files = {TestPath(QStringLiteral("frame.jpg")),
                           TestPath(QStringLiteral("frame.bmp")),
                           TestPath(QStringLiteral("frame.png")), QString()};
    for (int i = 0; i < 4; ++i)
        viewer->mnuSavePic->trigger();
    EXPECT_EQ(QImage(TestPath(QStringLiteral("frame.jpg")), "JPG").size(), QSize(320, 240));
    EXPECT_EQ(QImage(TestPath(QStringLiteral("frame.bmp")), "BMP").size(), QSize(320, 240));
    EXPECT_FALSE(QFile::exists(TestPath(QStringLiteral("frame.png"))));
    const FakeDialogs::Asked &asked = TestDialogs().asked.back();
    EXPECT_EQ(asked.request.filter, QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=77 (*.jpg)|*.jpg"));
    viewer->mnuCopyPic->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(320, 240));
    // The picture was stored as JPEG, which is lossy, so its red of 200 is checked against a loose
    // limit.
    EXPECT_GT(copied.pixelColor(10, 10).red(), 150);
    EXPECT_EQ(viewer->PopShowPicHid->parent(), form.get());
}

// A picture that cannot be written is reported with the system's reason.
TEST_F(ViewerTest, SavingWhereThePictureCannotBeWrittenSaysWhy)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    // The folder is not created, so opening a file in it fails with ENOENT.
    const QString folder = TestPath(QStringLiteral("no such folder"));
    for (const char *name : {"/frame.jpg", "/frame.bmp"})
    {
        // Drops the dialogs recorded in the round before; otherwise the count of 2 would fail for
        // the second name.
        TestDialogs().clear();
        TestDialogs().files = {folder + QLatin1String(name)};
        viewer->mnuSavePic->trigger();
        ASSERT_EQ(TestDialogs().asked.size(), 2) << name; // the file dialog, then the report
        EXPECT_EQ(TestDialogs().asked[1].flags, Dialogs::vbCritical);
        // Asking Qt for the text keeps the check independent of the system's language.
        EXPECT_TRUE(TestDialogs().asked[1].text.contains(qt_error_string(ENOENT)))
            << TestDialogs().asked[1].text.toStdString();
    }
    // Saving must not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ViewerTest, TheRightButtonPausesTheCycleAndShowsTheMenuOverTheViewer)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    ASSERT_TRUE(page->Controls().Timer2->isActive());
    bool shown = false;
    // Queued before the press, because the menu runs its own event loop inside Send: this fires
    // there, notes that the menu is visible and closes it, which lets Send return.
    QTimer::singleShot(0, [&] {
        shown = viewer->PopShowPicHid->isVisible();
        viewer->PopShowPicHid->close();
    });
    Send(Window(), QEvent::MouseButtonPress, {40, 40}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(shown);
    // Closing the menu does not restart the cycle; the next mouse move over the viewer does, even
    // with no button held.
    EXPECT_FALSE(page->Controls().Timer2->isActive());
    EXPECT_TRUE(viewer->IsVisible());
    Send(Window(), QEvent::MouseMove, {41, 41}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(page->Controls().Timer2->isActive());
}

TEST_F(ViewerTest, ARebuildOfTheListUnloadsTheViewer)
{
    Open();
    QTest::mouseClick(page->Controls().Image0, Qt::LeftButton);
    ASSERT_TRUE(viewer->IsLoaded());
    // Rebuilding the list must unload the viewer, not just hide it.
    page->AddChildItems();
    QApplication::processEvents();
    EXPECT_FALSE(viewer->IsLoaded());
}

} // namespace
