// People page figures on a register of 10,000 cards (Cyrillic and Latin
// names, a third with photos) and the 30,000-film catalogue, each against a
// reference measured in the same run:
//  - FillActerList against a bare SELECT Name FROM Acter into a vector;
//  - one type-ahead keystroke whose only match is the last entry;
//  - the marking run with two selected words against a bare scan of the same
//    director and cast texts;
//  - picking a card with a 1600 x 1200 photo until the photo is drawn.
// Files are kept in TVK_BENCH_DATA (default: bench-data in the current folder).
#include "BenchStatus.h"
#include "BenchTimer.h"
#include "CatalogMaker.h"

#include "app/FrmMain.h"
#include "browser/FilmListModel.h"
#include "browser/FilmsPage.h"
#include "people/ActerList.h"
#include "people/PeoplePage.h"
#include "FakeDialogs.h"
#include "platform/Jpeg.h"
#include "widgets/PictureBox.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace
{

// Runs the real main form with its Films and People pages and times actions on them. TheProgram()
// builds everything on first use and keeps it in g_program, so the benchmarks share one form, and
// what one leaves selected or loaded is there for the next. Each takes its own times with a
// QElapsedTimer and reports averages as counters; the fills and the marking run also time a bare
// reference within the same pass. The generated files stay in the data folder for later runs,
// while settings and a working copy of the register live in a temporary home.
constexpr int kPeople = 10000;
// Both counts are part of the file names, as in films30000.mdb, so a new count makes a new file. A
// change to the generated content does not: the kept file has to be deleted by hand.
constexpr int kFilms = 30000;

QString DataDir()
{
    QString dir = qEnvironmentVariable("TVK_BENCH_DATA");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    return dir;
}

QString CatalogPath()
{
    const QString path = DataDir() + QStringLiteral("/films%1.mdb").arg(kFilms);
    if (!QFileInfo::exists(path))
    {
        std::fprintf(stderr, "making %s ...\n", qPrintable(path));
        const Status made = MakeBenchCatalog(path, kFilms);
        if (!made)
            qFatal("cannot make the catalogue: %s", qPrintable(made.error));
    }
    return path;
}

// Fills the picture with a computed pattern, and the seed shifts it so that photos differ. With
// seed 1 the pixel at x = 10, y = 3 becomes 11, 7, 10, the last from (10 ^ 3) + 1.
QByteArray Jpeg(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
    {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
        {
            line[3 * x] = uchar((x + seed) & 0xFF);
            line[3 * x + 1] = uchar((y * 2 + seed) & 0xFF);
            line[3 * x + 2] = uchar(((x ^ y) + seed) & 0xFF);
        }
    }
    QByteArray bytes;
    int64_t length = 0;
    MustSucceed(EncodeJpegBuffer(image, bytes, length, 80), "JPEG");
    // Cuts the array to the length the encoder reports, so the photo field holds nothing beyond
    // it.
    bytes.truncate(length);
    return bytes;
}

// Card 1 carries the large photo; the last card in name order is the only
// one holding "Финальный".
void MakePeople(const QString &path)
{
    static const char *first[] = {"Иван", "Пётр", "Мария", "Anna", "John", "Ольга", "Michael", "Сергей"};
    static const char *last[] = {"Петров", "Smith", "Иванова", "Brown", "Сидоров", "Garcia", "Кузнецов"};
    MustSucceed(WriteTemplate(kPeopleTemplate, path), "template");
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    MustSucceed(Database::OpenDatabase(path, false, db), "register");
    MustSucceed(db->OpenRecordset(QStringLiteral("Acter"), rs), "cards");
    const QList<QByteArray> photos = {Jpeg({320, 240}, 1), Jpeg({300, 400}, 2), Jpeg({240, 320}, 3)};
    const QByteArray large = Jpeg({1600, 1200}, 4);
    for (int n = 0; n < kPeople; ++n)
    {
        // The first card is written over the record the fresh register already has. Adding it
        // instead would leave that record as an extra card and move the large photo away from
        // position 1.
        if (n == 0)
        {
            rs->MoveFirst();
            MustSucceed(rs->Edit(), "card");
        }
        else
            MustSucceed(rs->AddNew(), "card");
        // The number keeps names unique, as the two lists give only 56 pairs. For n = 9 the name
        // is last[2], first[1] and 9: "Иванова Пётр 9".
        QString name = QStringLiteral("%1 %2 %3")
                           .arg(QString::fromUtf8(last[n % 7]), QString::fromUtf8(first[n % 8]))
                           .arg(n);
        // Card 5,001 gets this name, so the entry that sorts last lies in the middle of the file.
        if (n == kPeople / 2)
            name = QString::fromUtf8("Яшин Финальный");
        // Fields go by position: 0 the name, 1 the biography, 2 the photo. Besides the large
        // photo, 3,333 cards get a small one; the others leave field 2 unset.
        rs->SetField(0, name);
        rs->SetField(1, QStringLiteral("Биография %1. ").arg(n).repeated(6));
        if (n == 0)
            rs->SetField(2, large);
        else if (n % 3 == 0)
            rs->SetField(2, photos[n % photos.size()]);
        MustSucceed(rs->Update(), "card");
    }
    // Closed before returning, because TheProgram() copies the file straight afterwards.
    rs->Close();
    db->Close();
}

// The form owns both pages, so the two plain pointers are good only while it lives. Members are
// destroyed in reverse order, which removes the form before the temporary folder it works in.
struct Program
{
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<FrmMain> form;
    FilmsPage *films = nullptr;
    PeoplePage *people = nullptr;
};

// Static, so it outlives main's QApplication. That is why main resets the form itself.
Program g_program;

// Later calls return at once because the form exists. On the first call the order matters: the
// home folder, then the register and settings in it, then the form and its pages, and Form_Load
// last, when all of these are in place.
Program &TheProgram()
{
    Program &program = g_program;
    if (program.form)
        return program;
    program.home = std::make_unique<QTemporaryDir>();
    qputenv("TVK_HOME", program.home->path().toUtf8());
    const QString people = DataDir() + QStringLiteral("/people%1.mdb").arg(kPeople);
    if (!QFileInfo::exists(people))
        MakePeople(people);
    // The pages work on a copy, so the kept register stays as generated for the next run.
    QFile::copy(people, ProgramFile(QStringLiteral("people.mdb")));
    MustSucceed(WriteDefaultSettings(QStringLiteral("global.ini")), "settings");
    // The catalogue is named by its path in the data folder and, unlike the register, is not
    // copied into the home.
    MustSucceed(IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), CatalogPath(),
                         ProgramFile(QStringLiteral("global.ini"))),
                "settings");
    program.form = std::make_unique<FrmMain>();
    program.films = static_cast<FilmsPage *>(
        program.form->RegisterPage(std::make_unique<FilmsPage>(*program.form), {1}));
    program.people = static_cast<PeoplePage *>(
        program.form->RegisterPage(std::make_unique<PeoplePage>(*program.form), {5}));
    program.form->resize(1024, 768);
    program.form->show();
    program.form->Form_Load();
    program.form->ShowPage(PageId::People);
    return program;
}

// Opens the file anew on each call, so the reference time includes opening the database and
// preparing the query.
size_t BareNames(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM Acter", -1, &select, nullptr);
    std::vector<QString> names;
    while (sqlite3_step(select) == SQLITE_ROW)
    {
        // The text is asked for before its length, so that the length is that of the UTF-8 form.
        // The pointer holds only until the next step, hence the copy into a QString at once.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 0));
        names.push_back(QString::fromUtf8(text, sqlite3_column_bytes(select, 0)));
    }
    sqlite3_finalize(select);
    sqlite3_close_v2(db);
    return names.size();
}

// Measures a refill: the same page and its model serve every pass, while BM_FirstFill starts from
// a new model each time.
void BM_FillActerList(benchmark::State &state)
{
    PeoplePage &page = *TheProgram().people;
    const QString path = ProgramFile(QStringLiteral("people.mdb"));
    double fill = 0, bare = 0;
    for (auto _ : state)
    {
        // The library's own time column covers the fill and the reference together, so the
        // counters are the figures to read.
        QElapsedTimer timer;
        timer.start();
        page.FillActerList();
        fill += Ms(timer);
        timer.restart();
        benchmark::DoNotOptimize(BareNames(path));
        bare += Ms(timer);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = fill / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = fill / bare;
    state.counters["entries"] = page.m_model->Count();
}

// The same list built by a model that has no keys of an earlier build (the
// first fill after the start).
void BM_FirstFill(benchmark::State &state)
{
    Program &program = TheProgram();
    RecordCursor &people = *program.form->State().m_rsPeople;
    const QString path = ProgramFile(QStringLiteral("people.mdb"));
    double fill = 0, bare = 0, walk = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        ActerListModel model;
        int32_t pos = 1;
        std::vector<ActerEntry> entries = ReadActerEntries(people, QString(), pos);
        // The timer is not restarted here, so the walk is part of the fill. A walk of 12 ms and a
        // fill of 20 ms leave 8 ms for Rebuild.
        walk += Ms(timer);
        model.Rebuild(std::move(entries));
        benchmark::DoNotOptimize(model.Count());
        fill += Ms(timer);
        timer.restart();
        benchmark::DoNotOptimize(BareNames(path));
        bare += Ms(timer);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fill_ms"] = fill / n;
    state.counters["walk_ms"] = walk / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = fill / bare;
}

void BM_TypeAheadLastEntry(benchmark::State &state)
{
    PeoplePage &page = *TheProgram().people;
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Puts the text back to one letter short with signals blocked, so this step starts no
        // search. Without it, the second pass would set the text already there, and QLineEdit
        // reports no change for that.
        page.Controls().TextSearchLVActTypeHid->blockSignals(true);
        page.Controls().TextSearchLVActTypeHid->setText(QString::fromUtf8("финальны"));
        page.Controls().TextSearchLVActTypeHid->blockSignals(false);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page.Controls().TextSearchLVActTypeHid->setText(QString::fromUtf8("финальный"));
        total += Ms(timer);
    }
    state.counters["keystroke_ms"] = total / static_cast<double>(state.iterations());
    // The row and the number of rows are reported side by side, to show whether the search ended
    // at the last entry.
    state.counters["row"] = page.SelectedRow();
    state.counters["rows"] = page.m_model->Count();
}

// The reference: every film's director and cast searched for both words.
int BareScan(const FilmListModel &model, const QString &a, const QString &b)
{
    int hits = 0;
    for (const FilmRow &row : model.Rows())
    {
        const QStringView director = row.CellView(7);
        const QStringView cast = row.CellView(8);
        // Each word may stand in either text, and a film counts once, only if both are found. A
        // film with "Режиссёр" as director and "Актриса" in the cast adds 1; one with only the
        // director adds 0.
        const bool hasA = director.contains(a, Qt::CaseInsensitive) || cast.contains(a, Qt::CaseInsensitive);
        const bool hasB = director.contains(b, Qt::CaseInsensitive) || cast.contains(b, Qt::CaseInsensitive);
        hits += hasA && hasB;
    }
    return hits;
}

void BM_MarkingRun(benchmark::State &state)
{
    Program &program = TheProgram();
    PeoplePage &page = *program.people;
    // A card whose words are one director's and one actor's.
    page.Controls().ListBActHid->clear();
    page.Controls().ListBActHid->addItems(
        {QString::fromUtf8("Режиссёр"), QString::fromUtf8("Актриса")});
    page.Controls().ListBActHid->item(0)->setSelected(true);
    page.Controls().ListBActHid->item(1)->setSelected(true);
    // The run needs films to search, so the list is filled here, before the timing, if nothing has
    // done so yet.
    if (program.films->m_model->Count() == 0)
        program.films->AddChildItems();
    // click() does nothing on a disabled button, and the loop would then time an empty call.
    if (!page.Controls().ComSelMovIcon->isEnabled())
    {
        state.SkipWithError("the marking button is off");
        return;
    }
    double run = 0, bare = 0;
    int hits = 0;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        page.Controls().ComSelMovIcon->click();
        run += Ms(timer);
        timer.restart();
        hits = BareScan(*program.films->m_model, QString::fromUtf8("Режиссёр"), QString::fromUtf8("Актриса"));
        bare += Ms(timer);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["run_ms"] = run / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = run / bare;
    // The page's count and the bare scan's are reported together so that they can be compared; a
    // ratio means little if the two found different films.
    state.counters["marked"] = page.m_lMarkedCount;
    state.counters["bare_hits"] = hits;
    state.counters["films"] = program.films->m_model->Count();
}

void BM_PickLargePhoto(benchmark::State &state)
{
    PeoplePage &page = *TheProgram().people;
    // Turns positions in the register into rows of the sorted list. Position 1 holds the 1600 x
    // 1200 photo and position 2 has none.
    const int large = page.m_model->RowOfPosition(1);
    const int other = page.m_model->RowOfPosition(2);
    double total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Moves off the large photo first, so that the timed pick is a real change of card.
        page.PickRow(other);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page.PickRow(large);
        // repaint() draws before it returns, where update() would only queue the drawing and leave
        // it out of the time.
        page.Controls().PicActFoto->repaint();
        total += Ms(timer);
    }
    state.counters["pick_ms"] = total / static_cast<double>(state.iterations());
    state.counters["photo_w"] = page.Controls().PicActFoto->width();
    state.counters["photo_h"] = page.Controls().PicActFoto->height();
}

} // namespace

// The iteration counts are fixed, so the library does not choose them by its own time, which
// includes the reference work.
BENCHMARK(BM_FillActerList)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypeAheadLastEntry)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_MarkingRun)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickLargePhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows must go while the application object still exists. The dialogs are taken out
    // after that, as the form could still call them while closing, and before the local object
    // they point to ends.
    g_program.form.reset();
    InstallDialogs(nullptr);
    return 0;
}
