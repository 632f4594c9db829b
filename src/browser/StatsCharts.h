#pragma once

#include "storage/CollectionStats.h"

#include <QString>
#include <vector>

class LangPack;

// What the Statistics window draws: one chart per figure of the films in the
// list, with the rows its table beside the chart shows.
namespace StatsCharts
{

// A chart lists its largest labels and puts the rest in one row.
constexpr int kTop = 15;

// One (label, value) row of a chart and of its table.
struct Row
{
    QString label;
    double value = 0;
};

struct Chart
{
    QString title;
    bool pie = false;
    // Hours and gigabytes; the rest are whole counts.
    bool fractions = false;
    std::vector<Row> rows;
};

// The pack's text of `key`; the program's own (Russian) text when the pack
// has none or `pack` is nullptr.
QString PackText(const LangPack *pack, const char *key, const QString &builtIn);

// The charts in their tab order, as `pack` names them (nullptr: the
// program's own texts).
std::vector<Chart> Of(const CollectionStats::Figures &figures, const LangPack *pack);

} // namespace StatsCharts
