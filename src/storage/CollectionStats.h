#pragma once

#include "platform/Status.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

class Database;

// The figures of a collection: films per decade, year, genre, country, codec,
// frame size and disc, and how many are lent. Read by `tvk stats` and the
// Statistics window; no window involved.
namespace CollectionStats
{

// Counts by a text, ignoring letter case; the first spelling met is the
// label. "" is the entry of films without a value.
template <typename Value> class Keyed
{
public:
    Value &At(QStringView label)
    {
        const QString folded = label.toString().toCaseFolded();
        const auto found = m_index.constFind(folded);
        if (found != m_index.constEnd())
            return m_entries[size_t(*found)].second;
        m_index.insert(folded, qsizetype(m_entries.size()));
        m_entries.emplace_back(label.toString(), Value{});
        return m_entries.back().second;
    }
    const Value *Find(const QString &label) const
    {
        const auto found = m_index.constFind(label.toCaseFolded());
        return found == m_index.constEnd() ? nullptr : &m_entries[size_t(*found)].second;
    }
    // In the order first met.
    const std::vector<std::pair<QString, Value>> &Entries() const { return m_entries; }
    qsizetype Size() const { return qsizetype(m_entries.size()); }

private:
    QHash<QString, qsizetype> m_index;
    std::vector<std::pair<QString, Value>> m_entries;
};

using Tallies = Keyed<qint64>;
using Tally = std::pair<QString, qint64>;

struct Disc
{
    qint64 films = 0;
    qint64 seconds = 0;
    qint64 bytes = 0;
};

struct Figures
{
    qint64 films = 0;
    qint64 lent = 0;
    Tallies perDecade;
    Tallies perYear;
    Tallies perGenre;
    Tallies perCountry;
    Tallies perCodec;
    Tallies perResolution;
    Keyed<Disc> perDisc;
};

// The fields of one film that the figures take, as the catalogue holds them.
struct Film
{
    QStringView janr, year, country, time, resolution, video, cdn, user;
    qint64 fileLenKiB = 0;
};

// The Storage columns read, in this order: all of them in the list's
// covering index, so the walk reads no table row.
const QStringList &Columns();

// The four-digit year a Year text begins with (its first number); "" when
// there is none, as for "", "198?" or "n/a".
QString YearOf(QStringView year);
// The decade of YearOf ("1970" for "1975"); "" without a year.
QString DecadeOf(QStringView year);
// Seconds of a Time text as the catalogue writes it ("01:32:05",
// "10:00:00:00", "45:10"); 0 for any other text.
qint64 SecondsOf(QStringView time);
// The short code of a Video text: what stands before " - ", trimmed.
QString CodecOf(QStringView video);

// Counts one film into `figures`.
void Add(Figures &figures, const Film &film);

// Counts every film of the catalogue in key order; with `shown`, only the
// films whose record number n has shown[n] set (the rows a filtered list
// keeps). A failure carries the engine's text; `figures` then holds nothing.
Status Read(Database &database, const std::vector<bool> *shown, Figures &figures);

// Most films first; equal counts in the label's order (numbers by value).
std::vector<Tally> ByCount(const Tallies &tallies);
// In the label's order, numbers by value: years, decades, discs; "" first.
std::vector<Tally> ByLabel(const Tallies &tallies);
std::vector<std::pair<QString, Disc>> ByLabel(const Keyed<Disc> &discs);
// True when label `a` goes before `b`: "" first, then numbers by value, then
// other texts ignoring case.
bool LabelBefore(const QString &a, const QString &b);

// The `count` largest of ByCount and the films of the rest summed up.
struct Top
{
    std::vector<Tally> top;
    qint64 other = 0;
};
Top TopOf(const Tallies &tallies, int count);

} // namespace CollectionStats
