// Loans figures on a generated catalogue of 100,000 films with 10,000 loans
// (6,000 out, 1,500 of them overdue, 4,000 returned), against a bare SQLite
// SELECT of the same rows into texts, in the same run:
//  - opening the Loans window from the Films page (its query, the model and
//    one paint);
//  - the overdue count the Films page makes when it is shown at start.
// The catalogue is kept in TVK_BENCH_DATA (default: bench-data in the current
// folder) and made once with the catalogue generator.
#include "BenchStatus.h"
#include "BenchTimer.h"
#include "CatalogMaker.h"

#include "FakeDialogs.h"
#include "app/FrmMain.h"
#include "browser/FilmsPage.h"
#include "browser/FrmLoans.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogState.h"
#include "storage/Database.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{

const QDate kToday(2027, 1, 4);
constexpr int kFilms = 100000;
constexpr int kLoans = 10000;

// 4,000 returned loans, then 6,000 open ones: every 4th due before today.
Status AddLoans(const QString &path)
{
    CatalogState state;
    Status status = OpenCatalogFile(state, path, false); // upgraded when older
    Database &db = *state.m_dbCatalog;
    const RecordCursor &films = *state.m_rsCatalog;
    for (int i = 0; status && i < kLoans; ++i)
    {
        const int64_t film = films.KeyAt(i * (kFilms / kLoans));
        LoanTerms terms;
        terms.borrower = QStringLiteral("Borrower %1").arg(i % 300);
        terms.lent = kToday.addDays(-(i % 90) - 1);
        terms.due = i % 4 == 0 ? kToday.addDays(-1) : kToday.addDays(30 + i % 10);
        terms.note = i % 7 == 0 ? QStringLiteral("a note") : QString();
        status = LendFilms(db, {film}, terms);
        if (status && i < 4000)
            status = ReturnFilms(db, {film}, kToday);
    }
    return status;
}

QString CatalogPath()
{
    QString dir = qEnvironmentVariable("TVK_BENCH_DATA");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/loans%1.mdb").arg(kFilms);
    if (!QFileInfo::exists(path))
    {
        std::fprintf(stderr, "making %s ...\n", qPrintable(path));
        MustSucceed(MakeBenchCatalog(path, kFilms, false), "catalogue");
        MustSucceed(AddLoans(path), "loans");
    }
    return path;
}

// The reference: the open loans' seven columns with the title, by due date, as texts.
size_t BareSelect(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT l.Film, s.MovieName, l.Borrower, l.Lent, l.Due, l.Returned, l.Note "
                       "FROM Loans AS l LEFT JOIN Storage AS s ON s.\"key\" = l.Film WHERE "
                       "l.OpenFilm IS NOT NULL ORDER BY l.Due",
                       -1, &select, nullptr);
    std::vector<std::array<QString, 7>> rows;
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        std::array<QString, 7> &row = rows.emplace_back();
        for (int column = 0; column < 7; ++column)
        {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, column));
            row[size_t(column)] = QString::fromUtf8(text, sqlite3_column_bytes(select, column));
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

Program &TheProgram()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    Program &program = *g_program;
    if (program.form)
        return program;
    program.path = CatalogPath();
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

void BM_LoansWindowOpen(benchmark::State &state)
{
    Program &program = TheProgram();
    double open = 0, bare = 0;
    int rows = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        program.page->Controls().mnuLoans->trigger();
        // Until the window has been painted once.
        QApplication::processEvents();
        program.page->Loans()->repaint();
        open += Ms(timer);
        rows = program.page->Loans()->Model()->rowCount();
        program.page->Loans()->close();
        QApplication::processEvents();
        timer.restart();
        benchmark::DoNotOptimize(BareSelect(program.path));
        bare += Ms(timer);
    }
    const auto n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = open / bare;
    state.counters["rows"] = rows;
}

// What the start adds: the count on a catalogue just opened, against the
// opening itself (the file, its checks and its key vector).
void BM_OverdueCountAtStart(benchmark::State &state)
{
    const QString path = CatalogPath();
    double count = 0, opening = 0;
    int overdue = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        CatalogState catalog;
        MustSucceed(OpenCatalogFile(catalog, path, true), "open");
        opening += Ms(timer);
        timer.restart();
        MustSucceed(CountOverdue(*catalog.m_dbCatalog, kToday, overdue), "count");
        count += Ms(timer);
    }
    const auto n = double(state.iterations());
    state.counters["count_ms"] = count / n;
    state.counters["open_ms"] = opening / n;
    state.counters["ratio"] = count / opening;
    state.counters["overdue"] = overdue;
}

} // namespace

BENCHMARK(BM_OverdueCountAtStart)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoansWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TVK_HOME", home.path().toUtf8());
    SetLoanToday(kToday);
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    InstallDialogs(nullptr);
    return 0;
}
