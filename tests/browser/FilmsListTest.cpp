/*
 * Checks how the Films page fills its list from a catalogue and how selecting, sorting and
 * clicking in it change the shared state. A test starts the main window on a small catalogue
 * written for it, acts through AddChildItems, the model or simulated mouse and key events, then
 * reads the result back from the model, AppState and the page's controls. Two column counts are in
 * use: Column(), Header() and ClickColumnHeader() count from 1, while Model().index(),
 * CellCentre() and the header's sections count from 0. The last test leaves the list aside and
 * reads fields directly through the page's open record cursor.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>

namespace
{

// Each record covers a different case: record 0 is well filled, record 1 has a null title and a
// value in field 16, and record 2 has field 16 present but empty. Several tests rely on these
// differences and on the order, so a changed value here can break expectations far below.
std::vector<TestFilm> ThreeFilms()
{
    std::vector<TestFilm> films(3);
    films[0].fields = {{0, "Солярис"},       {1, "A1"},         {2, "Фантастика"},
                       {3, "1972"},          {6, "Тарковский"}, {7, "Банионис, Бондарчук"},
                       {8, "02:47:00"},      {11, "25.000"},    {12, 700123},
                       {17, "Океан думает."}};
    films[1].fields = {{0, QVariant()}, {2, "Драма"}, {16, "Петров"}};
    films[2].fields = {{0, "Сталкер"}, {3, "1979"}, {16, QString()}};
    return films;
}

TEST_F(FilmsPageTest, RebuildFillsEveryRowAndReselectsTheLastFilm)
{
    Start(ThreeFilms(), 1);
    // The start reads the system's separator; a comma one shows FPS with a comma.
    SetDecimalSeparator(QStringLiteral(","));
    // Start has already filled the list, so a second fill is needed for the rows to pick up the
    // comma: the stored "25.000" then reads "25,000".
    page->AddChildItems();
    ASSERT_EQ(Model().Count(), 3);
    EXPECT_EQ(Titles(), QStringList({"Солярис", "", "Сталкер"}));
    // Here a field shows one column further on: field 2 in column 3, field 6 in column 7, field 11
    // in column 12.
    EXPECT_EQ(Column(3), QStringList({"Фантастика", "Драма", ""}));
    EXPECT_EQ(Column(7), QStringList({"Тарковский", "", ""}));
    EXPECT_EQ(Column(12).front(), QStringLiteral("25,000"));
    EXPECT_EQ(Column(13).front(), QStringLiteral("700123"));
    EXPECT_EQ(Column(18), QStringList({"0", "1", "2"}));
    EXPECT_EQ(CurrentRecNo(), 1);
    // The list index counts rows from 1, so record 1 in the unsorted list gives 2.
    EXPECT_EQ(State().g_lListIndex, 2);
    EXPECT_TRUE(page->Controls().ListView->MultiSelect());
    // Element 0 is a leading 0 and not a film; the selected record numbers start at element 1.
    EXPECT_EQ(State().g_alSelected, QVector<int32_t>({0, 1}));
    EXPECT_FALSE(State().g_bMultiSel);
    EXPECT_TRUE(form->FrameView->title().endsWith(QStringLiteral(" 3)")));
    EXPECT_FALSE(State().g_bListDirty);
    EXPECT_TRUE(page->Controls().Timer2->isActive());
    EXPECT_EQ(page->Controls().ListView->header()->sectionSize(5), 0);
    EXPECT_EQ(Model().Header(18), QStringLiteral("NN"));
}

TEST_F(FilmsPageTest, LentFilmsTakeTheRecolouredText)
{
    Start(ThreeFilms());
    const uint32_t list = State().g_lLVFontColor;
    // Only record 1 has text in field 16, so its colour is the list colour XORed with 0x004080;
    // record 2, whose field 16 is empty, keeps the plain colour.
    EXPECT_EQ(Model().index(1, 4).data(Qt::ForegroundRole).value<QColor>(),
              FilmListModel::ColourOf(list ^ 0x004080));
    EXPECT_EQ(Model().index(0, 4).data(Qt::ForegroundRole).value<QColor>(),
              FilmListModel::ColourOf(list));
    EXPECT_EQ(Model().index(2, 0).data(Qt::ForegroundRole).value<QColor>(),
              FilmListModel::ColourOf(list));
}

TEST_F(FilmsPageTest, MarkedRowsLoseTheMarkOnTheNextRebuild)
{
    Start(ThreeFilms());
    EXPECT_FALSE(Model().index(1, 0).data(Qt::DecorationRole).isValid());
    Model().SetSmallIcon(1, 1);
    EXPECT_TRUE(Model().index(1, 0).data(Qt::DecorationRole).isValid());
    // The rebuild makes the rows afresh, so a mark set only in the model does not survive it.
    page->AddChildItems();
    EXPECT_EQ(Model().Row(1).smallIcon, 0);
    EXPECT_FALSE(Model().index(1, 0).data(Qt::DecorationRole).isValid());
}

TEST_F(FilmsPageTest, ALastItemBeyondTheEndLeavesTheFirstRow)
{
    // Index 7 lies past the three films, so row 0 stays current and the selection holds record 0
    // after its leading 0.
    Start(ThreeFilms(), 7);
    EXPECT_EQ(Model().Current(), 0);
    EXPECT_EQ(State().g_alSelected, QVector<int32_t>({0, 0}));
}

TEST_F(FilmsPageTest, AfterANewFilmTheLastRowIsSelectedAndTheSortReapplied)
{
    Start(NamedFilms(5));
    ClickColumnHeader(page->Controls(), 18); // ascending, record order
    ClickColumnHeader(page->Controls(), 18); // descending
    // The flag must be set before the rebuild, which then picks the last record, 4. With the
    // descending sort applied again that record stands in row 0, hence list index 1.
    State().g_bNewPage = true;
    page->AddChildItems();
    EXPECT_EQ(Column(18), QStringList({"4", "3", "2", "1", "0"}));
    EXPECT_EQ(CurrentRecNo(), 4);
    EXPECT_EQ(Model().Current(), 0);
    EXPECT_EQ(State().g_lListIndex, 1);
    EXPECT_TRUE(Model().Header(18).endsWith(QStringLiteral(" <")));
}

TEST_F(FilmsPageTest, CtrlASelectsEveryFilmForTheExports)
{
    Start(NamedFilms(4), 2);
    ClickColumnHeader(page->Controls(), 18);
    ClickColumnHeader(page->Controls(), 18); // rows now 3, 2, 1, 0
    page->Controls().ListView->setFocus();
    QTest::keyClick(page->Controls().ListView, Qt::Key_A, Qt::ControlModifier);
    // Record numbers follow the order of the rows on screen, not of the catalogue: the leading 0,
    // then 3, 2, 1, 0.
    EXPECT_EQ(State().g_alSelected, QVector<int32_t>({0, 3, 2, 1, 0}));
    EXPECT_TRUE(State().g_bMultiSel);
    EXPECT_EQ(Model().SelectedCount(), 4);
    EXPECT_FALSE(page->Controls().Timer2->isActive());
    EXPECT_TRUE(page->Controls().Image0->Image().isNull() ||
                !page->Controls().PicTempHid->HasPicture());
    EXPECT_FALSE(page->Controls().PicTempHid->HasPicture());
    // A plain click brings single selection back.
    ClickRow(1);
    EXPECT_FALSE(State().g_bMultiSel);
    // Row 1 of the descending list holds record 2.
    EXPECT_EQ(State().g_alSelected, QVector<int32_t>({0, 2}));
}

TEST_F(FilmsPageTest, ThePressedCellShowsItsFullText)
{
    auto films = ThreeFilms();
    Start(films);
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::LeftButton, {}, CellCentre(0, 7));
    QTest::mouseRelease(page->Controls().ListView->viewport(), Qt::LeftButton, {},
                        CellCentre(0, 7));
    EXPECT_EQ(page->Controls().TextItemHid->text(), QStringLiteral("Банионис, Бондарчук"));
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QTest::mouseRelease(page->Controls().ListView->viewport(), Qt::LeftButton, {},
                        CellCentre(2, 0));
    EXPECT_EQ(page->Controls().TextItemHid->text(), QStringLiteral("Сталкер"));
    // Three rows do not reach the bottom of the viewport, so this point hits no film.
    const QPoint below(5, page->Controls().ListView->viewport()->height() - 3);
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::LeftButton, {}, below);
    // Checked before the release, since the press alone must clear the text.
    EXPECT_EQ(page->Controls().TextItemHid->text(), QString());
    QTest::mouseRelease(page->Controls().ListView->viewport(), Qt::LeftButton, {}, below);
    // While several films are selected the viewer keeps its text.
    page->Controls().TextItemHid->setText(QStringLiteral("kept"));
    Model().SelectAll();
    // SelectAll changes the model only; the key release makes the list take over that selection
    // before the next press.
    KeyUpInList(page->Controls());
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(page->Controls().TextItemHid->text(), QStringLiteral("kept"));
    EXPECT_FALSE(page->Controls().Timer2->isActive());
}

TEST_F(FilmsPageTest, GetFieldTextGivesEmptyTextOnEveryFailure)
{
    Start(ThreeFilms());
    RecordCursor *rs = State().m_rsCatalog.get();
    rs->MoveFirst();
    EXPECT_EQ(GetFieldText(rs, QStringLiteral("Annotation")), QStringLiteral("Океан думает."));
    EXPECT_EQ(GetFieldText(rs, QStringLiteral("NoSuchField")), QString());
    rs->MoveNext();
    EXPECT_EQ(GetFieldText(rs, QStringLiteral("MovieName")), QString());
    // Stepping on from the last record leaves the cursor with no current record to read.
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_EQ(GetFieldText(rs, QStringLiteral("MovieName")), QString());
    EXPECT_EQ(GetFieldText(nullptr, QStringLiteral("MovieName")), QString());
}

} // namespace
