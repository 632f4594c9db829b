// Statistics figures on a generated catalogue of 100,000 films, against a
// bare SQLite SELECT of the same nine columns into texts, in the same run:
//  - opening the Statistics window from the Films page (the walk of the
//    catalogue, the counting and the nine charts with their tables);
//  - the walk and the counting alone (what `tvk stats` does).
// The catalogue is kept in TVK_BENCH_DATA (default: bench-data in the current
// folder) and made once with the catalogue generator.
#include "BenchStatus.h"
#include "BenchTimer.h"
#include "CatalogMaker.h"

#include "FakeDialogs.h"
#include "app/FrmMain.h"
#include "browser/FilmListModel.h"
#include "browser/FilmsPage.h"
#include "browser/FrmStats.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/CollectionStats.h"
#include "storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

// Gives the path of the catalogue with this many films and makes it on first use. The count is
// part of the name, so 100000 gives films100000.mdb and catalogues of different sizes lie side by
// side.
QString CatalogOf(int films)
{
    QString dir = qEnvironmentVariable("TVK_BENCH_DATA");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/films%1.mdb").arg(films);
    // Only existence is checked: a file left by an earlier run is used as it is, so delete it
    // after changing the generator.
    if (!QFileInfo::exists(path))
    {
        std::fprintf(stderr, "making %s ...\n", qPrintable(path));
        const Status made = MakeBenchCatalog(path, films);
        if (!made)
            qFatal("cannot make the catalogue: %s", qPrintable(made.error));
    }
    return path;
}

// The reference: the nine columns the figures take, in key order, as texts.
size_t BareSelect(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT \"key\", Janr, Year, Country, Time, Resolution, FileLen, CDN, Video, "
        "User FROM Storage ORDER BY \"key\"",
        -1, &select, nullptr);
    // Rows are kept until the return, so the reference pays for building and storing the texts as
    // well as for stepping.
    std::vector<std::array<QString, 9>> rows;
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        std::array<QString, 9> &row = rows.emplace_back();
        for (int column = 0; column < 9; ++column)
        {
            // Column 0 is the key, selected only for the order, so the nine texts start at column
            // 1. The text is fetched before its byte count, because the fetch may convert the
            // value and the count must be that of the UTF-8 form.
            const auto *text =
                reinterpret_cast<const char *>(sqlite3_column_text(select, column + 1));
            row[size_t(column)] = QString::fromUtf8(text, sqlite3_column_bytes(select, column + 1));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    return rows.size();
}

struct Program
{
    std::unique_ptr<FrmMain> form;
    FilmsPage *page = nullptr;
    QString path;
};

// Ended before the application object, which its windows need.
std::unique_ptr<Program> g_program;

// Builds the main window once and hands the same one to later calls; the count matters only on the
// call that builds it.
Program &ProgramFor(int films)
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    Program &program = *g_program;
    if (program.form)
        return program;
    program.path = CatalogOf(films);
    // The settings are written before the form is constructed, so the catalogue's path is already
    // in global.ini when Form_Load runs.
    MustSucceed(WriteDefaultSettings(QStringLiteral("global.ini")), "settings");
    MustSucceed(IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), program.path,
                         ProgramFile(QStringLiteral("global.ini"))),
                "settings");
    program.form = std::make_unique<FrmMain>();
    auto page = std::make_unique<FilmsPage>(*program.form);
    // The plain pointer is taken before the move empties the unique_ptr; the form owns the page
    // from then on.
    program.page = page.get();
    program.form->RegisterPage(std::move(page), {1});
    program.form->resize(1024, 768);
    program.form->show();
    program.form->Form_Load();
    return program;
}

// Start-up happens before the loop and is not counted. The benchmark's own time column covers both
// halves of each pass, so the opening and the reference are timed apart and reported as counters.
void BM_StatsWindowOpen(benchmark::State &state)
{
    Program &program = ProgramFor(int(state.range(0)));
    double open = 0, bare = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        program.page->Controls().mnuStats->trigger();
        // Until the window has been painted once.
        QApplication::processEvents();
        program.page->Stats()->repaint();
        open += Ms(timer);
        // Closing comes after the opening time is taken, and its events are handled before the
        // timer restarts, so neither figure includes it.
        program.page->Stats()->close();
        QApplication::processEvents();
        timer.restart();
        benchmark::DoNotOptimize(BareSelect(program.path));
        bare += Ms(timer);
    }
    const auto n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["bare_ms"] = bare / n;
    // The iteration count cancels out, so totals serve as well as averages: 1000 ms against 400 ms
    // over 5 passes gives 200, 80 and a ratio of 2.5.
    state.counters["ratio"] = open / bare;
    state.counters["rows"] = program.page->m_model->Count();
}

// The database is opened once outside the loop, so read_ms excludes opening, while bare_ms
// includes it because BareSelect opens its own connection on each call.
void BM_StatsRead(benchmark::State &state)
{
    const QString path = CatalogOf(int(state.range(0)));
    std::unique_ptr<Database> db;
    MustSucceed(Database::OpenDatabase(path, true, db), "open");
    double read = 0, bare = 0;
    qint64 films = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        CollectionStats::Figures figures;
        MustSucceed(CollectionStats::Read(*db, nullptr, figures), "read");
        films = figures.films;
        read += Ms(timer);
        timer.restart();
        benchmark::DoNotOptimize(BareSelect(path));
        bare += Ms(timer);
    }
    const auto n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = read / bare;
    state.counters["films"] = double(films);
}

} // namespace

BENCHMARK(BM_StatsRead)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatsWindowOpen)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TVK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows go while the fake dialogs are still installed; the dialogs are then unhooked
    // before the local object they live in is destroyed.
    g_program.reset();
    InstallDialogs(nullptr);
    return 0;
}
