// Exports against their references in one run: the text export of 30,000
// selected films against a bare read of the same fields in the same order;
// the HTML export of 30,000 films without pictures; the HTML export of 1,000
// films with four pictures each against writing the same picture bytes to
// files with the same writer and the same closing flush.
#include "CatalogMaker.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlExport.h"
#include "exportcore/TextExport.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace
{

struct Catalog
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
};

QTemporaryDir &Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tvk_export_bench_XXXXXX"));
    return dir;
}

Catalog &Films(int count, bool pictures)
{
    static std::map<std::pair<int, bool>, Catalog> catalogs;
    Catalog &c = catalogs[{count, pictures}];
    if (!c.rs)
    {
        const QString path =
            Scratch().filePath(QStringLiteral("films_%1_%2.mdb").arg(count).arg(pictures));
        if (const Status made = MakeBenchCatalog(path, count, pictures); !made)
            std::fprintf(stderr, "catalogue: %s\n", qPrintable(made.error));
        if (!Database::OpenDatabase(path, true, c.db) ||
            !c.db->OpenRecordset(QStringLiteral("Storage"), c.rs))
            std::fprintf(stderr, "catalogue: %s cannot be read\n", qPrintable(path));
    }
    return c;
}

// Every film selected, in the order of a list sorted by something else than the key.
ExportSelection Selected(RecordCursor &rs)
{
    ExportSelection films = ExportSelection::AllFilms(rs);
    std::mt19937 shuffle(7);
    std::shuffle(films.recNos.begin(), films.recNos.end(), shuffle);
    return films;
}

ExportBoxes Boxes(bool pictures)
{
    ExportBoxes boxes{};
    boxes.fill(true);
    for (auto box : {SettingsState::ChSS1, SettingsState::ChSS2, SettingsState::ChSS3,
                     SettingsState::ChFront})
        boxes[size_t(box)] = pictures;
    return boxes;
}

void BM_TextExport30000(benchmark::State &state)
{
    Catalog &c = Films(30000, false);
    const ExportSelection films = Selected(*c.rs);
    const ExportBoxes boxes = Boxes(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextExport(films, boxes));
}

void BM_BareRead30000(benchmark::State &state)
{
    Catalog &c = Films(30000, false);
    const ExportSelection films = Selected(*c.rs);
    const ExportBoxes boxes = Boxes(false);
    FilmTexts texts;
    for (auto _ : state)
    {
        for (int k = 0; k < films.Count(); ++k)
        {
            films.MakeCurrent(k);
            texts.Read(*c.rs, boxes);
            benchmark::DoNotOptimize(texts);
        }
    }
}

void BM_HtmlExport30000(benchmark::State &state)
{
    Catalog &c = Films(30000, false);
    HtmlExportRequest r;
    r.folder = Scratch().filePath(QStringLiteral("html30000"));
    r.films = Selected(*c.rs);
    r.boxes = Boxes(false);
    r.recordCount = c.rs->RecordCount();
    for (auto _ : state)
    {
        const HtmlExportResult result = WriteHtmlExport(r);
        if (!result.status)
            state.SkipWithError(qPrintable(result.status.error));
    }
}

void BM_HtmlExport1000Pictures(benchmark::State &state)
{
    Catalog &c = Films(1000, true);
    HtmlExportRequest r;
    r.folder = Scratch().filePath(QStringLiteral("html1000"));
    r.films = Selected(*c.rs);
    r.boxes = Boxes(true);
    r.recordCount = c.rs->RecordCount();
    for (auto _ : state)
    {
        const HtmlExportResult result = WriteHtmlExport(r);
        if (!result.status || result.pictures != 4000)
            state.SkipWithError("the export failed");
    }
}

// The same 4,000 picture bytes (read beforehand) written to new files.
void BM_WritePictureBytes4000(benchmark::State &state)
{
    Catalog &c = Films(1000, true);
    const ExportSelection films = Selected(*c.rs);
    QList<QByteArray> pictures;
    for (int k = 0; k < films.Count(); ++k)
    {
        films.MakeCurrent(k);
        for (int field = 19; field <= 22; ++field)
            pictures << c.rs->FieldBytes(field);
    }
    const QString folder = Scratch().filePath(QStringLiteral("bytes"));
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        int n = 0;
        for (const QByteArray &bytes : pictures)
            if (!WriteExportFile(folder + QStringLiteral("/%1_%2.jpg").arg(round).arg(n++), bytes,
                                 false))
                state.SkipWithError("write failed");
        if (!SyncExportFolder(folder))
            state.SkipWithError("flush failed");
        ++round;
    }
}

BENCHMARK(BM_TextExport30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExport30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExport1000Pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePictureBytes4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
