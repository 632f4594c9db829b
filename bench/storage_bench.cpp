// Storage figures, each against a reference measured in the same run:
//  - opening a catalogue and walking every record reading fields 0-17 with
//    RecordCursor, against a bare sqlite3 SELECT of those columns in key order;
//  - positioning on random record numbers (MoveFirst + Move(n)).
// The catalogue is TVK_BENCH_CATALOG (default bench-catalog.mdb), made with
// 30000 films when missing.
#include "BenchStatus.h"
#include "CatalogMaker.h"

#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

QString g_catalog;

// The column order must match the cursor's field numbers 0 to 17, and the count of 18 must match
// the loops below, or the walks would no longer read the same data.
const char *kSelect = "SELECT MovieName, Label, Janr, Year, Country, Company, Regisser, Role, "
                      "Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User, "
                      "Annotation FROM Storage ORDER BY \"key\"";

// Opening the catalogue, the recordset and the index is inside the loop on purpose: the bare walks
// also open and close their connection on each pass, so the times compare like with like.
void BM_WalkRecordCursor(benchmark::State &state)
{
    int64_t rows = 0;
    for (auto _ : state)
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<RecordCursor> rs;
        MustSucceed(Database::OpenDatabase(g_catalog, true, db), "catalogue");
        MustSucceed(db->OpenRecordset(QStringLiteral("Storage"), rs), "films");
        // Puts the walk in key order, to match the ORDER BY of the reference.
        MustSucceed(rs->SetIndex(QStringLiteral("Key")), "index");
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext(), ++rows)
            for (int field = 0; field < 18; ++field)
                benchmark::DoNotOptimize(rs->Field(field));
    }
    // The rows add up over all passes, as the library expects: 3 passes over 30000 films give
    // 90000 items, which it divides by the total time.
    state.SetItemsProcessed(rows);
}

// The reference: the same rows and columns read straight from SQLite, each
// value made into the QVariant a caller gets from the cursor.
void BM_WalkBareSelect(benchmark::State &state)
{
    int64_t rows = 0;
    for (auto _ : state)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(g_catalog).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            for (int column = 0; column < 18; ++column)
            {
                QVariant value;
                // The type is asked before any value is fetched, since SQLite leaves it undefined
                // after a conversion. Types without a case, NULL among them, leave the QVariant
                // invalid.
                switch (sqlite3_column_type(select, column))
                {
                case SQLITE_INTEGER:
                    value = qlonglong(sqlite3_column_int64(select, column));
                    break;
                case SQLITE_TEXT:
                    value = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(select, column)),
                        sqlite3_column_bytes(select, column));
                    break;
                default:
                    break;
                }
                benchmark::DoNotOptimize(value);
            }
            ++rows;
        }
        sqlite3_finalize(select);
        sqlite3_close_v2(db);
    }
    state.SetItemsProcessed(rows);
}

// The same SELECT touching the raw column bytes only, for scale.
void BM_WalkBareSelectRaw(benchmark::State &state)
{
    int64_t rows = 0;
    for (auto _ : state)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(g_catalog).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
        {
            for (int column = 0; column < 18; ++column)
            {
                // No QString or QVariant is built here, so the gap to the walk above is the cost
                // of making the values. Integers are still turned into text by SQLite.
                benchmark::DoNotOptimize(sqlite3_column_text(select, column));
                benchmark::DoNotOptimize(sqlite3_column_bytes(select, column));
            }
            ++rows;
        }
        sqlite3_finalize(select);
        sqlite3_close_v2(db);
    }
    state.SetItemsProcessed(rows);
}

// Times positioning alone: the catalogue is opened and the targets are drawn before the loop. The
// catalogue must hold at least one film, since the targets are drawn from 0 to count - 1.
void BM_RandomPosition(benchmark::State &state)
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    MustSucceed(Database::OpenDatabase(g_catalog, true, db), "catalogue");
    MustSucceed(db->OpenRecordset(QStringLiteral("Storage"), rs), "films");
    const int32_t count = rs->RecordCount();
    std::vector<int32_t> targets(4096);
    // A fixed seed gives the same targets in each run over the same catalogue, so figures can be
    // compared between runs.
    QRandomGenerator random(42);
    for (auto &target : targets)
        target = int32_t(random.bounded(count));
    size_t i = 0;
    for (auto _ : state)
    {
        rs->MoveFirst();
        // Move counts from the current record, so MoveFirst must come before it to make the target
        // an absolute number. The mask wraps the index because 4096 is a power of two: pass 4095
        // takes the last target and pass 4096 the first again.
        rs->Move(targets[i++ & 4095]);
        benchmark::DoNotOptimize(rs->IsEOF());
    }
    state.SetItemsProcessed(state.iterations());
}

// Random positioning followed by reading the record's list fields.
void BM_RandomPositionAndRead(benchmark::State &state)
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    MustSucceed(Database::OpenDatabase(g_catalog, true, db), "catalogue");
    MustSucceed(db->OpenRecordset(QStringLiteral("Storage"), rs), "films");
    const int32_t count = rs->RecordCount();
    QRandomGenerator random(43);
    for (auto _ : state)
    {
        rs->MoveFirst();
        // The number is drawn inside the loop here, so its small cost is part of the time, next to
        // the reading of 18 fields.
        rs->Move(int32_t(random.bounded(count)));
        for (int field = 0; field < 18; ++field)
            benchmark::DoNotOptimize(rs->Field(field));
    }
    state.SetItemsProcessed(state.iterations());
}

// The units change only the printed table; the reporter converts times to seconds before comparing
// them.
BENCHMARK(BM_WalkBareSelectRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkBareSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRecordCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomPosition);
BENCHMARK(BM_RandomPositionAndRead)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then the ratios the figures are judged by.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Called as results come in, so it only collects; the ratios wait for Finalize. Results are
    // stored by name, and a later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            // The time is per iteration in the benchmark's own unit, and dividing by the unit's
            // multiplier gives seconds: 250 ms / 1000 = 0.25.
            m_seconds[QString::fromStdString(run.benchmark_name())] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The library adds this counter only for benchmarks that call SetItemsProcessed.
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
                m_rate[QString::fromStdString(run.benchmark_name())] = items->second.value;
        }
    }

    // The names must equal the registered ones exactly; giving a benchmark an argument would add a
    // suffix and its line would vanish.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double cursor = m_seconds.value("BM_WalkRecordCursor");
        const double bare = m_seconds.value("BM_WalkBareSelect");
        const double raw = m_seconds.value("BM_WalkBareSelectRaw");
        // A walk left out by a command line filter reads as 0, and its ratio is skipped instead of
        // dividing by zero. With 0.30 s against 0.25 s it prints 1.20. The limit is only printed;
        // passing it does not change the exit code.
        if (cursor > 0 && bare > 0)
            std::printf("walk: RecordCursor / bare SELECT = %.2f (limit 1.50)\n", cursor / bare);
        if (cursor > 0 && raw > 0)
            std::printf("walk: RecordCursor / bare SELECT, raw bytes only = %.2f\n", cursor / raw);
        if (m_rate.contains("BM_RandomPosition"))
            std::printf("random positioning: %.2f million per second (limit 1.00)\n",
                        m_rate.value("BM_RandomPosition") / 1e6);
    }

private:
    QMap<QString, double> m_seconds;
    QMap<QString, double> m_rate;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the benchmarks run, since each of them opens the catalogue through this global.
    g_catalog = qEnvironmentVariable("TVK_BENCH_CATALOG", QStringLiteral("bench-catalog.mdb"));
    if (!QFileInfo::exists(g_catalog))
    {
        std::printf("making %s with 30000 films...\n", qPrintable(g_catalog));
        const Status made = MakeBenchCatalog(g_catalog, 30000);
        if (!made)
        {
            std::fprintf(stderr, "%s\n", qPrintable(made.error));
            return 1;
        }
    }
    // Takes the library's own options, such as the filter, out of the arguments before the run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
