#pragma once

#include "browser/FilmRow.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <vector>

// The film list: its row vector is the list itself (order, texts, record
// numbers, small icons, text colours, selection and the current row).
// Sorting and filtering reorder or remove these rows; the view only shows them.
class FilmListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = FilmRow::kColumns;

    explicit FilmListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Header text of 1-based column `column`.
    QString Header(int column) const;
    void SetHeader(int column, const QString &text);
    // The picture shown for rows whose small icon is 1.
    void SetMarkIcon(const QIcon &icon) { m_markIcon = icon; }
    // The list's text colour (0x00BBGGRR) for rows without their own.
    void SetListColour(uint32_t colour);

    const std::vector<FilmRow> &Rows() const { return m_rows; }
    const FilmRow &Row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(m_rows.size()); }

    // Replaces every row (one removal and one insertion); nothing is selected
    // and there is no current row afterwards.
    void Rebuild(std::vector<FilmRow> rows);
    // Puts the rows in the order `order` gives (order[i] is the old index of
    // the new row i); selection and current row follow their rows.
    void ApplyOrder(const std::vector<int> &order);
    // Removes the rows whose `keep` entry is false. A removed current row
    // passes the current mark to the next kept row, else to the last one.
    void KeepRows(const std::vector<bool> &keep);

    // One film's row changes, each announced as one insertion, change or
    // removal (never a reset); selection and current row follow their rows.
    // A new row is not selected.
    void InsertRow(int at, FilmRow row);
    // Gives row `index` the texts, colour and key of `row` (its selection
    // and small icon stay) and moves it to `to`, the index it has afterwards.
    void ChangeRow(int index, FilmRow row, int to);
    // A removed current row passes the current mark as KeepRows does.
    void RemoveRow(int index);
    // Adds `delta` to every record number at or after `from`, as a change
    // of the NN column.
    void ShiftRecNos(int32_t from, int delta);
    // Index of the row of the film with `key`; -1 when the list has none.
    int IndexOfKey(int64_t key) const;

    // The current row (the list's selected item), 0-based; -1 for none.
    int Current() const { return m_current; }
    void SetCurrent(int index);

    bool IsSelected(int index) const { return m_rows[static_cast<size_t>(index)].selected; }
    // Programmatic selection changes; each announces itself with SelectionReset.
    void SetSelected(int index, bool selected);
    void SelectOnly(int index);
    void SelectAll();
    void ClearSelection();
    int SelectedCount() const;
    // Selection changes made by the view: no announcement.
    void SetSelectedQuietly(int first, int last, bool selected);

    void SetSmallIcon(int index, uint8_t icon);
    // The pictures and tool tips of the file states (by FileState number),
    // shown in column 1 of rows without the mark.
    void SetStateLook(const std::vector<QIcon> &icons, const QStringList &texts);
    // Gives the rows of these films their file state; one change for each
    // run of neighbouring rows whose state changed.
    void SetFileStates(const QHash<int64_t, uint8_t> &states);

    // 0x00BBGGRR as a colour.
    static QColor ColourOf(uint32_t bbggrr);

signals:
    // The selection or the current row changed by program, not by the view.
    void SelectionReset();

private:
    void DropKeyIndex();
    void BuildKeyIndex() const;
    // Row of `key` by the key index (which must be built); -1 for none.
    int IndexedRow(int64_t key) const;
    // Raises the bounds below to cover `row`.
    void Bound(const FilmRow &row);

    std::vector<FilmRow> m_rows;
    // Rows by key, built when many answers come and dropped when rows
    // move: a table indexed by key - m_keyBase when m_keyDirect, else the
    // row numbers in key order.
    mutable std::vector<int32_t> m_byKey;
    mutable int64_t m_keyBase = 0;
    mutable bool m_keyDirect = false;
    mutable bool m_keyIndexBuilt = false;
    // No row has a greater key or record number (they may be smaller once
    // rows are gone): what lies past them is looked for nowhere.
    int64_t m_keyBound = 0;
    int32_t m_recNoBound = 0;
    QStringList m_headers;
    QIcon m_markIcon;
    std::vector<QIcon> m_stateIcons;
    QStringList m_stateTexts;
    uint32_t m_listColour = 0;
    int m_current = -1;
};
