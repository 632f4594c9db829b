// Editor page figures, each against the frame source's own decoding of the
// same frames in the same run:
//  - dragging the fine slider over a 640x480 MPEG-4 film (one position per
//    step, and a drag that skips 4 frames per step), through the slider's own
//    signals, so the event mapping and the preview drawing are included;
//  - a set of three random screenshots of a 90-minute film;
//  - opening a 700 MB film: the technical values, then the first frame.
// The two films are made once by ffmpeg into TVK_BENCH_FILMS.

#include "BenchStatus.h"
#include "app/FrmMain.h"
#include "editor/EditorPage.h"
#include "editor/TrackBar.h"
#include "media/ScreenshotPicker.h"
#include "media/TechnicalTexts.h"
#include "media/cAVIFrameExtract.h"
#include "media/clsAVIInfo.h"
#include "FakeDialogs.h"
#include "widgets/PictureBox.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

// 60 s and 90 min at 25 fps, a key frame every 250 frames (10 s), about
// 1 Mbit/s video and 128 kbit/s audio, the shape of a film on a CD.
QString FilmPath(const char *name)
{
    return QStringLiteral(TVK_BENCH_FILMS "/") + QLatin1String(name);
}

bool MakeFilm(const char *name, int seconds, const char *videoRate)
{
    const QString path = FilmPath(name);
    if (QFileInfo(path).size() > 0)
        return true;
    QDir().mkpath(QStringLiteral(TVK_BENCH_FILMS));
    const QString command =
        QStringLiteral("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:"
                       "duration=%1 -f lavfi -i sine=frequency=440:duration=%1 -c:v mpeg4 "
                       "-vtag XVID -g 250 -bf 0 -b:v %2 -minrate %2 -maxrate %2 -bufsize %2 "
                       "-c:a libmp3lame -b:a 128k '%3.tmp.avi' && mv '%3.tmp.avi' '%3'")
            .arg(seconds)
            .arg(QLatin1String(videoRate), path);
    std::fprintf(stderr, "making %s (%d s)...\n", name, seconds);
    return std::system(command.toLocal8Bit().constData()) == 0;
}

const char *kShortFilm = "drag_640x480.avi";
const char *kLongFilm = "film_90min.avi";

// The main window with the editor on a fresh catalogue, on the New page.
struct Editor
{
    QTemporaryDir home;
    FakeDialogs dialogs;
    std::unique_ptr<FrmMain> main;
    EditorPage *page = nullptr;

    Editor()
    {
        qputenv("TVK_HOME", home.path().toUtf8());
        InstallDialogs(&dialogs);
        main = std::make_unique<FrmMain>();
        page = static_cast<EditorPage *>(
            main->RegisterPage(std::make_unique<EditorPage>(*main), {2, 3}));
        AppState &s = main->State();
        const QString catalog = home.filePath(QStringLiteral("tvk.mdb"));
        MustSucceed(WriteTemplate(kCatalogTemplate, catalog), "template");
        MustSucceed(Database::OpenDatabase(catalog, false, s.m_dbCatalog), "catalogue");
        MustSucceed(s.m_dbCatalog->OpenRecordset(QStringLiteral("Storage"), s.m_rsCatalog),
                    "films");
        s.m_rsCatalog->MoveFirst();
        s.g_sCatalogPath = catalog;
        main->show();
        main->ShowPage(PageId::New);
    }
    ~Editor()
    {
        main.reset();
        InstallDialogs(nullptr);
    }
    void Open(const QString &file)
    {
        dialogs.files.push_back(file);
        page->Controls().ComOpen->click();
    }
};

// The mouse button let go over a slider, as the user ends a drag.
void LetGo(TrackBar *slider)
{
    const QPointF at = QRectF(slider->rect()).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
}

std::map<std::string, double> g_perItem; // seconds per position / per set / per open

void Record(const std::string &name, benchmark::State &state, double seconds, int64_t items)
{
    state.SetItemsProcessed(items);
    g_perItem[name] = seconds / double(items);
}

// Fine slider stepped by the user `step` frames at a time, from the start of
// the range: each step is one Scroll with a redraw of the preview.
void BM_FineSliderDrag(benchmark::State &state)
{
    const int step = int(state.range(0));
    Editor editor;
    editor.Open(FilmPath(kShortFilm));
    TrackBar *fine = editor.page->Controls().PositionP;
    fine->setSingleStep(step);
    int64_t positions = 0;
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        editor.page->Controls().Position->SetValue(0);
        LetGo(editor.page->Controls().Position);
        state.ResumeTiming();
        clock.start();
        for (int i = 0; i < 200; ++i)
            fine->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        seconds += double(clock.nsecsElapsed()) / 1e9;
        positions += 200;
        benchmark::DoNotOptimize(editor.page->Controls().movie->Image().constBits());
    }
    if (editor.page->Controls().Position->value() != 200 * step)
        state.SkipWithError("the slider did not move the coarse position");
    Record("drag/" + std::to_string(step), state, seconds, positions);
}

// The frame source alone decoding the same frames in the same order.
void BM_FrameSourceSteps(benchmark::State &state)
{
    const int step = int(state.range(0));
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    cAVIFrameExtract frames;
    MustSucceed(frames.setFilename(FilmPath(kShortFilm)), "film");
    int64_t positions = 0;
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        frames.FrameImage(1);
        state.ResumeTiming();
        clock.start();
        for (int i = 1; i <= 200; ++i)
            benchmark::DoNotOptimize(frames.FrameImage(i * step).constBits());
        seconds += double(clock.nsecsElapsed()) / 1e9;
        positions += 200;
    }
    InstallDialogs(nullptr);
    Record("decode/" + std::to_string(step), state, seconds, positions);
}

void BM_RandomShotSet(benchmark::State &state)
{
    Editor editor;
    editor.Open(FilmPath(kLongFilm));
    editor.page->Random().Seed(1);
    int64_t sets = 0;
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state)
    {
        clock.start();
        editor.page->Controls().ComAutoScrShots->click();
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++sets;
    }
    if (editor.page->g_lFrameCount < 134990)
        state.SkipWithError("unexpected frame count");
    state.counters["frames"] = editor.page->g_lFrameCount;
    Record("shots", state, seconds, sets);
}

// The same frames (the same seed draws the same sets) decoded by the frame
// source alone.
void BM_FrameSourceRandomFrames(benchmark::State &state)
{
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    cAVIFrameExtract frames;
    MustSucceed(frames.setFilename(FilmPath(kLongFilm)), "film");
    clsAVIInfo reader;
    MustSucceed(reader.ReadFile(FilmPath(kLongFilm)) ? Status::Ok()
                                                     : Status::Error(QStringLiteral("not read")),
                "film values");
    const int32_t count = int32_t(reader.numFrames());
    RandomSource random(1);
    const auto next = [&frames](int32_t p) { return frames.AVIStreamNearestNextKeyFrame(p); };
    int64_t sets = 0;
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state)
    {
        clock.start();
        for (int32_t frame : TakeRandomShotFrames(random, count, next))
            benchmark::DoNotOptimize(frames.FrameImage(frame).constBits());
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++sets;
    }
    InstallDialogs(nullptr);
    Record("decode3", state, seconds, sets);
}

void BM_OpenFilm(benchmark::State &state)
{
    Editor editor;
    int64_t opens = 0;
    QElapsedTimer clock;
    double seconds = 0;
    double textSeconds = 0;
    for (auto _ : state)
    {
        clock.start();
        // The technical values alone, as the processing routine reads them first.
        clsAVIInfo reader;
        benchmark::DoNotOptimize(reader.ReadFile(FilmPath(kLongFilm)));
        benchmark::DoNotOptimize(MakeTechnicalTexts(reader).m_sTime.size());
        textSeconds += double(clock.nsecsElapsed()) / 1e9;
        clock.start();
        editor.Open(FilmPath(kLongFilm));
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++opens;
    }
    if (editor.page->Controls().movie->Image().isNull() || editor.page->m_sTime != "01:30:00")
        state.SkipWithError("the film did not open");
    state.counters["values_ms"] = textSeconds / double(opens) * 1000.0;
    Record("open", state, seconds, opens);
    g_perItem["values"] = textSeconds / double(opens);
}

void BM_FrameSourceOpen(benchmark::State &state)
{
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    int64_t opens = 0;
    QElapsedTimer clock;
    double seconds = 0;
    for (auto _ : state)
    {
        clock.start();
        cAVIFrameExtract frames;
        MustSucceed(frames.setFilename(FilmPath(kLongFilm)), "film");
        benchmark::DoNotOptimize(frames.FrameImage(1).constBits());
        seconds += double(clock.nsecsElapsed()) / 1e9;
        ++opens;
    }
    InstallDialogs(nullptr);
    Record("decodeopen", state, seconds, opens);
}

BENCHMARK(BM_FineSliderDrag)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSourceSteps)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomShotSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSourceRandomFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFilm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSourceOpen)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    const auto ms = [](double s) { return s * 1000.0; };
    std::printf("\nEditor page figures (each against the frame source on the same frames)\n");
    for (int step : {1, 5})
    {
        const double drag = g_perItem["drag/" + std::to_string(step)];
        const double decode = g_perItem["decode/" + std::to_string(step)];
        std::printf("fine slider, %d frame(s) per step: %.0f positions/s (%.2f ms each), "
                    "frame source %.2f ms, ratio %.2f\n",
                    step, 1.0 / drag, ms(drag), ms(decode), drag / decode);
    }
    std::printf("random screenshot set, 90-minute film: %.1f ms (frame source %.1f ms, "
                "ratio %.2f)\n",
                ms(g_perItem["shots"]), ms(g_perItem["decode3"]),
                g_perItem["shots"] / g_perItem["decode3"]);
    std::printf("opening the %lld MB film: technical values %.1f ms, first frame shown at "
                "%.1f ms (frame source open + first frame %.1f ms)\n",
                (long long)(QFileInfo(FilmPath(kLongFilm)).size() / 1000000),
                ms(g_perItem["values"]), ms(g_perItem["open"]), ms(g_perItem["decodeopen"]));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!MakeFilm(kShortFilm, 60, "1000k") || !MakeFilm(kLongFilm, 5400, "900k"))
    {
        std::fprintf(stderr, "could not make the films with ffmpeg\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
