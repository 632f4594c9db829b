/*
 * Checks the model behind the film list: its rows, order, current row, selection, headers, file
 * states and lookups by key. The tests change the model through its own methods, then read it back
 * through the Qt model interface or its accessors and count the signals sent. The fixture keeps a
 * QAbstractItemModelTester attached, so a change that breaks Qt's model rules stops the run even
 * where no expectation looks at it. Later tests use keys that differ from row positions, to show
 * that lookups still hold after rows move, change or go.
 */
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
    // Declared after the model because it is built from its address and must be destroyed before
    // it. In Fatal mode a broken model rule aborts the program instead of failing one expectation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    static std::vector<FilmRow> Films(int n)
    {
        std::vector<FilmRow> rows;
        // Odd rows get "x" in cell 16 and even rows an empty text; the colour test relies on that
        // difference.
        for (int i = 0; i < n; ++i)
            rows.push_back(Row(i, {{0, QStringLiteral("T%1").arg(i)}, {16, i % 2 ? "x" : ""}}));
        return rows;
    }
    // Defined further down, after ShuffledKeys and Spans, which its body calls.
    void FileStatesOf(int step);
    QStringList Labels() const
    {
        QStringList labels;
        for (int r = 0; r < model.rowCount(); ++r)
            labels << model.index(r, 0).data().toString();
        return labels;
    }
};

// Filling an empty model sends an insertion alone; the second call removes the five old rows and
// inserts three. That makes two insertions but one removal. No row is current or selected
// afterwards.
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
    // Films fills only cells 0 and 16, so the last column's "2" comes from the row itself.
    EXPECT_EQ(model.index(2, 17).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.Current(), -1);
    EXPECT_EQ(model.SelectedCount(), 0);
}

// Row 0 takes the list colour, while row 1, with its "x" in cell 16, has a brown of its own.
TEST_F(FilmListModelTest, RowsCarryTheirColourAndIcon)
{
    model.SetListColour(0x000000);
    model.Rebuild(Films(2));
    EXPECT_EQ(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x40, 0));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    model.SetMarkIcon(QIcon(pixmap));
    // Setting the mark icon alone shows nothing. A row shows it once SetSmallIcon has marked that
    // row, and then in column 0 only.
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isValid());
    model.SetSmallIcon(1, 1);
    EXPECT_TRUE(model.index(1, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(1, 1).data(Qt::DecorationRole).isValid());
}

// The reversal sends row r to 3 - r: the current row goes from 1 to 2, the selected rows 1 and 3
// to 2 and 0, and the persistent index from row 3 to row 0 with its column unchanged.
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

// When the current row is dropped, the mark goes to the next kept row, or to the last kept one if
// none follows. Dropping row 1 makes T2 current, now at row 1; dropping rows 2 and 3 with row 3
// current makes T1 current. With no rows left, or no current row before, the result is -1.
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

// SelectAll and SelectOnly each send SelectionReset once. SetSelectedQuietly takes a first and a
// last row, both included, and sends nothing: rows 0 and 1 join row 2, giving three selected.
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

// SetHeader and Header count columns from 1, while Qt's sections count from 0, so header 1 is
// section 0. Column 19 is past the last of 18 and gives an empty text.
TEST_F(FilmListModelTest, HeadersAreKeptByColumn)
{
    model.SetHeader(1, QStringLiteral("Название"));
    model.SetHeader(18, QStringLiteral("NN"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
    EXPECT_EQ(model.Header(18), QStringLiteral("NN"));
    EXPECT_EQ(model.Header(19), QString());
}

} // namespace

namespace
{

// Rows whose keys are not in row order: key 1000 - step * i for row i.
std::vector<FilmRow> ShuffledKeys(int n, int step)
{
    std::vector<FilmRow> rows;
    for (int i = 0; i < n; ++i)
    {
        rows.push_back(Row(i, {{0, QStringLiteral("T%1").arg(i)}}));
        // Replaces the key with one that falls as the row number rises. For 200 rows, step 7 runs
        // from 1000 down to -393, and step 2 from 1000 down to 602.
        rows.back().key = 1000 - step * i;
    }
    return rows;
}

// The rows each dataChanged covered, as "first-last".
QStringList Spans(const QSignalSpy &spy)
{
    QStringList spans;
    for (const QList<QVariant> &call : spy)
        spans << QStringLiteral("%1-%2")
                     .arg(call[0].value<QModelIndex>().row())
                     .arg(call[1].value<QModelIndex>().row());
    return spans;
}

TEST_F(FilmListModelTest, FileStatesReachTheirRowsAndOnlyChangedRunsAreSignalled)
{
    // Sparse keys (the index sorts them) and dense ones (a table by key).
    for (const int step : {7, 2})
    {
        SCOPED_TRACE(step);
        FileStatesOf(step);
    }
}

void FilmListModelTest::FileStatesOf(int step)
{
    model.Rebuild(ShuffledKeys(200, step));
    // A few answers (scanned) and a large batch (through the key index).
    for (const int batch : {3, 150})
    {
        SCOPED_TRACE(batch);
        QHash<int64_t, uint8_t> states;
        // i * 199 % 200 visits rows 0, 199, 198 and so on without repeats, so the answers do not
        // arrive in row order. States cycle through 1, 2 and 3.
        for (int i = 0; i < batch; ++i)
            states.insert(1000 - step * (i * 199 % 200), uint8_t(1 + i % 3));
        // For both steps 999 falls between two keys and 1001 above the greatest. Key 5 falls in a
        // gap for step 7 and below the least key for step 2.
        states.insert(5, 2); // no such films
        states.insert(999, 2);
        states.insert(1001, 2);
        model.SetFileStates(states);
        // A row not named in the batch is compared with its own state, so the check bears on the
        // rows that were named.
        for (int i = 0; i < model.Count(); ++i)
            EXPECT_EQ(model.Row(i).fileState,
                      states.value(model.Row(i).key, model.Row(i).fileState))
                << i;
    }

    // Rows 10, 11 and 13 change; row 12 keeps its state and is not redrawn.
    QHash<int64_t, uint8_t> next;
    for (const int row : {10, 11, 12, 13})
        next.insert(model.Row(row).key, model.Row(row).fileState);
    // The remainder by 3 plus 1 never equals the state it started from: 0 gives 1, 1 gives 2 and 3
    // gives 1. These three rows are therefore sure to change.
    for (const int row : {10, 11, 13})
        next[model.Row(row).key] = uint8_t(model.Row(row).fileState % 3 + 1);
    for (int i = 100; i < 170; ++i) // enough to go through the key index
        next.insert(model.Row(i).key, model.Row(i).fileState);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetFileStates(next);
    EXPECT_EQ(Spans(changed), QStringList({QStringLiteral("10-11"), QStringLiteral("13-13")}));

    // After the rows move the index follows them.
    std::vector<int> reversed(200);
    for (int i = 0; i < 200; ++i)
        reversed[size_t(i)] = 199 - i;
    model.ApplyOrder(reversed);
    QHash<int64_t, uint8_t> late;
    // These keys belonged to rows 0 to 99 and now sit in rows 199 to 100. Positions remembered
    // from before the reversal would mark the wrong rows.
    for (int i = 0; i < 100; ++i)
        late.insert(1000 - step * i, 3);
    model.SetFileStates(late);
    for (int i = 0; i < model.Count(); ++i)
    {
        if (late.contains(model.Row(i).key))
        {
            EXPECT_EQ(model.Row(i).fileState, 3) << i;
        }
    }
    EXPECT_EQ(model.IndexOfKey(1000), 199);
    EXPECT_EQ(model.IndexOfKey(1000 - step * 199), 0);
    EXPECT_EQ(model.IndexOfKey(5), -1);
    EXPECT_EQ(model.IndexOfKey(999), -1);
    EXPECT_EQ(model.IndexOfKey(1001), -1);
    // Removing the top row moves the others up by one, so key 1000 must now be found at 198.
    model.RemoveRow(0);
    EXPECT_EQ(model.IndexOfKey(1000), 198);
}

} // namespace

// Keys and record numbers beyond every row's are answered without a look:
// each way a row gets a greater one must still find or shift it.
TEST_F(FilmListModelTest, RowsAreFoundByKeyAndShiftedByNumberPastTheGreatestSoFar)
{
    // Sets key and record number separately, since the two greatest values are tested
    // independently.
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
    // Key 50 replaces key 10 in place, so the new greatest key must be found and the old one must
    // not.
    model.ChangeRow(0, row(50, 0), 0);
    EXPECT_EQ(model.IndexOfKey(50), 0);
    EXPECT_EQ(model.IndexOfKey(10), -1);

    // A shift raises the greatest number: the next shift still reaches it.
    model.ShiftRecNos(3, 1);
    // Numbers from the first argument upwards are shifted. Key 40's record went from 3 to 4 in the
    // call before and becomes 5 here; if the greatest were still held as 3, this call would skip
    // it.
    model.ShiftRecNos(4, 1);
    EXPECT_EQ(model.Row(model.IndexOfKey(40)).recNo, 5);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // No record number reaches 6, so nothing moves and no dataChanged is sent.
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
