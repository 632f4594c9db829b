// The panes and the catalogue cursor keep to the list's current film.
#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FrmFilter.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

// The two colours lie far apart, so Near() on what a widget shows tells a screenshot from a cover
// without comparing whole pictures.
const QColor kShot(220, 30, 30), kCover(240, 200, 0);

// T0 with every picture and a large cover, T1 with a small cover only, T2 with
// nothing; genres tell them apart for the filter.
std::vector<TestFilm> Films()
{
    std::vector<TestFilm> films = NamedFilms(3);
    const char *genres[] = {"Драма", "Комедия", "Ужасы"};
    for (int i = 0; i < 3; ++i)
    {
        // Field 2 is matched by filter box 0, and no two films share a genre, so Genre() can keep
        // exactly one of them.
        films[i].fields[2] = QString::fromUtf8(genres[i]);
        // Field 17 is what TextVAnnot shows: "note 2" in the pane proves that the pane belongs to
        // T2.
        films[i].fields[17] = QStringLiteral("note %1").arg(i);
    }
    // Pictures 19 to 21 are the screenshots and 22 is the cover. All three shots have one colour,
    // so a test need not know which of them the timer has reached. At 900 x 700 the cover
    // overflows the pane.
    films[0].pictures = {{19, {kShot, QSize(320, 240)}},
                         {20, {kShot, QSize(320, 240)}},
                         {21, {kShot, QSize(320, 240)}},
                         {22, {kCover, QSize(900, 700)}}};
    films[1].pictures = {{22, {kCover, QSize(100, 80)}}};
    return films;
}

// Reads the title through the shared catalogue cursor and not through the list, so a cursor left
// behind on another film is noticed.
QString CursorTitle(AppState &s)
{
    return GetFieldText(s.m_rsCatalog.get(), QStringLiteral("MovieName"));
}

FilmFilter::BoxTexts Genre(const char *genre)
{
    // Only box 0 is filled. The other boxes stay empty and an empty box excludes no film.
    FilmFilter::BoxTexts texts;
    texts[0] = QString::fromUtf8(genre);
    return texts;
}

TEST_F(FilmsPageTest, OpeningTheFilterLeavesTheCurrentFilmCurrent)
{
    Start(Films(), 1);
    // Queued before the click, because the click opens a modal window and returns only when that
    // window closes. The timer fires inside the window's event loop and closes it.
    QTimer::singleShot(0, [this] { page->Filter()->ComXFilter_Click(); });
    QTest::mouseClick(page->Controls().ComFilter, Qt::LeftButton);
    EXPECT_EQ(Model().Count(), 3);
    EXPECT_EQ(CursorTitle(State()), QStringLiteral("T1"));
}

TEST_F(FilmsPageTest, EnteringThePageShowsTheListsFilmWhereverTheCursorWas)
{
    Start(Films(), 2);
    form->ShowPage(PageId::Settings);
    State().m_rsCatalog->MoveFirst(); // another page walked the catalogue
    form->ShowPage(PageId::Films);
    // The list wins over the cursor: MoveFirst left the cursor on T0, yet on entering the page
    // both stand on film 2 again.
    EXPECT_EQ(CurrentRecNo(), 2);
    EXPECT_EQ(CursorTitle(State()), QStringLiteral("T2"));
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QStringLiteral("note 2"));
}

TEST_F(FilmsPageTest, TypingInTheChooserPicksNothingButTheArrowsStillDo)
{
    Start(Films());
    page->Controls().CombFind->setFocus();
    const int before = page->Controls().CombFind->currentIndex();
    // The first letter of the last entry (the combo box would jump to it).
    const QString letter =
        page->Controls().CombFind->itemText(page->Controls().CombFind->count() - 1).left(1);
    // Key code 0 with only a text makes this a typed letter and not a navigation key. sendEvent
    // delivers it at once, so the index can be read on the next line.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QApplication::sendEvent(page->Controls().CombFind, &key);
    EXPECT_EQ(page->Controls().CombFind->currentIndex(), before);
    QTest::keyClick(page->Controls().CombFind, Qt::Key_Down);
    EXPECT_EQ(page->Controls().CombFind->currentIndex(), before + 1);
}

TEST_F(FilmsPageTest, AFilmTakingOverFromARemovedRowShowsOnlyItsOwnPictures)
{
    Start(Films(), 0);
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    // T0's shot and cover must be up first, otherwise the checks for emptied panes below would
    // pass without anything having been emptied.
    ASSERT_TRUE(Near(Shown(page->Controls().Image0), kShot));
    ASSERT_EQ(page->Controls().PicFaceV->size(), QSize(900, 700));
    page->DelFilterItems(Genre("ужасы")); // T0 goes, T2 (no pictures) takes over
    ASSERT_EQ(Titles(), QStringList({"T2"}));
    // T2 has nothing to draw over the old picture, so the pane has to be emptied explicitly. Both
    // the flag and the pixels are checked.
    EXPECT_FALSE(page->Controls().Image0->HasPicture());
    EXPECT_FALSE(Near(Shown(page->Controls().Image0), kShot));
    EXPECT_FALSE(page->Controls().PicTempHid->HasPicture());
    EXPECT_TRUE(State().m_bNoCover);
    EXPECT_EQ(page->Controls().PicFaceV->size(), QSize(0, 0));
    EXPECT_FALSE(page->m_cScroll->Visible(cScrollBars::efsVertical));
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QStringLiteral("note 2"));
}

TEST_F(FilmsPageTest, TheFittedViewStaysFittedAfterAFilterAndAfterShowAll)
{
    Start(Films(), 0);
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    // trigger() flips a checkable action before it signals, so clearing the check first makes the
    // fitted view go on whatever it was before.
    page->Controls().mnuFaceFit->setChecked(false);
    page->Controls().mnuFaceFit->trigger();
    const QSize pane = page->Controls().picScrollBoxV->viewport()->size();
    ASSERT_EQ(page->Controls().PicFaceV->size(), pane);
    page->DelFilterItems(Genre("комедия")); // T1 with its 100 x 80 cover takes over
    ASSERT_EQ(Titles(), QStringList({"T1"}));
    // Unfitted, the pane would hold a box of 100 x 80. The full pane size shows that the fit is
    // applied to the film that took over.
    EXPECT_EQ(page->Controls().PicFaceV->size(), pane);
    EXPECT_TRUE(Near(Shown(page->Controls().PicFaceV), kCover));
    page->CommShowAll();
    EXPECT_EQ(Model().Count(), 3);
    EXPECT_EQ(CurrentRecNo(), 1);
    EXPECT_EQ(page->Controls().PicFaceV->size(), pane);
    EXPECT_TRUE(Near(Shown(page->Controls().PicFaceV), kCover));
}

TEST_F(FilmsPageTest, AHiddenBarStartsAgainAtZero)
{
    Start(Films(), 0);
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    cScrollBars &bars = *page->m_cScroll;
    ASSERT_TRUE(bars.Visible(cScrollBars::efsVertical));
    bars.SetValue(cScrollBars::efsVertical, 30);
    bars.SetValue(cScrollBars::efsHorizontal, 40);
    // The cover moves against the thumbs: horizontal 40 and vertical 30 put it at x -40, y -30.
    ASSERT_EQ(page->Controls().PicFaceV->pos(), QPoint(-40, -30));
    ClickRow(1); // a small cover hides both bars
    EXPECT_EQ(bars.Value(cScrollBars::efsVertical), 0);
    EXPECT_EQ(bars.Value(cScrollBars::efsHorizontal), 0);
    ClickRow(0); // the large one again: thumbs and cover agree
    ASSERT_TRUE(bars.Visible(cScrollBars::efsVertical));
    EXPECT_EQ(page->Controls().PicFaceV->pos(), QPoint(-bars.Value(cScrollBars::efsHorizontal),
                                                       -bars.Value(cScrollBars::efsVertical)));
    EXPECT_EQ(page->Controls().PicFaceV->pos(), QPoint(0, 0));
}

TEST_F(FilmsPageTest, AFilterThatKeptNoFilmShowsNoCoverAndOffersNoCoverMenu)
{
    Start(Films(), 0);
    page->DelFilterItems(Genre("вестерн"));
    ASSERT_EQ(Model().Count(), 0);
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().picScrollBoxV->isVisible());
    EXPECT_FALSE(Near(Shown(page->Controls().PicFaceV), kCover));
    EXPECT_FALSE(page->Controls().Image0->HasPicture());
    bool menu = false;
    // Queued before the right click, since an open menu may hold that click in its own event loop.
    // The lambda notes the menu and closes it.
    QTimer::singleShot(0, [&] {
        menu = page->Controls().popFaceHid->isVisible();
        page->Controls().popFaceHid->close();
    });
    QTest::mouseClick(page->Controls().PicFaceV, Qt::RightButton);
    // With no menu the timer may not have fired yet. It has to fire here, while the captured
    // `menu` still exists.
    QApplication::processEvents();
    EXPECT_FALSE(menu);
}

TEST_F(FilmsPageTest, EnterInTheFilterPressesTheFocusedButtonElseApplies)
{
    Start(Films(), 0);
    // Starts as true, so the test also fails if the lambda gives up early or never runs.
    bool open = true;
    QTimer::singleShot(0, [&] {
        FrmFilter *filter = page->Filter();
        ASSERT_TRUE(filter);
        filter->Box(0)->setEditText(QStringLiteral("драма"));
        filter->Box(0)->setFocus();
        QTest::keyClick(filter->Box(0)->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Titles(), QStringList({"T0"}));
        EXPECT_TRUE(filter->isVisible());
        filter->CommClearFilter->setFocus();
        QTest::keyClick(filter->CommClearFilter, Qt::Key_Return);
        // Return on the focused button clears the boxes instead of applying the filter again.
        EXPECT_EQ(filter->Box(0)->currentText(), QString());
        filter->ComXFilter->setFocus();
        QTest::keyClick(filter->ComXFilter, Qt::Key_Return);
        QApplication::processEvents();
        open = page->Filter() && page->Filter()->isVisible();
        // If Return did not close the window, it is closed here, or the click that opened it would
        // never come back.
        if (open)
            filter->ComXFilter_Click();
    });
    QTest::mouseClick(page->Controls().ComFilter, Qt::LeftButton);
    EXPECT_FALSE(open);
    EXPECT_EQ(Titles(), QStringList({"T0"})); // closing keeps the filtered list
}

} // namespace
