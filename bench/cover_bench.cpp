// Cover page figures, in one run:
//  - entering the page (reading the film, decoding its cover, composing the
//    sheet and drawing it on screen) for a 1000 x 1000 cover and a
//    3,000-character annotation, against decoding that cover alone;
//  - writing the sheet's PDF, with the file's size.

#include "BenchStatus.h"
#include "app/FrmMain.h"
#include "cover/CoverPage.h"
#include "cover/CoverPrint.h"
#include "FakeDialogs.h"
#include "platform/Jpeg.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace
{

// A cover like a scanned one: soft gradients, a few shapes, some grain.
QImage MakeCover(int side)
{
    QImage cover(side, side, QImage::Format_RGB888);
    QPainter painter(&cover);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(20, 40, 90));
    gradient.setColorAt(1, QColor(200, 120, 40));
    painter.fillRect(cover.rect(), gradient);
    painter.setBrush(QColor(240, 230, 200));
    painter.drawEllipse(QPoint(side / 3, side / 3), side / 5, side / 6);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), side / 12, QFont::Bold));
    painter.drawText(QRect(0, side * 2 / 3, side, side / 4), Qt::AlignCenter,
                     QStringLiteral("SOLARIS"));
    // Painting has to be over before scanLine gives direct access to the pixels.
    painter.end();
    // A fixed seed gives the same grain, and so the same work for the decoder, in each run.
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y)
    {
        uchar *line = cover.scanLine(y);
        // Runs over bytes, three per pixel, so each channel gets its own grain of -8 to 8. The
        // clamp keeps 250 + 8 at 255, where a plain cast would wrap it to 2.
        for (int x = 0; x < side * 3; ++x)
            line[x] = uchar(std::clamp(int(line[x]) + int(random.bounded(17)) - 8, 0, 255));
    }
    return cover;
}

// Repeats the word list in order; each 40th word ends a sentence and a line instead of being
// followed by a space. The text overshoots by part of a word at most and is then cut to exactly
// `length` characters.
QString MakeAnnotation(int length)
{
    static const char *words[] = {"the",   "station", "orbits",  "a",     "distant", "planet",
                                  "whose", "ocean",   "answers", "every", "memory",  "of",
                                  "its",   "guests",  "with",    "forms", "taken",   "from"};
    QString text;
    for (int n = 0; text.size() < length; ++n)
    {
        text += QLatin1String(words[n % 18]);
        text += (n % 40 == 39) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text.left(length);
}

// The main window with the Cover page on a catalogue of one film.
struct Cover
{
    QTemporaryDir home;
    FakeDialogs dialogs;
    std::unique_ptr<FrmMain> main;
    // Borrowed: ownership went to the window in RegisterPage, so the pointer is good only while
    // `main` lives.
    CoverPage *page = nullptr;
    QByteArray jpeg;

    Cover()
    {
        // Set before the window is built, so that any read of the variable from then on gives the
        // temporary folder.
        qputenv("TVK_HOME", home.path().toUtf8());
        InstallDialogs(&dialogs);
        main = std::make_unique<FrmMain>();
        page =
            static_cast<CoverPage *>(main->RegisterPage(std::make_unique<CoverPage>(*main), {4}));
        AppState &s = main->State();
        const QString catalog = home.filePath(QStringLiteral("tvk.mdb"));
        MustSucceed(WriteTemplate(kCatalogTemplate, catalog), "template");
        MustSucceed(Database::OpenDatabase(catalog, false, s.m_dbCatalog), "catalogue");
        MustSucceed(s.m_dbCatalog->OpenRecordset(QStringLiteral("Storage"), s.m_rsCatalog),
                    "films");
        s.g_sCatalogPath = catalog;
        int64_t size = 0;
        MustSucceed(EncodeJpegBuffer(MakeCover(1000), jpeg, size, 80), "JPEG");
        // The encoder reports the stream's length separately; cutting the buffer to it keeps
        // anything beyond the stream out of both the stored field and the decoding benchmark.
        jpeg.truncate(qsizetype(size));
        RecordCursor &rs = *s.m_rsCatalog;
        // No film is added: the template's first row is edited in place, and the cursor returns to
        // it before the page is shown.
        rs.MoveFirst();
        MustSucceed(rs.Edit(), "cover");
        rs.SetField(QStringLiteral("MovieName"), QStringLiteral("Solaris"));
        rs.SetField(QStringLiteral("Annotation"), MakeAnnotation(3000));
        rs.SetField(QStringLiteral("FrontFace"), jpeg);
        MustSucceed(rs.Update(), "cover");
        rs.MoveFirst();
        main->show();
        main->ShowPage(PageId::Cover);
    }
    // The window goes first, while the dialogs it may call are still installed and alive; only
    // then is the pointer to the member withdrawn.
    ~Cover()
    {
        main.reset();
        InstallDialogs(nullptr);
    }
};

// Made on first use and dropped before the application object goes: a
// window outliving QApplication crashes at exit.
std::unique_ptr<Cover> g_cover;

// Called from the benchmark bodies, which run after main has made the QApplication that the window
// needs. Each body calls it ahead of its timed loop, so the cost of building the window stays out
// of the figures.
Cover &TheCover()
{
    if (!g_cover)
        g_cover = std::make_unique<Cover>();
    return *g_cover;
}

// Seconds per pass under each benchmark's short name, kept for PrintSummary; the entry "pdfbytes"
// holds a file size instead.
std::map<std::string, double> g_seconds;

// The library may call a benchmark several times while it looks for a suitable number of passes;
// each call overwrites the entry, so the last one counts. For example, 0.5 s over 20 passes is
// stored as 0.025 and shown as 25 ms. With no passes the entry stays as it was, and the counter
// divides by 1 instead of 0.
void Record(const char *name, benchmark::State &state, double seconds, int64_t count)
{
    if (count > 0)
        g_seconds[name] = seconds / double(count);
    state.counters["ms"] = seconds / double(std::max<int64_t>(1, count)) * 1000.0;
}

void BM_DecodeCover(benchmark::State &state)
{
    const QByteArray &jpeg = TheCover().jpeg;
    QElapsedTimer clock;
    double seconds = 0;
    int64_t count = 0;
    for (auto _ : state)
    {
        clock.start();
        // A new image for each pass, so no pixels are reused; it is released after the clock has
        // been read.
        QImage image;
        MustSucceed(DecodeJpegBuffer(image, jpeg), "JPEG");
        benchmark::DoNotOptimize(image.constBits());
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++count;
    }
    Record("decode", state, seconds, count);
}

void BM_EnterCoverPage(benchmark::State &state)
{
    Cover &cover = TheCover();
    QElapsedTimer clock;
    double seconds = 0;
    int64_t count = 0;
    for (auto _ : state)
    {
        clock.start();
        // 4 is the number the page was registered under. Calling Build directly repeats the entry
        // without leaving the page in between; the page was already shown once when Cover was
        // made.
        cover.page->Build(4);
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++count;
    }
    Record("enter", state, seconds, count);
}

void BM_WriteCoverPdf(benchmark::State &state)
{
    Cover &cover = TheCover();
    const QString path = cover.home.filePath(QStringLiteral("cover.pdf"));
    QElapsedTimer clock;
    double seconds = 0;
    int64_t count = 0;
    for (auto _ : state)
    {
        clock.start();
        const Status status = WriteCoverPdf(cover.page->Sheet(), path, QStringLiteral("Solaris"));
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++count;
        if (!status)
            state.SkipWithError(status.error.toStdString().c_str());
    }
    Record("pdf", state, seconds, count);
    // Each pass writes the same path, so this is the size of the last PDF.
    g_seconds["pdfbytes"] = double(QFileInfo(path).size());
    state.counters["bytes"] = g_seconds["pdfbytes"];
}

// The parts of entering the page, for finding where its time goes.
void BM_ComposeSheet(benchmark::State &state)
{
    // The cover is decoded and the annotation made before the loop, which leaves only the
    // composing to be timed. The fonts come from the window's state, as set up for the program
    // itself.
    Cover &cover = TheCover();
    CoverInput input;
    input.title = QStringLiteral("Solaris");
    input.annotation = MakeAnnotation(3000);
    MustSucceed(DecodeJpegBuffer(input.cover, cover.jpeg), "JPEG");
    input.fontV = cover.main->State().m_fontV;
    input.fontH = cover.main->State().m_fontH;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeCoverSheet(input).texts.size());
}

void BM_RenderSheet(benchmark::State &state)
{
    // The reference stays usable because nothing in this loop rebuilds the page.
    const CoverSheet &sheet = TheCover().page->Sheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderCoverSheet(sheet, QSize(796, 1124), 96, 96).constBits());
}

BENCHMARK(BM_DecodeCover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterCoverPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCoverPdf)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    const double ms = 1000.0;
    std::printf("\nCover page figures (1000 x 1000 cover, 3,000-character annotation)\n");
    std::printf("entering the page: %.1f ms; decoding the cover alone: %.1f ms; ratio %.2f\n",
                g_seconds["enter"] * ms, g_seconds["decode"] * ms,
                g_seconds["enter"] / g_seconds["decode"]);
    std::printf("writing the PDF: %.1f ms, %.0f KB\n", g_seconds["pdf"] * ms,
                g_seconds["pdfbytes"] / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform when the application object is made, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary needs only g_seconds, so the window can go before it is printed.
    g_cover.reset();
    PrintSummary();
    return 0;
}
