#pragma once

#include "browser/FilmRow.h"

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

class Database;
class RecordCursor;

// The ten boxes of the filter window: how each is filled from the catalogue
// and which list column its text is compared with.
namespace FilmFilter
{

enum class Split
{
    SemicolonAndComma, // ";" becomes "," first, then split at ","
    Comma,             // split at "," only
    Whole,             // the whole value is one entry
    None,              // never filled; only typed text
};

struct BoxSpec
{
    const char *name; // the combo box
    int field;        // Storage field it is filled from (-1: none)
    Split split;
    int column; // 1-based list column compared with
};

constexpr int kBoxCount = 10;
const std::array<BoxSpec, kBoxCount> &Boxes();

// Trims `text`; without "," returns it and leaves "" in `text`, otherwise
// returns the part before the first "," and leaves the trimmed rest.
QString CutFirstItem(QString &text);

// The entries of a box in the order they are first found, one per spelling
// ignoring case (the first spelling wins); empty items are dropped.
class BoxFiller
{
public:
    explicit BoxFiller(Split split) : m_split(split) {}
    void Add(const QString &value);
    // The entries sorted alphabetically (case-insensitive, the locale's collation).
    QStringList Sorted(const QLocale &locale) const;
    const QStringList &InOrder() const { return m_entries; }

private:
    void AddItem(QStringView item);
    Split m_split;
    QStringList m_entries;
    QSet<QString> m_folded;
    QSet<QString> m_values;
    QString m_scratch;
};

using BoxEntries = std::array<QStringList, kBoxCount>;

// The ten boxes filled record by record. With `fpsAsShown` an FPS value is
// taken as the list shows it (the system's decimal mark), so that choosing
// an entry keeps the films it came from.
class BoxesFiller
{
public:
    explicit BoxesFiller(bool fpsAsShown = true);
    // `field` gives a field of the record by its number (invalid for Null).
    void AddRecord(const std::function<QVariant(int field)> &field);
    // One box's value of a record (what AddRecord takes from the box's field).
    void AddValue(int box, const QVariant &value);
    BoxEntries Sorted(const QLocale &locale) const;
    // Adds every box's `values` (in the order met, as AddValue takes them),
    // then sorts. The boxes are independent: large ones are done on threads
    // of their own.
    BoxEntries AddAndSort(const std::array<QVariantList, kBoxCount> &values, const QLocale &locale);

private:
    bool m_bFpsAsShown;
    std::vector<BoxFiller> m_fillers;
};

// Fills every box from the records of `cursor`, first to last.
BoxEntries FillBoxes(RecordCursor &cursor, const QLocale &locale, bool fpsAsShown = true);
// The same by the database's picture-free list walk (the cursor walk without one).
BoxEntries FillBoxes(Database *database, RecordCursor &cursor, const QLocale &locale,
                     bool fpsAsShown = true);

using BoxTexts = std::array<QString, kBoxCount>;

// True when every non-empty box text, lower-cased, is contained in the
// row's cell of its column, lower-cased.
bool RowPasses(const FilmRow &row, const BoxTexts &texts);

// Which rows a filter keeps.
std::vector<bool> KeptRows(const std::vector<FilmRow> &rows, const BoxTexts &texts);

} // namespace FilmFilter
