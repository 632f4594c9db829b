/*
 * Checks that updating a shown film list one film at a time leaves it the same as reading, sorting
 * and filtering the whole catalogue anew. The tests fill an in-memory catalogue, show it under a
 * sort order and an optional filter, change the catalogue first and then hand the resulting row,
 * or the key and number of a removed film, to the updater. The model is then compared with a list
 * rebuilt from the catalogue, and signal spies check that the change was announced row by row and
 * not as a reset. The last test follows the selection and the current row through a chain of such
 * changes.
 */
#include "RowFixtures.h"

#include "browser/FilmListModel.h"
#include "browser/FilmListUpdate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace RowFixtures;

namespace
{

// The catalogue as record order: titles, genres (column 3) and years (column 4),
// with ties in both so that equal keys must keep record order.
struct Film
{
    QString title;
    QString genre;
    QString year;
};

FilmRow MakeFilm(int32_t recNo, int64_t key, const Film &film)
{
    // Fields are numbered from 0 and cells from 1: field 0 is read back as Cell(1), field 2 as
    // Cell(3) and field 3 as Cell(4).
    FilmRow row = Row(recNo, {{0, film.title}, {2, film.genre}, {3, film.year}});
    row.key = key;
    return row;
}

class FilmListUpdateTest : public testing::Test
{
protected:
    // Declared before the tester and the updater because both are built on it: members are
    // constructed in declaration order and destroyed in reverse.
    FilmListModel model;
    // Follows the model through the whole test and aborts the run as soon as its signals or data
    // break the item model rules.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    FilmSort::Context context = FilmSort::Context::Of(QLocale::c());
    FilmListUpdate update{model, context};
    // A film's index here equals its recNo, and the helpers below keep it so.
    std::vector<FilmRow> catalog; // record order
    // Open does not set this back, so keys do not repeat within a test: six films take 100 to 105,
    // an added film takes 106 and the next Open starts at 107.
    int64_t nextKey = 100;

    void Open(const std::vector<Film> &films)
    {
        catalog.clear();
        for (const Film &film : films)
            catalog.push_back(MakeFilm(int32_t(catalog.size()), nextKey++, film));
    }
    // What reading the list anew, sorting it and filtering it gives.
    std::vector<FilmRow> Rebuilt(const FilmListUpdate::Order &order,
                                 const std::optional<FilmFilter::BoxTexts> &filter) const
    {
        std::vector<FilmRow> rows;
        // SortOrder gives indexes into the catalogue. Filtering afterwards is enough, since
        // dropping rows does not change the order of those that stay.
        for (int i : FilmSort::SortOrder(catalog, order.column, order.descending, context))
            if (!filter || FilmFilter::RowPasses(catalog[size_t(i)], *filter))
                rows.push_back(catalog[size_t(i)]);
        return rows;
    }
    void Show(const FilmListUpdate::Order &order, const std::optional<FilmFilter::BoxTexts> &filter)
    {
        model.Rebuild(Rebuilt(order, filter));
        // The updater must judge later rows by the same filter the list was built with. The sort
        // order is not handed over here but goes with each Insert and Change.
        update.SetFilter(filter);
    }
    // Record numbers, keys and cells as the list shows them.
    static QStringList Shown(const std::vector<FilmRow> &rows)
    {
        QStringList out;
        for (const FilmRow &row : rows)
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(row.Cell(18))
                       .arg(row.key)
                       .arg(row.Cell(1), row.Cell(3), row.Cell(4));
        return out;
    }
    // The catalogue side of each change, as the engine and a list read anew see it.
    FilmRow AddToCatalog(const Film &film)
    {
        // The size before the push is the new record number, 6 after the six films of kFilms.
        catalog.push_back(MakeFilm(int32_t(catalog.size()), nextKey++, film));
        return catalog.back();
    }
    FilmRow ChangeInCatalog(int recNo, const Film &film)
    {
        FilmRow &row = catalog[size_t(recNo)];
        // The old key is read before the row is overwritten, so the film stays the same film while
        // its cells are built anew.
        row = MakeFilm(recNo, row.key, film);
        return row;
    }
    std::pair<int64_t, int32_t> RemoveFromCatalog(int recNo)
    {
        const int64_t key = catalog[size_t(recNo)].key;
        catalog.erase(catalog.begin() + recNo);
        // Closes the gap: with record 2 of six removed, 3, 4 and 5 become 2, 3 and 4. The number
        // returned is the one from before the removal.
        for (size_t i = 0; i < catalog.size(); ++i)
            catalog[i].recNo = int32_t(i);
        return {key, recNo};
    }
};

const std::vector<Film> kFilms = {
    {"Brazil", "drama", "1985"}, {"alien", "horror", "1979"}, {"Casablanca", "drama", "1942"},
    {"Delta", "", "1979"},       {"echo", "horror", ""},      {"Fargo", "drama", "1996"},
};

struct Case
{
    const char *name;
    FilmListUpdate::Order order;
    std::optional<FilmFilter::BoxTexts> filter;
};

std::vector<Case> Cases()
{
    FilmFilter::BoxTexts drama{};
    drama[2] = QStringLiteral("dram"); // the genre box
    // Column 0 means record order. Ties keep record order in descending sorts too: by year
    // descending kFilms reads Fargo, Brazil, alien, Delta, Casablanca, echo, with the two 1979
    // films as 1 then 3 and the empty year last.
    return {
        {"record order", {0, false}, std::nullopt},
        {"title ascending", {1, false}, std::nullopt},
        {"title descending", {1, true}, std::nullopt},
        {"genre ascending (ties)", {3, false}, std::nullopt},
        {"year descending (ties, empty)", {4, true}, std::nullopt},
        {"NN descending", {18, true}, std::nullopt},
        {"genre filtered, by year", {4, false}, drama},
        {"genre filtered, record order", {0, false}, drama},
    };
}

// Counts what the model announced.
struct Announced
{
    // Spies count from their construction, so this has to be made after Show, to keep the filling
    // of the list out of the counts, and before the update being tested.
    explicit Announced(FilmListModel &model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset),
          layout(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy inserted, removed, changed, reset, layout;
    // dataChanged announcements that touch more than the NN column.
    int RowChanges() const
    {
        int n = 0;
        // The first argument is the top left index. A range that starts in the last column cannot
        // reach another one, so it is a mere renumbering and is left out.
        for (const QList<QVariant> &args : changed)
            if (args[0].toModelIndex().column() != FilmListModel::kColumns - 1)
                ++n;
        return n;
    }
};

} // namespace

TEST_F(FilmListUpdateTest, NewFilmGoesWhereTheSortPutsItOrStaysHidden)
{
    const std::vector<Film> added = {
        {"Cabaret", "drama", "1979"}, // ties in year and genre: after the older films
        {"aardvark", "horror", "2001"},
        {"zulu", "", ""},
    };
    for (const Case &c : Cases())
        for (const Film &film : added)
        {
            Open(kFilms);
            Show(c.order, c.filter);
            const FilmRow row = AddToCatalog(film);
            Announced seen(model);
            update.Insert(row, c.order);
            const std::vector<FilmRow> expected = Rebuilt(c.order, c.filter);
            EXPECT_EQ(Shown(model.Rows()), Shown(expected))
                << c.name << " " << film.title.toStdString();
            // A film the filter hides must cause no insertion: of the three added, Cabaret alone
            // is a drama.
            const bool shown = !c.filter || FilmFilter::RowPasses(row, *c.filter);
            EXPECT_EQ(seen.inserted.count(), shown ? 1 : 0) << c.name;
            EXPECT_EQ(seen.removed.count() + seen.reset.count() + seen.layout.count(), 0) << c.name;
            // The new film has the highest record number, so no row already shown has anything to
            // announce.
            EXPECT_EQ(seen.RowChanges(), 0) << c.name;
        }
}

TEST_F(FilmListUpdateTest, ChangedFilmIsOneRowChangeInItsNewPlace)
{
    struct Change
    {
        int recNo;
        Film film;
    };
    const std::vector<Change> changes = {
        {0, {"Brazil", "drama", "1985"}},   // nothing moves
        {0, {"zz top", "drama", "1900"}},   // moves to the end by title, to the front by year
        {4, {"echo", "drama", "1979"}},     // now passes the drama filter
        {2, {"Casablanca", "war", "1942"}}, // now fails it
    };
    for (const Case &c : Cases())
        for (const Change &change : changes)
        {
            Open(kFilms);
            Show(c.order, c.filter);
            // Has to be worked out before ChangeInCatalog overwrites the record, as the old cells
            // are gone afterwards.
            const bool wasShown =
                !c.filter || FilmFilter::RowPasses(catalog[size_t(change.recNo)], *c.filter);
            const FilmRow row = ChangeInCatalog(change.recNo, change.film);
            const bool shown = !c.filter || FilmFilter::RowPasses(row, *c.filter);
            Announced seen(model);
            update.Change(row, c.order);
            EXPECT_EQ(Shown(model.Rows()), Shown(Rebuilt(c.order, c.filter)))
                << c.name << " " << change.film.title.toStdString();
            EXPECT_EQ(seen.reset.count() + seen.layout.count(), 0) << c.name;
            // A film shown before and after counts as one row change even if it moves, so a move
            // made of a removal and an insertion would fail here. Crossing the filter gives one
            // insertion or one removal instead.
            EXPECT_EQ(seen.RowChanges(), wasShown && shown ? 1 : 0) << c.name;
            EXPECT_EQ(seen.inserted.count(), !wasShown && shown ? 1 : 0) << c.name;
            EXPECT_EQ(seen.removed.count(), wasShown && !shown ? 1 : 0) << c.name;
        }
}

TEST_F(FilmListUpdateTest, RemovedFilmIsOneRemovalAndLaterNumbersCloseUp)
{
    // The first, a middle and the last record. All three are dramas, so the filtered cases show
    // them as well.
    for (const Case &c : Cases())
        for (int recNo : {0, 2, 5})
        {
            Open(kFilms);
            Show(c.order, c.filter);
            const bool wasShown =
                !c.filter || FilmFilter::RowPasses(catalog[size_t(recNo)], *c.filter);
            const auto [key, number] = RemoveFromCatalog(recNo);
            Announced seen(model);
            update.Remove(key, number);
            EXPECT_EQ(Shown(model.Rows()), Shown(Rebuilt(c.order, c.filter)))
                << c.name << " " << recNo;
            EXPECT_EQ(seen.removed.count(), wasShown ? 1 : 0) << c.name;
            EXPECT_EQ(seen.inserted.count() + seen.reset.count() + seen.layout.count(), 0)
                << c.name;
            // Later films may announce their new record numbers, which RowChanges does not count,
            // but nothing else about them.
            EXPECT_EQ(seen.RowChanges(), 0) << c.name;
        }
}

// The selection and the current mark stay on their films while rows come, move and go.
TEST_F(FilmListUpdateTest, SelectionAndCurrentFollowTheirFilms)
{
    const FilmListUpdate::Order byTitle{1, false};
    Open(kFilms);
    Show(byTitle, std::nullopt);
    const auto indexOf = [&](const char *title) {
        for (int i = 0; i < model.Count(); ++i)
            if (model.Row(i).Cell(1) == QLatin1String(title))
                return i;
        return -1;
    };
    model.SetCurrent(indexOf("Delta"));
    model.SetSelected(indexOf("Delta"), true);
    model.SetSelected(indexOf("Fargo"), true);
    const auto check = [&](const char *step) {
        // Leaves just this lambda on failure, and keeps a current row of -1 from being used as an
        // index below.
        ASSERT_GE(model.Current(), 0) << step;
        EXPECT_EQ(model.Row(model.Current()).Cell(1), "Delta") << step;
        QStringList selected;
        for (const FilmRow &row : model.Rows())
            if (row.selected)
                selected << row.Cell(1);
        EXPECT_EQ(selected, (QStringList{"Delta", "Fargo"})) << step;
    };
    update.Insert(AddToCatalog({"Able", "", ""}), byTitle);
    check("insert before");
    update.Change(ChangeInCatalog(5, {"Fargo", "drama", "1996"}), byTitle);
    // Genre and year change but the title does not, so in title order Delta keeps its row.
    update.Change(ChangeInCatalog(3, {"Delta", "x", "1"}), byTitle);
    check("change in place");
    update.Change(ChangeInCatalog(0, {"Zeta", "", ""}), byTitle); // Brazil moves past Delta
    check("move across");
    // Before this the list reads Able, alien, Casablanca, Delta, echo, Fargo, Zeta, so the removal
    // moves Delta from row 3 to row 2.
    const auto [key, number] = RemoveFromCatalog(1); // alien, before Delta
    update.Remove(key, number);
    check("remove before");
    EXPECT_EQ(Shown(model.Rows()), Shown(Rebuilt(byTitle, std::nullopt)));
}
