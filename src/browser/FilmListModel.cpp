/*
 * Keeps the film rows of a flat list for Qt's views, with the current row, the selection and the
 * icons. Changes to the rows are announced through Qt's model signals, while the current row and
 * the selection are reported by SelectionReset. Two helpers speed up searches: upper bounds for
 * keys and record numbers, and an index from key to row that is built on demand. The index holds
 * row numbers, so methods that add, remove, reorder or replace rows drop it first.
 */
#include "browser/FilmListModel.h"

#include "platform/BgrColor.h"

#include <QColor>
#include <algorithm>

FilmListModel::FilmListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // One empty text per column from the start, so headerData and SetHeader can index the list
    // without checking its length.
    for (int i = 0; i < kColumns; ++i)
        m_headers << QString();
}

int FilmListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a film, and films have no rows below them.
    return parent.isValid() ? 0 : Count();
}

int FilmListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// The view asks for every row's index and children when it lays the list out
// after an insertion; a flat list answers without the base class's round of calls.
QModelIndex FilmListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= Count() || column < 0 || column >= kColumns)
        return {};
    return createIndex(row, column);
}

bool FilmListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.empty();
}

QVariant FilmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= kColumns)
        return {};
    const FilmRow &row = Row(index.row());
    switch (role)
    {
    case Qt::DisplayRole:
        // Model columns count from 0, the row's cells from 1.
        return row.Cell(index.column() + 1);
    case Qt::ForegroundRole:
        return ColourOf(row.hasForeColor ? row.foreColor : m_listColour);
    case Qt::DecorationRole:
        // The mark comes before the file state, so a marked film does not show its state icon. The
        // tooltip below is still that of the state.
        if (index.column() == 0 && row.smallIcon == 1 && !m_markIcon.isNull())
            return m_markIcon;
        // State 0 has no icon, and neither has a state past the end of the icons, so entry 0 of
        // the vector is not used here.
        if (index.column() == 0 && row.fileState > 0 && row.fileState < m_stateIcons.size())
            return m_stateIcons[row.fileState];
        return {};
    case Qt::ToolTipRole:
        if (index.column() == 0 && row.fileState > 0 && row.fileState < m_stateTexts.size())
            return m_stateTexts[row.fileState];
        return {};
    default:
        return {};
    }
}

QVariant FilmListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return m_headers[section];
}

Qt::ItemFlags FilmListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString FilmListModel::Header(int column) const
{
    if (column < 1 || column > kColumns)
        return {};
    return m_headers[column - 1];
}

void FilmListModel::SetHeader(int column, const QString &text)
{
    // Columns count from 1 here. An unchanged text returns early and spares the view a header
    // update.
    if (column < 1 || column > kColumns || m_headers[column - 1] == text)
        return;
    m_headers[column - 1] = text;
    emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
}

void FilmListModel::SetListColour(uint32_t colour)
{
    if (colour == m_listColour)
        return;
    m_listColour = colour;
    // Without rows there is no valid index to name as the changed range.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, kColumns - 1), {Qt::ForegroundRole});
}

void FilmListModel::Rebuild(std::vector<FilmRow> rows)
{
    DropKeyIndex();
    if (!m_rows.empty())
    {
        beginRemoveRows(QModelIndex(), 0, Count() - 1);
        m_rows.clear();
        // Cleared before endRemoveRows, whose signal may make a listener ask for the current row
        // while the list is empty.
        m_current = -1;
        endRemoveRows();
    }
    m_current = -1;
    if (rows.empty())
        return;
    for (FilmRow &row : rows)
        row.selected = false;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
    m_rows = std::move(rows);
    // The bounds start afresh with the new rows. When the new list is empty they keep their old
    // values, which does no harm, as a bound may be too high but not too low.
    m_keyBound = m_recNoBound = 0;
    for (const FilmRow &row : m_rows)
        Bound(row);
    endInsertRows();
}

void FilmListModel::Bound(const FilmRow &row)
{
    // Outside Rebuild the bounds only rise. After a removal they may exceed the real maximum,
    // which costs a needless search but gives no wrong answer.
    m_keyBound = std::max(m_keyBound, row.key);
    m_recNoBound = std::max(m_recNoBound, row.recNo);
}

void FilmListModel::ApplyOrder(const std::vector<int> &order)
{
    // Only the length is checked. The caller must pass each old row number exactly once, since the
    // rows are moved out and a repeated number would fetch an emptied one.
    if (order.size() != m_rows.size() || m_rows.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    DropKeyIndex();
    // `order` gives the old row for each new place, and this is its inverse. With order {2, 0, 1}
    // it becomes {1, 2, 0}, so a current row 0 moves to 1.
    std::vector<int> newIndexOf(order.size());
    std::vector<FilmRow> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back(std::move(m_rows[static_cast<size_t>(order[i])]));
        newIndexOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    if (m_current >= 0)
        m_current = newIndexOf[static_cast<size_t>(m_current)];
    // Indexes that Qt or a view holds on to must be remapped before layoutChanged, or they would
    // point at other films than before.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to << index(newIndexOf[static_cast<size_t>(old.row())], old.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilmListModel::KeepRows(const std::vector<bool> &keep)
{
    if (keep.size() != m_rows.size())
        return;
    const auto kept = static_cast<int>(std::count(keep.begin(), keep.end(), true));
    // Nothing is dropped, so the current row stays and no signal is sent.
    if (kept == Count())
        return;
    int current = -1;
    if (m_current >= 0)
    {
        // The current mark goes to the first kept row at or after it, else the last kept row.
        int newIndex = 0;
        // With five rows, 1 and 3 kept and 2 current, row 3 is the first kept one from there on
        // and the mark gets its new index 1. With 4 current none follows, so the last kept row is
        // taken, again 1. If no row is kept the mark is -1.
        int lastKept = -1;
        for (int i = 0; i < Count(); ++i)
        {
            if (!keep[static_cast<size_t>(i)])
                continue;
            if (i >= m_current && current < 0)
                current = newIndex;
            lastKept = newIndex;
            ++newIndex;
        }
        if (current < 0)
            current = lastKept;
    }
    DropKeyIndex();
    std::vector<FilmRow> rest;
    rest.reserve(static_cast<size_t>(kept));
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (keep[i])
            rest.push_back(std::move(m_rows[i]));
    // The kept rows have been moved out, but m_rows still has its old length, so Count() names the
    // full range to remove.
    beginRemoveRows(QModelIndex(), 0, Count() - 1);
    m_rows.clear();
    m_current = -1;
    endRemoveRows();
    if (!rest.empty())
    {
        beginInsertRows(QModelIndex(), 0, kept - 1);
        m_rows = std::move(rest);
        endInsertRows();
    }
    // Set after the rows are back, because the new index refers to the shortened list. Listeners
    // of SelectionReset then find rows and mark in agreement.
    m_current = current;
    emit SelectionReset();
}

void FilmListModel::InsertRow(int at, FilmRow row)
{
    // A place outside the list is pulled to its nearest end, and Count() itself means appending.
    at = std::clamp(at, 0, Count());
    row.selected = false;
    DropKeyIndex();
    beginInsertRows(QModelIndex(), at, at);
    // Must come before the row is moved away in the next step.
    Bound(row);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    // The same film stays current: inserting at 3 while 3 is current makes it 4.
    if (m_current >= at)
        ++m_current;
    endInsertRows();
}

void FilmListModel::ChangeRow(int index, FilmRow row, int to)
{
    if (index < 0 || index >= Count())
        return;
    // `to` is the row's place after the move, so the last possible one is Count() - 1.
    to = std::clamp(to, 0, Count() - 1);
    DropKeyIndex();
    FilmRow &old = m_rows[static_cast<size_t>(index)];
    // These three values belong to the list entry, and the incoming row does not decide them. They
    // are copied now because `old` no longer refers to this row after the erase below.
    row.selected = old.selected;
    row.smallIcon = old.smallIcon;
    row.fileState = old.fileState;
    if (to != index)
    {
        // Qt names the destination by the rows before the move.
        beginMoveRows(QModelIndex(), index, index, QModelIndex(), to > index ? to + 1 : to);
        // Once the row is erased, `to` already is the right place to insert. Moving 1 to 3
        // therefore names 4 to Qt but inserts at 3.
        FilmRow moved = std::move(old);
        m_rows.erase(m_rows.begin() + index);
        m_rows.insert(m_rows.begin() + to, std::move(moved));
        // Rows between the two places shift by one, and the mark goes with its film. Moving 1 to 3
        // turns a current 2 into 1, and moving 3 to 1 turns it into 3.
        if (m_current == index)
            m_current = to;
        else if (index < m_current && m_current <= to)
            --m_current;
        else if (to <= m_current && m_current < index)
            ++m_current;
        endMoveRows();
    }
    Bound(row);
    // Up to here the moved row still has its old contents. The new ones are written after the move
    // has ended and are announced as a change of their own.
    m_rows[static_cast<size_t>(to)] = std::move(row);
    emit dataChanged(this->index(to, 0), this->index(to, kColumns - 1));
}

void FilmListModel::RemoveRow(int index)
{
    if (index < 0 || index >= Count())
        return;
    const bool wasCurrent = m_current == index;
    DropKeyIndex();
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    if (m_current > index)
        --m_current;
    else if (wasCurrent)
        m_current = index < Count() ? index : Count() - 1;
    endRemoveRows();
    if (wasCurrent)
        emit SelectionReset();
}

void FilmListModel::ShiftRecNos(int32_t from, int delta)
{
    // A film saved as the last record moves no other row's number.
    if (from > m_recNoBound)
        return;
    // The list need not be sorted by record number, so the rows affected may lie apart. One range
    // from the first to the last is announced for them.
    int first = Count();
    int last = -1;
    for (int i = 0; i < Count(); ++i)
    {
        FilmRow &row = m_rows[static_cast<size_t>(i)];
        if (row.recNo < from)
            continue;
        // With from 5 and delta 1, the numbers 5 and 6 become 6 and 7. A new film that is to have
        // number 5 must not be in the list yet, or it would be shifted too.
        row.recNo += delta;
        m_recNoBound = std::max(m_recNoBound, row.recNo);
        first = std::min(first, i);
        last = i;
    }
    if (last >= 0)
        emit dataChanged(index(first, kColumns - 1), index(last, kColumns - 1), {Qt::DisplayRole});
}

int FilmListModel::IndexOfKey(int64_t key) const
{
    // A new film's key is past every row's: no look is needed to know it is not here.
    if (key > m_keyBound)
        return -1;
    // An existing index is used but none is built here, so a single lookup costs at most one pass
    // over the rows.
    if (m_keyIndexBuilt)
        return IndexedRow(key);
    for (int i = 0; i < Count(); ++i)
        if (m_rows[static_cast<size_t>(i)].key == key)
            return i;
    return -1;
}

void FilmListModel::SetCurrent(int index)
{
    // A number outside the list becomes -1, which stands for no current row.
    const int value = index >= 0 && index < Count() ? index : -1;
    if (value == m_current)
        return;
    m_current = value;
    emit SelectionReset();
}

void FilmListModel::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= Count())
        return;
    m_rows[static_cast<size_t>(index)].selected = selected;
    emit SelectionReset();
}

void FilmListModel::SelectOnly(int index)
{
    // An index outside the list just clears the selection.
    for (FilmRow &row : m_rows)
        row.selected = false;
    if (index >= 0 && index < Count())
        m_rows[static_cast<size_t>(index)].selected = true;
    emit SelectionReset();
}

void FilmListModel::SelectAll()
{
    for (FilmRow &row : m_rows)
        row.selected = true;
    emit SelectionReset();
}

void FilmListModel::ClearSelection()
{
    for (FilmRow &row : m_rows)
        row.selected = false;
    emit SelectionReset();
}

int FilmListModel::SelectedCount() const
{
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const FilmRow &r) { return r.selected; }));
}

void FilmListModel::SetSelectedQuietly(int first, int last, bool selected)
{
    // The range is cut to the list, and an empty or reversed one changes nothing. No signal is
    // sent, so the caller has to announce the new selection itself.
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    for (int i = first; i <= last; ++i)
        m_rows[static_cast<size_t>(i)].selected = selected;
}

void FilmListModel::SetSmallIcon(int index, uint8_t icon)
{
    if (index < 0 || index >= Count() || m_rows[static_cast<size_t>(index)].smallIcon == icon)
        return;
    m_rows[static_cast<size_t>(index)].smallIcon = icon;
    // The parameter hides the method of the same name, hence this->.
    emit dataChanged(this->index(index, 0), this->index(index, 0), {Qt::DecorationRole});
}

void FilmListModel::SetStateLook(const std::vector<QIcon> &icons, const QStringList &texts)
{
    // Both lists are indexed by a row's fileState. No change is announced here, so the view gets
    // the new look when it next asks for the data.
    m_stateIcons = icons;
    m_stateTexts = texts;
}

void FilmListModel::DropKeyIndex()
{
    // To be called before rows change their place, number or key, as m_byKey would otherwise lead
    // to the wrong film. A change of icon, selection or file state does not need it.
    m_byKey.clear();
    m_keyIndexBuilt = false;
}

void FilmListModel::BuildKeyIndex() const
{
    // Also set for an empty list: m_byKey is then empty and IndexedRow answers -1 in either form.
    m_keyIndexBuilt = true;
    m_byKey.clear();
    if (m_rows.empty())
        return;
    const auto [low, high] =
        std::minmax_element(m_rows.begin(), m_rows.end(),
                            [](const FilmRow &a, const FilmRow &b) { return a.key < b.key; });
    m_keyBase = low->key;
    // Subtracting as unsigned avoids signed overflow: keys from -5 to 10 give a span of 16.
    const uint64_t span = uint64_t(high->key) - uint64_t(low->key) + 1;
    // Keys given one by one are nearly dense: a table by key (no sort, no
    // copy of the keys) costs at most 8 bytes a row; sparse keys get the
    // row numbers sorted by key, 4 bytes a row.
    m_keyDirect = span <= 2 * uint64_t(m_rows.size());
    // With 1000 rows the table is used up to a span of 2000. Keys from 1 to 1800 get it, keys from
    // 1 to 5000 get the sorted row numbers.
    if (m_keyDirect)
    {
        // Gaps between keys stay at -1, which IndexedRow returns as "not found" without a further
        // test.
        m_byKey.assign(size_t(span), -1);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_byKey[size_t(uint64_t(m_rows[i].key) - uint64_t(m_keyBase))] = int32_t(i);
        return;
    }
    m_byKey.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_byKey[i] = int32_t(i);
    std::sort(m_byKey.begin(), m_byKey.end(), [this](int32_t a, int32_t b) {
        return m_rows[size_t(a)].key < m_rows[size_t(b)].key;
    });
}

int FilmListModel::IndexedRow(int64_t key) const
{
    if (m_keyDirect)
    {
        // Turned away before the unsigned subtraction, where a smaller key would wrap round to a
        // huge position.
        if (key < m_keyBase)
            return -1;
        const uint64_t at = uint64_t(key) - uint64_t(m_keyBase);
        return at < m_byKey.size() ? m_byKey[size_t(at)] : -1;
    }
    const auto found =
        std::lower_bound(m_byKey.begin(), m_byKey.end(), key, [this](int32_t row, int64_t wanted) {
            return m_rows[static_cast<size_t>(row)].key < wanted;
        });
    // lower_bound stops at the first key that is not smaller, which may be a different one, so
    // equality is checked as well.
    if (found == m_byKey.end() || m_rows[static_cast<size_t>(*found)].key != key)
        return -1;
    return *found;
}

void FilmListModel::SetFileStates(const QHash<int64_t, uint8_t> &states)
{
    // Rows whose key is not in `states` keep the state they have.
    if (states.isEmpty() || m_rows.empty())
        return;
    std::vector<int> changed;
    // A film or two (a recheck after an edit) is not worth building the index.
    if (!m_keyIndexBuilt && states.size() < 64)
    {
        // Going through the rows in order leaves `changed` ascending, so this branch needs no
        // sort.
        for (int i = 0; i < Count(); ++i)
        {
            FilmRow &row = m_rows[static_cast<size_t>(i)];
            const auto found = states.constFind(row.key);
            if (found == states.constEnd() || row.fileState == *found)
                continue;
            row.fileState = *found;
            changed.push_back(i);
        }
    }
    else
    {
        if (!m_keyIndexBuilt)
            BuildKeyIndex();
        for (auto it = states.constBegin(); it != states.constEnd(); ++it)
        {
            const int i = IndexedRow(it.key());
            if (i < 0 || m_rows[static_cast<size_t>(i)].fileState == it.value())
                continue;
            m_rows[static_cast<size_t>(i)].fileState = it.value();
            changed.push_back(i);
        }
        // The hash gives its keys in no useful order, but the search for runs below needs
        // ascending row numbers.
        std::sort(changed.begin(), changed.end());
    }
    // Each run of neighbouring rows is one change: rows between two answers
    // that did not change are not redrawn.
    for (size_t first = 0; first < changed.size();)
    {
        // Changed rows 2, 3, 4 and 9 give two signals, one for 2 to 4 and one for 9.
        size_t last = first;
        while (last + 1 < changed.size() && changed[last + 1] == changed[last] + 1)
            ++last;
        emit dataChanged(index(changed[first], 0), index(changed[last], 0),
                         {Qt::DecorationRole, Qt::ToolTipRole});
        first = last + 1;
    }
}

QColor FilmListModel::ColourOf(uint32_t bbggrr)
{
    return BgrToQColor(bbggrr);
}
