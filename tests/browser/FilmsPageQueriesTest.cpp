// What the main window and the Settings page ask of the Films page instead of
// looking for its controls.
#include "FilmsFixture.h"

#include "app/AppState.h"
#include "app/PictureViewer.h"
#include "app/SettingsPage.h"
#include "widgets/Twips.h"

#include <QPointer>
#include <QPushButton>

namespace
{

// A viewer that is only ever on screen or not.
class StandingViewer : public PictureViewer
{
public:
    // The flag belongs to the test and is read through the pointer at each question, so the test
    // can still take the viewer off the screen after the page has become its owner.
    explicit StandingViewer(bool *visible) : m_visible(visible) {}
    void SetHooks(Hooks) override {}
    bool IsLoaded() const override { return *m_visible; }
    bool IsVisible() const override { return *m_visible; }
    void SetPicture(const QImage &) override {}
    QSize SizeTwips() const override { return {}; }
    void ShowAt(int32_t, int32_t) override {}
    void Unload() override { *m_visible = false; }

private:
    bool *m_visible;
};

} // namespace

TEST_F(FilmsPageTest, ShutdownKeepsTheRecordNumberOfTheCurrentRow)
{
    Start(NamedFilms(4));
    ASSERT_TRUE(page->CurrentListRecord());
    // The list is unsorted here, so row 2 holds record 2.
    ClickRow(2);
    EXPECT_EQ(page->CurrentListRecord(), std::optional<int32_t>(2));
    form->close();
    EXPECT_EQ(State().g_lLastItem, 2);
}

TEST_F(FilmsPageTest, AnEmptyListHasNoRecordToKeep)
{
    Start(NamedFilms(1));
    Model().Rebuild({});
    EXPECT_EQ(page->CurrentListRecord(), std::nullopt);
    // 77 is a number that no record of this catalogue has. Finding it unchanged after the close
    // shows that an empty list writes nothing, not even a zero.
    State().g_lLastItem = 77;
    form->close();
    EXPECT_EQ(State().g_lLastItem, 77);
}

TEST_F(FilmsPageTest, TheSettingsSaveTakesTheColumnWidthsAsDragged)
{
    Start(NamedFilms(2));
    page->Controls().ListView->header()->resizeSection(2, 150);
    const std::vector<int> widths = page->ListColumnWidths();
    ASSERT_EQ(widths.size(), 18u);
    // The header counts in pixels, the page answers in twips. Section 2 of the list is entry 3 of
    // the stored columns, so the same width is looked for at index 3 after the save.
    EXPECT_EQ(widths[2], Twips::ToTwipsX(150));
    // The width of this column must come through the save as it was, although the widths of the
    // list are written back.
    const int hidden = State().m_aListColumns[6].width;
    form->ShowPage(PageId::Settings);
    form->Settings().Controls().ComOptSave->click();
    EXPECT_EQ(State().m_aListColumns[3].width, Twips::ToTwipsX(150));
    EXPECT_EQ(State().m_aListColumns[6].width, hidden);
}

TEST_F(FilmsPageTest, TheFirstActivationFocusesTheListUnlessTheViewerIsUp)
{
    bool viewerUp = true;
    Start(NamedFilms(30));
    page->SetPictureViewer(std::make_unique<StandingViewer>(&viewerUp));
    ASSERT_TRUE(page->IsListShown());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Form_Activate();
    // The flag stays set while the viewer is up, so the first activation is not used up and the
    // next one can still give the list the focus.
    EXPECT_TRUE(State().g_bFirstActivate);
    EXPECT_FALSE(page->Controls().ListView->hasFocus());
    viewerUp = false;
    // The stored index counts from one: 25 stands for model row 24, which must then be in view.
    State().g_lListIndex = 25;
    form->Form_Activate();
    EXPECT_FALSE(State().g_bFirstActivate);
    EXPECT_TRUE(page->Controls().ListView->hasFocus());
    const QRect shown = page->Controls().ListView->viewport()->rect();
    EXPECT_TRUE(shown.intersects(page->Controls().ListView->visualRect(Model().index(24, 0))));
}

TEST_F(FilmsPageTest, ARebuildClosesTheAuxiliaryWindows)
{
    Start(NamedFilms(2));
    auto *bin = new QWidget;
    bin->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> watch(bin);
    bin->show();
    // This window is deleted after it was registered and before the rebuild, which must pass over
    // it and not touch a dead object.
    auto *gone = new QWidget;
    form->RegisterAuxiliaryWindow(bin);
    form->RegisterAuxiliaryWindow(gone);
    delete gone;
    page->AddChildItems();
    // Closing a window with WA_DeleteOnClose only posts its deletion. No event loop runs here, so
    // the posted deletion is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}
