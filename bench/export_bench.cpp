// Exports against their references in one run: the text export of 30,000
// selected films against a bare read of the same fields in the same order;
// the HTML export of 30,000 films without pictures; the HTML export of 1,000
// films with four pictures each into an empty folder against decoding the
// same stored pictures (read beforehand), coding them again at the same
// quality and writing them and the same pages to the same files with the same
// writers and the same closing flush, on one thread and on as many threads as
// the export codes with; and the same export over the one before.
#include "CatalogMaker.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlExport.h"
#include "exportcore/TextExport.h"
#include "platform/Jpeg.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <thread>

namespace
{

// The cursor is opened from the database, and members are destroyed in reverse order of
// declaration, so rs goes before db. Keep this order.
struct Catalog
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
};

// The folder is made on the first call and shared by the catalogues and export targets;
// QTemporaryDir removes it with its content at exit.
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
        // The new file's pages on the disk now, not in the first timed flush.
        (void)SyncExportFolder(Scratch().path());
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
    // The fixed seed gives the text export and the bare read the same film order.
    std::mt19937 shuffle(7);
    std::shuffle(films.recNos.begin(), films.recNos.end(), shuffle);
    return films;
}

// Every box is switched on first; then the four picture boxes alone follow the argument, so the
// text fields stay the same in all benchmarks.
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

// MakeCurrent moves the shared cursor to the k-th selected film and must come before Read, which
// takes the fields from that cursor. One FilmTexts object is reused for all films.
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

// The request is prepared once, outside the timed loop, and every iteration passes the same
// folder.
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

// The JPEG quality of the default settings.
constexpr int kQuality = 80;

HtmlExportRequest PictureRequest(const QString &folder)
{
    Catalog &c = Films(1000, true);
    HtmlExportRequest r;
    r.folder = Scratch().filePath(folder);
    r.films = Selected(*c.rs);
    r.boxes = Boxes(true);
    r.recordCount = c.rs->RecordCount();
    r.jpegQuality = kQuality;
    return r;
}

void ExportPictures(benchmark::State &state, bool overOld)
{
    const HtmlExportRequest r = PictureRequest(QStringLiteral("html1000"));
    for (auto _ : state)
    {
        if (!overOld)
        {
            state.PauseTiming();
            QDir(r.folder).removeRecursively();
            state.ResumeTiming();
        }
        const HtmlExportResult result = WriteHtmlExport(r);
        if (!result.status || result.pictures != 4000)
            state.SkipWithError("the export failed");
    }
}

void BM_HtmlExport1000Pictures(benchmark::State &state)
{
    ExportPictures(state, false);
}

// Every picture of the last export's pages removed before the new ones are written.
void BM_HtmlExport1000PicturesOverOld(benchmark::State &state)
{
    ExportPictures(state, true);
}

// The files of one export, in the order it writes them: each page's pictures
// (the stored bytes they are coded from), then the page.
struct ExportFile
{
    bool picture;
    QString name;
    QByteArray bytes;
};

std::vector<ExportFile> ExportFiles()
{
    const HtmlExportRequest r = PictureRequest(QStringLiteral("model"));
    const HtmlExportResult model = WriteHtmlExport(r);
    (void)SyncExportFolder(r.folder);
    // Every field of the model holds a picture that decodes, so the pages name
    // them in film order, each film's in field order.
    std::vector<QByteArray> stored;
    for (int k = 0; k < r.films.Count(); ++k)
    {
        r.films.MakeCurrent(k);
        for (const ExportPictureField &f : ExportPictureFields())
            stored.push_back(r.films.cursor->FieldBytes(f.field));
    }
    std::vector<ExportFile> files;
    size_t next = 0;
    const QRegularExpression ref(QStringLiteral("<IMG SRC='PIX/([^']+)'"));
    for (const QString &page : model.pages)
    {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "cannot read %s\n", qPrintable(page));
        const QByteArray bytes = file.readAll();
        for (auto it = ref.globalMatch(QString::fromLatin1(bytes)); it.hasNext();)
        {
            const QString name = it.next().captured(1);
            files.push_back({true, name, next < stored.size() ? stored[next] : QByteArray()});
            ++next;
        }
        files.push_back({false, QFileInfo(page).fileName(), bytes});
    }
    if (next != stored.size())
        std::fprintf(stderr, "the model export names %zu of %zu pictures\n", next, stored.size());
    return files;
}

// The stored picture decoded and coded again at the export's quality.
QByteArray Recode(const QByteArray &stored)
{
    QImage image;
    QByteArray coded;
    int64_t size = 0;
    if (!DecodeJpegBuffer(image, stored) || !EncodeJpegBuffer(image, coded, size, kQuality))
        return {};
    coded.truncate(qsizetype(size));
    return coded;
}

// As many threads as the export codes pictures with on this machine.
size_t CodingThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores > 1 ? cores - 1 : 2, 2, 8);
}

// The same 34 pages and 4,000 pictures, each picture decoded and coded again
// at the same quality, written into an empty folder: the pictures coded on
// `threads` threads (an even share each, all coded before the first write;
// one thread codes each just before writing it).
void WriteSameFiles(benchmark::State &state, size_t threads)
{
    const std::vector<ExportFile> files = ExportFiles();
    if (std::count_if(files.begin(), files.end(), [](const ExportFile &f) { return f.picture; }) !=
        4000)
        state.SkipWithError("the model export has not 4,000 pictures");
    const QString folder = Scratch().filePath(QStringLiteral("bytes"));
    const QString pix = folder + QStringLiteral("/PIX/");
    std::vector<QByteArray> coded(files.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
        if (!QDir().mkpath(pix))
            state.SkipWithError("no folder");
        if (threads > 1)
        {
            std::vector<std::thread> pool;
            for (size_t t = 0; t < threads; ++t)
                pool.emplace_back([&, t] {
                    for (size_t i = t; i < files.size(); i += threads)
                        if (files[i].picture)
                            coded[i] = Recode(files[i].bytes);
                });
            for (std::thread &thread : pool)
                thread.join();
        }
        for (size_t i = 0; i < files.size(); ++i)
        {
            const ExportFile &f = files[i];
            if (f.picture && threads <= 1)
                coded[i] = Recode(f.bytes);
            if (f.picture && coded[i].isEmpty())
                state.SkipWithError("a picture did not code");
            const Status written =
                f.picture ? WriteNewExportFile(pix + f.name, coded[i])
                          : WriteExportFile(folder + QLatin1Char('/') + f.name, f.bytes, false);
            if (!written)
                state.SkipWithError("write failed");
        }
        if (!SyncExportFolder(folder))
            state.SkipWithError("flush failed");
    }
}

void BM_CodeAndWriteSameFiles(benchmark::State &state)
{
    WriteSameFiles(state, 1);
}

void BM_CodeOnThreadsAndWriteSameFiles(benchmark::State &state)
{
    WriteSameFiles(state, CodingThreads());
}

BENCHMARK(BM_TextExport30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExport30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExport1000Pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeAndWriteSameFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeOnThreadsAndWriteSameFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlExport1000PicturesOverOld)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
