#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FilmRowBuilder.h"
#include "browser/FilmSort.h"
#include "storage/CatalogFiles.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>

namespace
{

// Titles that sort apart from record order, with ties, and years.
std::vector<TestFilm> ManyFilms()
{
    std::vector<TestFilm> films;
    for (int i = 0; i < 60; ++i)
        films.push_back({{{0, QStringLiteral("F%1").arg((i * 37) % 60, 2, 10, QLatin1Char('0'))},
                          {3, QString::number(1950 + i % 7)}},
                         {}});
    return films;
}

class FilmsNoticeTest : public FilmsPageTest
{
protected:
    // Record numbers, keys and texts of each row as the list shows them.
    static QStringList Shown(const std::vector<FilmRow> &rows)
    {
        QStringList out;
        for (const FilmRow &row : rows)
            out << QStringLiteral("%1/%2/%3").arg(row.Cell(18)).arg(row.key).arg(row.text);
        return out;
    }
    // What the list would show if it were read anew and sorted as it is.
    QStringList Rebuilt()
    {
        std::vector<FilmRow> rows = FilmRowBuilder::ReadRows(
            State().m_dbCatalog.get(), *State().m_rsCatalog, State().g_lLVFontColor);
        std::vector<FilmRow> sorted;
        for (int i : FilmSort::SortOrder(rows, State().g_iSortColumn, page->SortDescending(),
                                         FilmSort::Context::System()))
            sorted.push_back(rows[size_t(i)]);
        return Shown(sorted);
    }
    RecordCursor &Rs() { return *State().m_rsCatalog; }
    QString CurrentTitle() { return Model().Row(Model().Current()).Cell(1); }
    int Scroll() { return page->Controls().ListView->verticalScrollBar()->value(); }
};

struct Spies
{
    explicit Spies(FilmListModel &model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset),
          layout(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    void Clear()
    {
        for (QSignalSpy *spy : {&inserted, &removed, &changed, &reset, &layout})
            spy->clear();
    }
    QSignalSpy inserted, removed, changed, reset, layout;
};

} // namespace

// A Save of a new film, of a changed film and a delete each touch one row of
// a sorted list: the rows equal a list read anew, the selected film and the
// scroll position stay.
TEST_F(FilmsNoticeTest, SavesAndDeletesChangeOneRowOfTheSortedList)
{
    Start(ManyFilms());
    QAbstractItemModelTester tester(&Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ClickColumnHeader(page->Controls(), 1); // by title, ascending
    ASSERT_EQ(Shown(Model().Rows()), Rebuilt());
    ClickRow(30);
    const QString selected = CurrentTitle();
    page->Controls().ListView->verticalScrollBar()->setValue(
        page->Controls().ListView->verticalScrollBar()->maximum() / 2);
    const int scroll = Scroll();
    ASSERT_GT(scroll, 0);
    State().g_lLastItem = Model().Row(Model().Current()).recNo; // as the editor leaves it
    Spies spies(Model());

    // A new film, placed among the others by its title.
    AddTitledFilms(Rs(), {QStringLiteral("F30a")});
    Rs().MoveLast();
    form->Notice().FilmAdded(Rs().Key());
    EXPECT_EQ(Shown(Model().Rows()), Rebuilt());
    EXPECT_EQ(spies.inserted.count(), 1);
    EXPECT_EQ(spies.changed.count() + spies.removed.count(), 0);
    EXPECT_EQ(CurrentTitle(), selected);
    EXPECT_EQ(Scroll(), scroll);

    // A changed title moves its row; the film's record number stays.
    spies.Clear();
    Rs().MoveFirst();
    Rs().Move(10);
    const int64_t changedKey = Rs().Key();
    ASSERT_TRUE(Rs().Edit());
    ASSERT_TRUE(Rs().SetField(0, QStringLiteral("A changed")));
    ASSERT_TRUE(Rs().Update());
    form->Notice().FilmChanged(changedKey);
    EXPECT_EQ(Shown(Model().Rows()), Rebuilt());
    EXPECT_EQ(spies.changed.count(), 1);
    EXPECT_EQ(spies.inserted.count() + spies.removed.count(), 0);
    EXPECT_EQ(CurrentTitle(), selected);
    EXPECT_EQ(Scroll(), scroll);

    // A deleted film: the later record numbers close up (one change of the NN column).
    spies.Clear();
    Rs().MoveFirst();
    Rs().Move(3);
    const int64_t removedKey = Rs().Key();
    ASSERT_TRUE(Rs().Delete());
    Rs().MoveNext();
    form->Notice().FilmRemoved(removedKey);
    EXPECT_EQ(Shown(Model().Rows()), Rebuilt());
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.inserted.count(), 0);
    ASSERT_EQ(spies.changed.count(), 1);
    EXPECT_EQ(spies.changed[0][0].toModelIndex().column(), FilmListModel::kColumns - 1);
    EXPECT_EQ(CurrentTitle(), selected);
    EXPECT_EQ(Scroll(), scroll);

    EXPECT_EQ(spies.reset.count() + spies.layout.count(), 0);
    EXPECT_TRUE(State().g_bListDirty);
    // Shown again, the page reads nothing anew: the rows, the film and the scroll stay.
    --State().g_lLastItem; // the deleted film stood before the selected one
    spies.Clear();
    page->Build(1);
    EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.reset.count(), 0);
    EXPECT_EQ(Shown(Model().Rows()), Rebuilt());
    EXPECT_EQ(CurrentTitle(), selected);
    EXPECT_EQ(Scroll(), scroll);
    EXPECT_FALSE(State().g_bListDirty);
}

// A replaced catalogue, a new list look or a batch of more than half the
// list leave the list to be read anew when shown; a small batch does not.
TEST_F(FilmsNoticeTest, OnlyWholeListNoticesAndLargeBatchesReadTheListAnew)
{
    struct Case
    {
        const char *name;
        int batch; // films added at once; 0 for the notice below
        std::function<void(FilmNotice &)> send;
        bool rebuilt;
    };
    const Case cases[] = {
        {"small batch", 3, nullptr, false},
        {"batch of more than half", 6, nullptr, true},
        {"catalogue replaced", 0, [](FilmNotice &n) { n.CatalogReplaced(); }, true},
        {"list look", 0, [](FilmNotice &n) { n.ListLookChanged(); }, true},
    };
    for (const Case &c : cases)
    {
        Start(NamedFilms(10));
        const int32_t before = Rs().RecordCount();
        QStringList titles;
        for (int i = 0; i < c.batch; ++i)
            titles << QStringLiteral("N%1").arg(i);
        AddTitledFilms(Rs(), titles);
        Spies spies(Model());
        if (c.send)
            c.send(form->Notice());
        else
            form->Notice().FilmsAdded(Rs().KeysFrom(before));
        EXPECT_EQ(page->ListStale(), c.rebuilt) << c.name;
        EXPECT_EQ(spies.inserted.count(), c.rebuilt ? 0 : c.batch) << c.name;
        spies.Clear();
        page->Build(1);
        EXPECT_EQ(spies.removed.count() > 0, c.rebuilt) << c.name;
        EXPECT_EQ(Shown(Model().Rows()), Rebuilt()) << c.name;
        form.reset();
    }
}

// Deleting the last film leaves a blank one in its place: rows that no longer
// add up to the catalogue's films are read anew.
TEST_F(FilmsNoticeTest, RowsThatDoNotAddUpToTheCatalogueAreReadAnew)
{
    Start(NamedFilms(1));
    Rs().MoveFirst();
    const int64_t key = Rs().Key();
    ASSERT_TRUE(Rs().Delete());
    ASSERT_TRUE(ApplyBlankRecordRule(Rs()));
    form->Notice().FilmRemoved(key);
    EXPECT_TRUE(page->ListStale());
    page->Build(1);
    EXPECT_FALSE(page->ListStale());
    ASSERT_EQ(Model().Count(), 1);
    EXPECT_EQ(Shown(Model().Rows()), Rebuilt());
    EXPECT_EQ(Titles(), QStringList{QString()});
}
