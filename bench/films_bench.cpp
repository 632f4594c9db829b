// Films page figures on generated catalogues of 30,000 and 100,000 films,
// the list rebuild measured against a bare SQLite SELECT of the same rows in
// the same run:
//  - AddChildItems against SELECT of fields 0-16 into a vector of texts;
//  - header-click sorts by "Размер" (number key) and "Название" (text);
//  - opening the filter window (and filling its ten boxes alone, by the
//    list's walk and by the record cursor), applying a filter;
//  - "Начать поиск" for a title only the last film has, the annotation search
//    over every film;
//  - one new film saved until the list shows it, by its notice and by a rebuild;
//  - resident memory with the 100,000-film list built.
// Catalogues are kept in TVK_BENCH_DATA (default: bench-data in the current
// folder) and made once with the foundation's generator.
#include "BenchStatus.h"
#include "BenchTimer.h"
#include "CatalogMaker.h"

#include "FakeDialogs.h"
#include "app/AppState.h"
#include "app/FrmMain.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmsPage.h"
#include "browser/FrmFilter.h"
#include "platform/MainMod.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

// Under callgrind (--collect-atstart=no) only the notice path is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TVK_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define TVK_COUNT_TOGGLE() ((void)0)
#endif

namespace
{

QString CatalogOf(int films, bool pictures = true)
{
    QString dir = qEnvironmentVariable("TVK_BENCH_DATA");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    const QString path =
        dir + (pictures ? QStringLiteral("/films%1.mdb") : QStringLiteral("/films%1-texts.mdb"))
                  .arg(films);
    if (!QFileInfo::exists(path))
    {
        std::fprintf(stderr, "making %s ...\n", qPrintable(path));
        const Status made = MakeBenchCatalog(path, films, pictures);
        if (!made)
            qFatal("cannot make the catalogue: %s", qPrintable(made.error));
    }
    return path;
}

// The program's main window with the Films page open on a catalogue.
struct Program
{
    // The form owns the page once it is registered, so page is a plain pointer that must not be
    // used after form is gone.
    std::unique_ptr<FrmMain> form;
    FilmsPage *page = nullptr;
    QString path;
};

// One window per film count, kept for the whole run. It is emptied in main, while the QApplication
// still exists.
std::map<int, Program> g_programs;

// A catalogue without pictures is kept under the negative count.
Program &ProgramFor(int films, bool pictures = true)
{
    Program &program = g_programs[pictures ? films : -films];
    if (program.form)
        return program;
    program.path = CatalogOf(films, pictures);
    MustSucceed(WriteDefaultSettings(QStringLiteral("global.ini")), "settings");
    MustSucceed(IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), program.path,
                         ProgramFile(QStringLiteral("global.ini"))),
                "settings");
    program.form = std::make_unique<FrmMain>();
    auto page = std::make_unique<FilmsPage>(*program.form);
    program.page = page.get();
    program.form->RegisterPage(std::move(page), {1});
    program.form->resize(1024, 768);
    program.form->show();
    program.form->Form_Load();
    return program;
}

// A negative count: that many films without pictures (the million).
FilmsPage &PageFor(benchmark::State &state)
{
    const int films = static_cast<int>(state.range(0));
    return *ProgramFor(std::abs(films), films > 0).page;
}

// The reference: fields 0-16 of every record, in key order, as texts.
size_t BareSelect(const QString &path)
{
    // Each call opens and closes its own connection, so both are part of the reference time.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    // The seventeen columns must match the array size and the loop bound below. The column named
    // key is quoted because KEY is an SQL keyword.
    sqlite3_prepare_v2(db,
                       "SELECT MovieName, Label, Janr, Year, Country, Company, Regisser, Role, "
                       "Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User "
                       "FROM Storage ORDER BY \"key\"",
                       -1, &select, nullptr);
    std::vector<std::array<QString, 17>> rows;
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        std::array<QString, 17> &row = rows.emplace_back();
        for (int column = 0; column < 17; ++column)
        {
            // The text is fetched before its length, since the conversion to UTF-8 may change the
            // byte count. SQLite's buffer is valid only until the next step, so it is copied into
            // a QString at once; a NULL column gives a null pointer and length 0, hence a null
            // string.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, column));
            row[static_cast<size_t>(column)] =
                QString::fromUtf8(text, sqlite3_column_bytes(select, column));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    return rows.size();
}

// List and reference alternate within each iteration and have separate timers, so a change in
// machine load tends to hit both. The time printed by the library covers the two together; the
// counters tell them apart. The ratio divides the sums, as the iteration count cancels out.
void BM_AddChildItems(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    const QString path = ProgramFor(static_cast<int>(state.range(0))).path;
    double list = 0, bare = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        page.AddChildItems();
        list += Ms(timer);
        timer.restart();
        benchmark::DoNotOptimize(BareSelect(path));
        bare += Ms(timer);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["list_ms"] = list / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = list / bare;
    state.counters["rows"] = page.m_model->Count();
}

// Lets the event loop do what is left (layout, painting) before a figure is taken.
void Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// One new film saved as the editor saves it, until the list shows its row:
// by the notice of its key (one row) against the full rebuild it replaced,
// alternately in the same run. The film is deleted again between runs, and
// what its deletion leaves to the event loop is done before the next is timed.
void BM_SaveNewFilm(benchmark::State &state)
{
    // Without pictures: the list reads none, and the daily backup the start
    // makes of the file is small.
    FilmsPage &page = *ProgramFor(static_cast<int>(state.range(0)), false).page;
    AppState &s = page.Form().State();
    RecordCursor &rs = *s.m_rsCatalog;
    double notice = 0, rebuild = 0, saving = 0, noticeOnly = 0, events = 0, paint = 0, idle = 0;
    int shown = 0;
    const auto save = [&](int n) {
        MustSucceed(rs.AddNew(), "add");
        rs.SetField(0, QStringLiteral("Bench film %1").arg(n));
        MustSucceed(rs.Update(), "save");
        rs.MoveLast();
        return rs.Key();
    };
    const auto drop = [&](int64_t key) {
        rs.MoveLast();
        MustSucceed(rs.Delete(), "delete");
        rs.MoveLast();
        page.Form().Notice().FilmRemoved(key);
        page.Build(1);
        Settle();
    };
    // The start's own daily backup reads the whole file: wait until a film
    // can be written and deleted again.
    for (int tries = 0;; ++tries)
    {
        MustSucceed(rs.AddNew(), "add");
        rs.SetField(0, QStringLiteral("Bench warm-up"));
        Status done = rs.Update();
        if (done)
        {
            rs.MoveLast();
            const int64_t key = rs.Key();
            done = rs.Delete();
            rs.MoveLast();
            if (!done)
                page.Form().Notice().FilmAdded(key); // deleted on the next try
            else
                break;
        }
        else
            rs.CancelUpdate();
        if (tries == 3000)
            MustSucceed(done, "warm-up");
        QThread::msleep(100);
        QCoreApplication::processEvents();
    }
    page.Build(1);
    Settle();
    int n = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        int64_t key = save(++n);
        saving += Ms(timer);
        QElapsedTimer told;
        told.start();
        TVK_COUNT_TOGGLE();
        page.Form().Notice().FilmAdded(key);
        noticeOnly += Ms(told);
        // The first pass lays the list out, the second paints it.
        told.restart();
        QCoreApplication::processEvents();
        events += Ms(told);
        told.restart();
        QCoreApplication::processEvents();
        paint += Ms(told);
        TVK_COUNT_TOGGLE();
        notice += Ms(timer);
        told.restart();
        QCoreApplication::processEvents();
        idle += Ms(told);
        shown += page.m_model->IndexOfKey(key) >= 0;
        drop(key);

        timer.restart();
        key = save(++n);
        page.AddChildItems();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        rebuild += Ms(timer);
        shown += page.m_model->IndexOfKey(key) >= 0;
        drop(key);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["notice_ms"] = notice / iterations;
    state.counters["rebuild_ms"] = rebuild / iterations;
    state.counters["ratio"] = notice / rebuild;
    state.counters["save_ms"] = saving / iterations;
    state.counters["row_ms"] = noticeOnly / iterations;
    state.counters["events_ms"] = events / iterations;
    state.counters["paint_ms"] = paint / iterations;
    state.counters["idle_ms"] = idle / iterations;
    state.counters["shown"] = shown / (2 * iterations);
    state.counters["rows"] = page.m_model->Count();
}

void Rebuilt(FilmsPage &page)
{
    page.Controls().CombFind->setCurrentIndex(0);
    page.Form().State().g_iSortColumn = 0;
    page.AddChildItems();
}

// A click on the header of 1-based list column `column`, as the mouse gives it.
void ClickHeader(FilmsPage &page, int column)
{
    QHeaderView *header = page.Controls().ListView->header();
    const int logical = column - 1;
    const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                    header->height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &event);
    }
}

void SortBy(benchmark::State &state, int column)
{
    FilmsPage &page = PageFor(state);
    double total = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        ClickHeader(page, column);
        total += Ms(timer);
    }
    if (page.Form().State().g_iSortColumn != column)
        state.SkipWithError("the header click did not reach the list");
    state.counters["click_ms"] = total / static_cast<double>(state.iterations());
}

void BM_SortBySize(benchmark::State &state)
{
    // List columns run one ahead of the fields in BareSelect: the title is field 0 and column 1,
    // the size is field 12 and column 13.
    SortBy(state, 13);
}

void BM_SortByTitle(benchmark::State &state)
{
    SortBy(state, 1);
}

// Filling the filter window's boxes as the page does it (`byCursor`: by the
// record cursor's walk, the way without the list's index walk).
void FilterFill(benchmark::State &state, bool byCursor)
{
    FilmsPage &page = PageFor(state);
    AppState &s = page.Form().State();
    FrmFilter filter(&page.Form(), QString(), {});
    double total = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        filter.Fill(byCursor ? FilmFilter::FillBoxes(*s.m_rsCatalog, QLocale::system())
                             : FilmFilter::FillBoxes(s.m_dbCatalog.get(), *s.m_rsCatalog,
                                                     QLocale::system()));
        total += Ms(timer);
    }
    state.counters["fill_ms"] = total / static_cast<double>(state.iterations());
    state.counters["genres"] = filter.Box(0)->count();
    state.counters["directors"] = filter.Box(2)->count();
}

void BM_FilterOpenFill(benchmark::State &state)
{
    FilterFill(state, false);
}

void BM_FilterOpenFillByCursor(benchmark::State &state)
{
    FilterFill(state, true);
}

// The "Фильтр" button until its window is on the screen: the window made,
// the boxes filled, the window laid out and shown (then closed at once).
void BM_FilterOpen(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    double total = 0;
    int directors = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        double shown = 0;
        QTimer::singleShot(0, [&] {
            shown = Ms(timer);
            if (auto *filter = qobject_cast<FrmFilter *>(QApplication::activeModalWidget()))
            {
                directors = filter->Box(2)->count();
                filter->reject();
            }
        });
        page.Controls().ComFilter->click();
        total += shown;
    }
    state.counters["open_ms"] = total / static_cast<double>(state.iterations());
    state.counters["directors"] = directors;
}

// Everything after the walk with many different entries (as many directors,
// countries, ... as a large hand-made catalogue may have): each box given
// `range(1)` different values (two items each in the boxes split at commas;
// the walk passes on only values it has not met), the entries sorted, the
// window made, filled and shown.
void BM_FilterOpenManyEntries(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    const int count = static_cast<int>(state.range(1));
    std::array<QVariantList, FilmFilter::kBoxCount> values;
    for (int b = 0; b < FilmFilter::kBoxCount; ++b)
        for (int i = 0; i < count; ++i)
            values[size_t(b)].append(QStringLiteral("Режиссёр %1, Страна %2")
                                         .arg((i * 7919) % count, 6, 10, QLatin1Char('0'))
                                         .arg(count - i, 6, 10, QLatin1Char('0')));
    std::array<double, 3> phases{};
    int entries = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        const FilmFilter::BoxEntries sorted =
            FilmFilter::BoxesFiller().AddAndSort(values, QLocale::system());
        phases[0] += Ms(timer);
        FrmFilter filter(&page.Form(), QString(), {});
        filter.Fill(sorted);
        phases[1] += Ms(timer);
        filter.show();
        QCoreApplication::processEvents();
        phases[2] += Ms(timer);
        entries = filter.Box(2)->count();
        filter.hide();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["sorted_ms"] = phases[0] / iterations;
    state.counters["fill_ms"] = (phases[1] - phases[0]) / iterations;
    state.counters["show_ms"] = (phases[2] - phases[1]) / iterations;
    state.counters["open_ms"] = phases[2] / iterations;
    state.counters["directors"] = entries;
}

void BM_FilterApply(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    FilmFilter::BoxTexts texts;
    texts[0] = QStringLiteral("драма");
    texts[1] = QStringLiteral("россия");
    double total = 0;
    for (auto _ : state)
    {
        // DelFilterItems shortens the list, so each iteration needs the full one again. The
        // rebuild is left out of the library's time by the pause and out of apply_ms because the
        // timer starts later.
        state.PauseTiming();
        Rebuilt(page);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page.DelFilterItems(texts);
        total += Ms(timer);
    }
    state.counters["apply_ms"] = total / static_cast<double>(state.iterations());
    state.counters["kept"] = page.m_model->Count();
    // The shared page gets its full list back, as later benchmarks use the same window.
    Rebuilt(page);
}

void BM_FindLastTitle(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    Rebuilt(page);
    const int films = std::abs(static_cast<int>(state.range(0)));
    page.Controls().CombFind->setCurrentIndex(0);
    page.Controls().TextFind->setText(QStringLiteral("номер %1:").arg(films));
    double total = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        page.Controls().ComFind->click();
        total += Ms(timer);
    }
    state.counters["find_ms"] = total / static_cast<double>(state.iterations());
    state.counters["found_row"] = page.m_model->Current();
}

void BM_FindAnnotation(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    Rebuilt(page);
    page.Controls().CombFind->setCurrentIndex(5);
    page.Controls().TextFind->setText(QStringLiteral("nowhere in any annotation"));
    double total = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        page.Controls().ComFind->click();
        total += Ms(timer);
    }
    state.counters["find_ms"] = total / static_cast<double>(state.iterations());
    page.Controls().CombFind->setCurrentIndex(0);
}

// A line such as "VmRSS:   123456 kB" loses its six-character label and the padding, and the part
// before the next blank gives 123456. The result is -1 if the file cannot be opened or has no such
// line.
long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

void BM_ListMemory(benchmark::State &state)
{
    FilmsPage &page = PageFor(state);
    for (auto _ : state)
        page.AddChildItems();
    int64_t pixels = 0;
    for (const PictureBox *box :
         {page.Controls().Image0, page.Controls().PicFaceV, page.Controls().PicTempHid})
        pixels += int64_t(box->Picture().width()) * box->Picture().height();
    state.counters["rss_MB"] = static_cast<double>(ResidentKb()) / 1024.0;
    state.counters["rows"] = page.m_model->Count();
    state.counters["picture_px"] = static_cast<double>(pixels);
}

} // namespace

BENCHMARK(BM_AddChildItems)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveNewFilm)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_SortBySize)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SortByTitle)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FilterOpen)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterOpenManyEntries)->Args({100000, 20000})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterOpenFill)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterOpenFillByCursor)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterApply)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindLastTitle)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FindAnnotation)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
// A million films without pictures (--benchmark_filter=Million).
BENCHMARK(BM_SortBySize)->Name("Million/SortBySize")->Arg(-1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortByTitle)->Name("Million/SortByTitle")->Arg(-1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterApply)->Name("Million/FilterApply")->Arg(-1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindLastTitle)->Name("Million/FindLastTitle")->Arg(-1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindAnnotation)->Name("Million/FindAnnotation")->Arg(-1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application object and therefore destroyed after it, so the folder
    // outlasts everything that may still use it.
    QTemporaryDir home;
    qputenv("TVK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows must go while the QApplication is alive, since a global map would otherwise be
    // destroyed after main returns. The dialogs stay installed until then and are taken out before
    // the local object ends.
    g_programs.clear();
    InstallDialogs(nullptr);
    return 0;
}
