/*
 * Turns the counted figures of a film list into titled charts made of label and value rows, for
 * drawing and for tables. Of fetches the two shared captions first, then shapes each group of
 * tallies through small lambdas and gathers the results in one list. Each caption passes through
 * PackText, so a pack that covers only part of the texts still gives complete charts.
 */
#include "browser/StatsCharts.h"

#include "settings/LangPack.h"

#include <cmath>

using namespace CollectionStats;

namespace StatsCharts
{

QString PackText(const LangPack *pack, const char *key, const QString &builtIn)
{
    // An empty answer counts as no text, so a key left blank in the pack falls back to builtIn
    // too.
    const QString text = pack ? pack->Read(QLatin1String(key)) : QString();
    return text.isEmpty() ? builtIn : text;
}

std::vector<Chart> Of(const Figures &f, const LangPack *pack)
{
    const QString none = PackText(pack, "Stats.None", QStringLiteral("(нет)"));
    const QString other = PackText(pack, "Stats.Other", QStringLiteral("Прочие"));
    const auto label = [&](const QString &text) { return text.isEmpty() ? none : text; };
    const auto rows = [&](const std::vector<Tally> &tallies) {
        std::vector<Row> r;
        for (const Tally &t : tallies)
            r.push_back({label(t.first), double(t.second)});
        return r;
    };
    const auto top = [&](const Tallies &tallies) {
        // The rest row comes after the top ones, and only when it counts something, so a short
        // list gets no zero slice.
        const Top t = TopOf(tallies, kTop);
        std::vector<Row> r = rows(t.top);
        if (t.other > 0)
            r.push_back({other, double(t.other)});
        return r;
    };
    std::vector<Row> hours, gigabytes;
    for (const auto &[disc, d] : ByLabel(f.perDisc))
    {
        // Two decimals: a short film on a disc of its own still shows.
        hours.push_back({label(disc), std::round(d.seconds / 36.0) / 100});
        // Bytes become decimal gigabytes: 4,700,000,000 / 1e7 is 470, and / 100 gives 4.7. The
        // hours above work alike: 5400 / 36 is 150, so 1.5.
        gigabytes.push_back({label(disc), std::round(d.bytes / 1e7) / 100});
    }
    std::vector<Chart> charts = {
        {PackText(pack, "Stats.Decade", QStringLiteral("Фильмы по десятилетиям")), false, false,
         rows(ByLabel(f.perDecade))},
        {PackText(pack, "Stats.Year", QStringLiteral("Фильмы по годам")), false, false,
         rows(ByLabel(f.perYear))},
        {PackText(pack, "Stats.Genre", QStringLiteral("Фильмы по жанрам")), false, false,
         top(f.perGenre)},
        {PackText(pack, "Stats.Country", QStringLiteral("Фильмы по странам")), false, false,
         top(f.perCountry)},
        {PackText(pack, "Stats.DiscTime", QStringLiteral("Время на диске, часы")), false, true,
         hours},
        {PackText(pack, "Stats.DiscSize", QStringLiteral("Объём диска, ГБ")), false, true,
         gigabytes},
        {PackText(pack, "Stats.Codec", QStringLiteral("Видеокодеки")), true, false,
         top(f.perCodec)},
        {PackText(pack, "Stats.Resolution", QStringLiteral("Размеры кадра")), true, false,
         top(f.perResolution)},
        {PackText(pack, "Stats.Lent", QStringLiteral("Выданные и дома")),
         true,
         false,
         {{PackText(pack, "Stats.LentOut", QStringLiteral("Выдано")), double(f.lent)},
          {PackText(pack, "Stats.AtHome", QStringLiteral("Дома")), double(f.films - f.lent)}}},
    };
    return charts;
}

} // namespace StatsCharts
