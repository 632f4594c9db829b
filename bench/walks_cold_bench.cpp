// The filter's box filling and the annotation search over a big catalogue,
// each by its picture-free walk against the record cursor's walk of the same
// films, alternately in one run. The catalogue is open beforehand (as in the
// program); with the file's pages dropped from the system cache before each
// run (posix_fadvise(POSIX_FADV_DONTNEED)), or kept with TVK_BENCH_WARM=1.
//   walks_cold_bench CATALOG [RUNS]
#include "ColdCache.h"
#include "BenchStatus.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmFilter.h"
#include "browser/FilmSearch.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

struct Catalogue
{
    QString path;
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> cursor;
};

template <typename Work> double TimedMs(const Catalogue &catalogue, Work work)
{
    DropCache(catalogue.path);
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

const QString kNeedle = QStringLiteral("NOWHERE IN ANY ANNOTATION");

// The search as the page did it before the walk: film by film through the cursor.
int SearchByCursor(RecordCursor &cursor)
{
    int position = 0;
    return FilmSearch::FindInAnnotation(
        cursor.RecordCount(),
        [&](int row) {
            if (!CatalogRecord::MoveTo(&cursor, row))
                return QString();
            const QVariant value = cursor.Field(QStringLiteral("Annotation"));
            return value.isNull() ? QString() : value.toString();
        },
        kNeedle, -1, &position);
}

int SearchByWalk(Catalogue &catalogue)
{
    std::vector<FilmSearch::TextMatch> matches;
    if (!FilmSearch::MatchAnnotations(*catalogue.db, *catalogue.cursor, kNeedle, &matches))
        qFatal("the annotation walk failed");
    int position = 0;
    return FilmSearch::FirstMatchedRow(
        catalogue.cursor->RecordCount(), [](int row) { return row; }, matches, -1, &position);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: walks_cold_bench CATALOG [RUNS]\n");
        return 2;
    }
    Catalogue catalogue;
    catalogue.path = QString::fromLocal8Bit(argv[1]);
    if (!Database::OpenDatabase(catalogue.path, true, catalogue.db))
        qFatal("cannot open %s", argv[1]);
    MustSucceed(catalogue.db->OpenRecordset(QStringLiteral("Storage"), catalogue.cursor), "films");
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> fillWalk, fillCursor, findWalk, findCursor;
    int entries = 0;
    for (int i = 0; i < runs; ++i)
    {
        fillWalk.push_back(TimedMs(catalogue, [&] {
            const auto boxes =
                FilmFilter::FillBoxes(catalogue.db.get(), *catalogue.cursor, QLocale::system());
            entries = 0;
            for (const QStringList &box : boxes)
                entries += int(box.size());
        }));
        fillCursor.push_back(TimedMs(catalogue, [&] {
            FilmFilter::FillBoxes(*catalogue.cursor, QLocale::system());
        }));
        findWalk.push_back(TimedMs(catalogue, [&] {
            if (SearchByWalk(catalogue) != -1)
                qFatal("the needle was found");
        }));
        findCursor.push_back(TimedMs(catalogue, [&] {
            if (SearchByCursor(*catalogue.cursor) != -1)
                qFatal("the needle was found");
        }));
    }
    std::printf("%d films, %s, %d runs, medians:\n", catalogue.cursor->RecordCount(),
                BenchKeepsCache() ? "warm" : "cold", runs);
    std::printf("  filter boxes by the list walk      %8.1f ms (%d entries)\n", Median(fillWalk),
                entries);
    std::printf("  filter boxes by the cursor         %8.1f ms\n", Median(fillCursor));
    std::printf("  annotation search by the walk      %8.1f ms\n", Median(findWalk));
    std::printf("  annotation search by the cursor    %8.1f ms\n", Median(findCursor));
    std::printf("  walk / cursor: filter %.2f, search %.2f\n",
                Median(fillWalk) / Median(fillCursor), Median(findWalk) / Median(findCursor));
    return 0;
}
