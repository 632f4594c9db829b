/*
 * Checks sorting by header click, text search and the search-field chooser on small film sets
 * whose expected order can be read off the arrays. One sort direction is shared by the columns and
 * flips with each header click, so expected values depend on the clicks before them. Film fields
 * are numbered from 0 and list columns from 1, so field 12 is column 13, while column 18 holds the
 * record number. g_lListIndex is the current row counted from 1.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

// The sort test relies on the ties and blanks: records 1 and 4 share size 900, records 0 and 3
// share a genre, and record 2 has neither title nor size.
std::vector<TestFilm> SizedFilms()
{
    const char *titles[] = {"beta", "Alpha", "", "gamma", "ALPHA 2"};
    const QVariant sizes[] = {1000, 900, QVariant(), 50, 900};
    const char *genres[] = {"Драма", "Комедия", "Боевик", "Драма", "Ужасы"};
    std::vector<TestFilm> films;
    for (int i = 0; i < 5; ++i)
        films.push_back(
            {{{0, QString::fromUtf8(titles[i])}, {12, sizes[i]}, {2, QString::fromUtf8(genres[i])}},
             {}});
    return films;
}

// Returns the column number and arrow of each marked header, such as "13>", so a marker left
// behind on an earlier column shows up as an extra entry.
QStringList Markers(FilmListModel &model)
{
    QStringList marked;
    for (int k = 1; k <= 18; ++k)
    {
        const QString h = model.Header(k);
        if (h.endsWith(QStringLiteral(" >")) || h.endsWith(QStringLiteral(" <")))
            marked << QString::number(k) + h.right(1);
    }
    return marked;
}

TEST_F(FilmsPageTest, HeaderClicksFlipTheOneDirectionAndMoveTheMarker)
{
    Start(SizedFilms(), 3);
    const QString sizeHeader = Model().Header(13);
    ClickColumnHeader(page->Controls(), 13);
    EXPECT_EQ(Column(13), QStringList({"", "50", "900", "900", "1000"}));
    EXPECT_EQ(Column(18), QStringList({"2", "3", "1", "4", "0"}));
    EXPECT_EQ(Markers(Model()), QStringList({"13>"}));
    EXPECT_EQ(Model().Header(13), sizeHeader + QStringLiteral(" >"));
    EXPECT_EQ(CurrentRecNo(), 3);
    // Record 3 is now in the second row of the order 2, 3, 1, 4, 0, so the index is 2.
    EXPECT_EQ(State().g_lListIndex, 2);
    EXPECT_EQ(State().g_iSortColumn, 13);

    ClickColumnHeader(page->Controls(), 13);
    EXPECT_EQ(Column(13), QStringList({"1000", "900", "900", "50", ""}));
    // Not the previous order reversed: the two films of size 900 stay as 1, 4.
    EXPECT_EQ(Column(18), QStringList({"0", "1", "4", "3", "2"}));
    EXPECT_EQ(Markers(Model()), QStringList({"13<"}));

    // Another column takes the opposite direction of the last click.
    ClickColumnHeader(page->Controls(), 1);
    // Letter case is ignored: by character code "ALPHA 2" would come before "Alpha".
    EXPECT_EQ(Titles(), QStringList({"", "Alpha", "ALPHA 2", "beta", "gamma"}));
    EXPECT_EQ(Markers(Model()), QStringList({"1>"}));
    EXPECT_EQ(Model().Header(13), sizeHeader);
    ClickColumnHeader(page->Controls(), 3);
    EXPECT_EQ(Column(3), QStringList({"Ужасы", "Комедия", "Драма", "Драма", "Боевик"}));
    EXPECT_EQ(Column(18), QStringList({"4", "1", "0", "3", "2"}));
    EXPECT_EQ(Markers(Model()), QStringList({"3<"}));

    // A rebuild re-applies the column and direction and keeps the marker.
    State().g_lLastItem = 1;
    // The rebuild must not flip the direction, or the click on column 18 below would sort
    // descending. Record 1 is in the second row, which gives list index 2.
    page->AddChildItems();
    EXPECT_EQ(Column(18), QStringList({"4", "1", "0", "3", "2"}));
    EXPECT_EQ(Markers(Model()), QStringList({"3<"}));
    EXPECT_EQ(CurrentRecNo(), 1);
    EXPECT_EQ(State().g_lListIndex, 2);

    ClickColumnHeader(page->Controls(), 18);
    EXPECT_EQ(Column(18), QStringList({"0", "1", "2", "3", "4"}));
}

TEST_F(FilmsPageTest, AHeaderClickOnAnEmptyListOnlyFlipsAndMarks)
{
    Start(SizedFilms());
    // No film matches, so the click has no rows to move, and index 0 then stands for no current
    // row.
    page->DelFilterItems({QStringLiteral("nothing like this")});
    ASSERT_EQ(Model().Count(), 0);
    ClickColumnHeader(page->Controls(), 4);
    EXPECT_EQ(Markers(Model()), QStringList({"4>"}));
    EXPECT_EQ(State().g_lListIndex, 0);
}

// "spielberg" is in the directors of records 1, 3 and 5 in three spellings, "robot" in the
// annotations of 0, 3 and 5. Records 1 and 4 cover a null and an empty annotation.
std::vector<TestFilm> SearchFilms()
{
    std::vector<TestFilm> films = NamedFilms(6);
    const char *directors[] = {"Nolan", "Spielberg", "Cameron", "spielberg, Lucas",
                               "Scott", "SPIELBERG"};
    const QVariant notes[] = {"A robot story.",         QVariant(), "No match here.",
                              "Robots and more robots", "",         "The last ROBOT."};
    for (int i = 0; i < 6; ++i)
    {
        films[i].fields[6] = QString::fromUtf8(directors[i]);
        films[i].fields[17] = notes[i];
    }
    films[2].fields[0] = QStringLiteral("ТЕРМИНАТОР");
    return films;
}

void Choose(FilmsPage &page, int data)
{
    // findData gives -1 for an unknown value, and setCurrentIndex(-1) would leave nothing chosen.
    page.Controls().CombFind->setCurrentIndex(page.Controls().CombFind->findData(data));
}

TEST_F(FilmsPageTest, SearchFindsFromTheTopThenBelowWithoutWrapping)
{
    Start(SearchFilms());
    Choose(*page, 0);
    page->Controls().TextFind->setText(QStringLiteral("минат"));
    QTest::keyClick(page->Controls().TextFind, Qt::Key_Return);
    EXPECT_EQ(CurrentRecNo(), 2);
    EXPECT_EQ(State().g_lListIndex, 3);

    Choose(*page, 2);
    page->Controls().TextFind->setText(QStringLiteral("spielberg"));
    // Find starts at the top and not at the current record 2, so it reaches record 1; ComNext then
    // goes on below the current row.
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 1);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 3);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 5);
    // A match in the last row leaves the button enabled; the failed step after it is what disables
    // it.
    EXPECT_TRUE(page->Controls().ComNext->isEnabled());
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton); // the last row: "Далее" gives up
    EXPECT_EQ(CurrentRecNo(), 5);
    EXPECT_FALSE(page->Controls().ComNext->isEnabled());
    ClickRow(0);
    EXPECT_TRUE(page->Controls().ComNext->isEnabled());
    EXPECT_EQ(Model().SelectedCount(), 1);
}

TEST_F(FilmsPageTest, SearchFollowsTheListOrder)
{
    Start(SearchFilms());
    ClickColumnHeader(page->Controls(), 18);
    ClickColumnHeader(page->Controls(), 18); // record order reversed
    Choose(*page, 2);
    page->Controls().TextFind->setText(QStringLiteral("SPIEL"));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    // Rows run 5, 4, 3, 2, 1, 0, so record 5 is the first match from the top.
    EXPECT_EQ(CurrentRecNo(), 5);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 3);
}

TEST_F(FilmsPageTest, MarkingCollectsTheFoundFilms)
{
    Start(SearchFilms());
    Choose(*page, 2);
    page->Controls().TextFind->setText(QStringLiteral("spielberg"));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    // Ticked after the first find, yet record 1 is in the expected list, so the match already
    // current counts as well as the two found next.
    page->Controls().ChMarkFindHid->setChecked(true);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(State().g_alSelected, QVector<int32_t>({0, 1, 3, 5}));
    EXPECT_TRUE(State().g_bMultiSel);
    EXPECT_FALSE(page->Controls().Timer2->isActive());
    EXPECT_FALSE(page->Controls().PicTempHid->HasPicture());
}

TEST_F(FilmsPageTest, AnnotationSearchHighlightsTheMatchAndSkipsEmptyAnnotations)
{
    Start(SearchFilms());
    PickFindField(page->Controls(), 5);
    EXPECT_TRUE(page->Controls().TextVAnnot->isVisibleTo(form.get()));
    page->Controls().TextFind->setText(QStringLiteral("robot"));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 0);
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QStringLiteral("A robot story."));
    EXPECT_EQ(page->Controls().TextVAnnot->textCursor().selectedText(), QStringLiteral("robot"));
    EXPECT_EQ(page->Controls().TextVAnnot->textCursor().selectionStart(), 2);
    // The highlight stays visible when the pane loses the focus.
    const QPalette palette = page->Controls().TextVAnnot->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 3);
    // The annotation has the word twice; the first occurrence is selected, in the text's own case.
    EXPECT_EQ(page->Controls().TextVAnnot->textCursor().selectedText(), QStringLiteral("Robot"));
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(CurrentRecNo(), 5);
    EXPECT_EQ(page->Controls().TextVAnnot->textCursor().selectedText(), QStringLiteral("ROBOT"));
    EXPECT_TRUE(page->Controls().ComNext->isEnabled());
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_FALSE(page->Controls().ComNext->isEnabled());
    EXPECT_EQ(CurrentRecNo(), 5);

    page->Controls().TextFind->setText(QStringLiteral("nowhere"));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    // A failed Find goes to record 0, while the failed Next above stayed on record 5.
    EXPECT_EQ(CurrentRecNo(), 0);
    EXPECT_FALSE(page->Controls().ComNext->isEnabled());
}

TEST_F(FilmsPageTest, TheChooserCannotBeTypedInto)
{
    Start(SearchFilms());
    EXPECT_FALSE(page->Controls().CombFind->isEditable());
    // Each item's data equals its position, so Choose and a plain setCurrentIndex pick the same
    // entry for the same number.
    for (int i = 0; i < page->Controls().CombFind->count(); ++i)
        EXPECT_EQ(page->Controls().CombFind->itemData(i).toInt(), i);
}

} // namespace
