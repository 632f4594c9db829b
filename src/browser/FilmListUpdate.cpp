/*
 * Carries one film's addition, change or deletion into the list model without sorting again. The
 * row is tested against the filter, its place is found by binary search with FilmSort's
 * comparison, and the model is told to insert, move or remove it. The search needs a list that
 * already stands in the given order.
 */
#include "browser/FilmListUpdate.h"

#include "browser/FilmListModel.h"

FilmListUpdate::FilmListUpdate(FilmListModel &model, FilmSort::Context context)
    : m_model(model), m_context(std::move(context))
{
}

bool FilmListUpdate::Shown(const FilmRow &row) const
{
    return !m_filter || FilmFilter::RowPasses(row, *m_filter);
}

int FilmListUpdate::PlaceOf(const FilmRow &row, const Order &order, int skip) const
{
    // The row at `skip` is stepped over: with skip 2, position 2 reads row 3.
    const int count = m_model.Count() - (skip >= 0 ? 1 : 0);
    auto at = [&](int j) -> const FilmRow & {
        return m_model.Row(skip >= 0 && j >= skip ? j + 1 : j);
    };
    const bool byRecord = order.column < 1 || order.column > FilmRow::kColumns;
    std::optional<FilmSort::RowCompare> compare;
    if (!byRecord)
        compare.emplace(order.column, m_context);
    // True when `other` stands before `row`; the list is ordered by this.
    auto before = [&](const FilmRow &other) {
        if (!byRecord)
        {
            const int c = (*compare)(other, row);
            if (c != 0)
                return order.descending ? c > 0 : c < 0;
        }
        // Equal keys stand by rising record number even when descending, which also makes the
        // place unique.
        return other.recNo < row.recNo;
    };
    int low = 0;
    int high = count;
    while (low < high)
    {
        const int mid = low + (high - low) / 2;
        if (before(at(mid)))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void FilmListUpdate::Insert(FilmRow row, const Order &order)
{
    // Shifted first, so the new row keeps its own number and ties are judged by final numbers; a
    // hidden film still takes up a number.
    m_model.ShiftRecNos(row.recNo, 1);
    if (!Shown(row))
        return;
    const int at = PlaceOf(row, order, -1);
    m_model.InsertRow(at, std::move(row));
}

void FilmListUpdate::Change(FilmRow row, const Order &order)
{
    const int index = m_model.IndexOfKey(row.key);
    const bool shown = Shown(row);
    if (index < 0)
    {
        if (shown)
        {
            const int at = PlaceOf(row, order, -1);
            m_model.InsertRow(at, std::move(row));
        }
        return;
    }
    if (!shown)
    {
        m_model.RemoveRow(index);
        return;
    }
    const int to = PlaceOf(row, order, index);
    m_model.ChangeRow(index, std::move(row), to);
}

void FilmListUpdate::Remove(int64_t key, int32_t recNo)
{
    const int index = m_model.IndexOfKey(key);
    if (index >= 0)
        m_model.RemoveRow(index);
    // Needed for a hidden film too: deleting record 5 turns 6 into 5.
    m_model.ShiftRecNos(recNo + 1, -1);
}
