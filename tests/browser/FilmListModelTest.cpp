#include "RowFixtures.h"

#include "browser/FilmListModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace RowFixtures;

namespace
{

class FilmListModelTest : public testing::Test
{
protected:
    FilmListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    static std::vector<FilmRow> Films(int n)
    {
        std::vector<FilmRow> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back(Row(i, {{0, QStringLiteral("T%1").arg(i)}, {16, i % 2 ? "x" : ""}}));
        return rows;
    }
    QStringList Labels() const
    {
        QStringList labels;
        for (int r = 0; r < model.rowCount(); ++r)
            labels << model.index(r, 0).data().toString();
        return labels;
    }
};

TEST_F(FilmListModelTest, RebuildIsOneRemovalAndOneInsertion)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.Rebuild(Films(5));
    model.Rebuild(Films(3));
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 18);
    EXPECT_EQ(model.index(2, 17).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.Current(), -1);
    EXPECT_EQ(model.SelectedCount(), 0);
}

TEST_F(FilmListModelTest, RowsCarryTheirColourAndIcon)
{
    model.SetListColour(0x000000);
    model.Rebuild(Films(2));
    EXPECT_EQ(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x40, 0));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    model.SetMarkIcon(QIcon(pixmap));
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isValid());
    model.SetSmallIcon(1, 1);
    EXPECT_TRUE(model.index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(1, 1).data(Qt::DecorationRole).isValid());
}

TEST_F(FilmListModelTest, OrderMovesSelectionCurrentAndPersistentIndexes)
{
    model.Rebuild(Films(4));
    model.SetCurrent(1);
    model.SetSelected(1, true);
    model.SetSelected(3, true);
    const QPersistentModelIndex kept(model.index(3, 2));
    model.ApplyOrder({3, 2, 1, 0});
    EXPECT_EQ(Labels(), QStringList({"T3", "T2", "T1", "T0"}));
    EXPECT_EQ(model.Current(), 2);
    EXPECT_TRUE(model.IsSelected(0));
    EXPECT_TRUE(model.IsSelected(2));
    EXPECT_FALSE(model.IsSelected(1));
    EXPECT_EQ(kept.row(), 0);
    EXPECT_EQ(kept.column(), 2);
}

TEST_F(FilmListModelTest, KeepingRowsPassesTheCurrentMarkOn)
{
    struct Case
    {
        int current;
        std::vector<bool> keep;
        QStringList labels;
        int newCurrent;
    };
    const Case cases[] = {
        {1, {true, false, true, true}, {"T0", "T2", "T3"}, 1},
        {3, {true, true, false, false}, {"T0", "T1"}, 1},
        {2, {true, true, true, true}, {"T0", "T1", "T2", "T3"}, 2},
        {0, {false, false, false, false}, {}, -1},
        {-1, {false, true, false, true}, {"T1", "T3"}, -1},
    };
    for (const Case &c : cases)
    {
        model.Rebuild(Films(4));
        model.SetCurrent(c.current);
        model.KeepRows(c.keep);
        EXPECT_EQ(Labels(), c.labels);
        EXPECT_EQ(model.Current(), c.newCurrent);
    }
}

TEST_F(FilmListModelTest, SelectionChangesByProgramAreAnnounced)
{
    model.Rebuild(Films(3));
    QSignalSpy reset(&model, &FilmListModel::SelectionReset);
    model.SelectAll();
    EXPECT_EQ(model.SelectedCount(), 3);
    model.SelectOnly(2);
    EXPECT_EQ(model.SelectedCount(), 1);
    EXPECT_TRUE(model.IsSelected(2));
    EXPECT_EQ(reset.count(), 2);
    model.SetSelectedQuietly(0, 1, true);
    EXPECT_EQ(model.SelectedCount(), 3);
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(FilmListModelTest, HeadersAreKeptByColumn)
{
    model.SetHeader(1, QStringLiteral("Название"));
    model.SetHeader(18, QStringLiteral("NN"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
    EXPECT_EQ(model.Header(18), QStringLiteral("NN"));
    EXPECT_EQ(model.Header(19), QString());
}

} // namespace

// Keys and record numbers beyond every row's are answered without a look:
// each way a row gets a greater one must still find or shift it.
TEST_F(FilmListModelTest, RowsAreFoundByKeyAndShiftedByNumberPastTheGreatestSoFar)
{
    const auto row = [](int64_t key, int32_t recNo) {
        FilmRow r = Row(recNo, {{0, QStringLiteral("K%1").arg(key)}});
        r.key = key;
        return r;
    };
    std::vector<FilmRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(row(10 * (i + 1), i));
    model.Rebuild(std::move(rows));
    EXPECT_EQ(model.IndexOfKey(30), 2);
    EXPECT_EQ(model.IndexOfKey(31), -1);

    model.InsertRow(1, row(40, 3));
    EXPECT_EQ(model.IndexOfKey(40), 1);
    model.ChangeRow(0, row(50, 0), 0);
    EXPECT_EQ(model.IndexOfKey(50), 0);
    EXPECT_EQ(model.IndexOfKey(10), -1);

    // A shift raises the greatest number: the next shift still reaches it.
    model.ShiftRecNos(3, 1);
    model.ShiftRecNos(4, 1);
    EXPECT_EQ(model.Row(model.IndexOfKey(40)).recNo, 5);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.ShiftRecNos(6, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.Row(model.IndexOfKey(40)).recNo, 5);

    model.RemoveRow(model.IndexOfKey(40));
    EXPECT_EQ(model.IndexOfKey(40), -1);
    // A list read anew answers by its own rows only.
    model.Rebuild({row(5, 0)});
    EXPECT_EQ(model.IndexOfKey(5), 0);
    EXPECT_EQ(model.IndexOfKey(30), -1);
}
