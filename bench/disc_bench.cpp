// The films' discs: how soon the Films list shows 100,000 films and how soon
// their file states arrive (10 volumes, 2 of them mounted), and what the
// fingerprint adds to taking in a cold file. Run by bench/disc_bench.sh,
// which mounts the two volumes: disc_bench CATALOG_DIR MOUNTED_A MOUNTED_B FILM...
#include "BenchStatus.h"
#include "BenchTimer.h"
#include "CatalogMaker.h"
#include "ColdCache.h"
#include "FakeDialogs.h"
#include "app/FrmMain.h"
#include "browser/FilmListModel.h"
#include "browser/FilmStateWatch.h"
#include "browser/FilmsPage.h"
#include "media/clsAVIInfo.h"
#include "platform/MovieHash.h"
#include "platform/ProgramFolder.h"
#include "platform/Sqlite.h"
#include "platform/Volumes.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/FilmDiscs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace
{

constexpr int kFilms = 100000;
// A film's volume is its key modulo this; 0 and 1 are the mounted ones, which puts 20,000 films
// there and 80,000 on volumes that exist only as rows.
constexpr int kVolumes = 10;

// Every film on one of ten volumes; those on the two mounted ones have a
// file for every second film (the others are missing), the rest are offline.
void PlaceFilms(const QString &catalog, const QStringList &mounted)
{
    const QList<MountedVolume> volumes = MountedVolumes();
    std::unique_ptr<Database> database;
    MustSucceed(Database::OpenDatabase(catalog, false, database), "open");
    SqliteConnection &connection = *database->Connection();
    // One transaction around 200,000 statements, which would otherwise each commit on their own. A
    // qFatal in between ends the process, and SQLite then discards the unfinished transaction.
    MustSucceed(connection.Execute("BEGIN"), "begin");
    std::unique_ptr<SqliteStatement> name, row;
    MustSucceed(connection.Prepare("UPDATE Storage SET FileName = ?1 WHERE \"key\" = ?2", name),
                "prepare");
    MustSucceed(connection.Prepare("INSERT INTO FilmDisc (\"key\", Fingerprint, FileSize, "
                                   "VolumeId, VolumeLabel, MountPath, VolumePath) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                   row),
                "prepare");
    // Takes the films' keys to run from 1 to kFilms. An UPDATE that matches no row still steps to
    // Done, so a key that is not there would raise no error here.
    for (int64_t key = 1; key <= kFilms; ++key)
    {
        const int volume = int(key % kVolumes);
        FilmDisc disc;
        disc.key = key;
        // The key is widened first, so the product does not overflow and each film gets a
        // different value.
        disc.fingerprint = MovieHashText(uint64_t(key) * 2654435761u);
        disc.fileSize = 700 << 20;
        disc.volumePath = QStringLiteral("/films/%1.avi").arg(key);
        if (volume < 2)
        {
            const MountedVolume *on = VolumeOf(volumes, mounted[volume]);
            if (!on)
                qFatal("%s is not mounted", qPrintable(mounted[volume]));
            disc.volume = on->identity;
            disc.mountPath = on->root;
            // Keys on volume 0 are even and those on volume 1 odd, so the files all land on the
            // first mounted volume: film 20 gets one, film 21 does not. That makes 10,000 films
            // with a file and 10,000 without. Opening for writing is enough to create the empty
            // file.
            if (key % 2 == 0)
            {
                QFile file(on->root + disc.volumePath);
                if (!file.open(QIODevice::WriteOnly))
                    qFatal("cannot write %s", qPrintable(file.fileName()));
            }
        }
        else
        {
            // A made-up identity per volume, the number padded to the twelve digits of the last
            // group: volume 7 ends in 000000000007.
            disc.volume.uuid =
                QStringLiteral("0d15c000-0000-4000-8000-%1").arg(volume, 12, 10, QLatin1Char('0'));
            disc.mountPath = QStringLiteral("/media/disc%1").arg(volume);
        }
        row->Reset();
        row->BindInt64(1, key);
        row->BindText(2, disc.fingerprint);
        row->BindInt64(3, *disc.fileSize);
        row->BindText(4, disc.volume.uuid);
        row->BindText(5, disc.volume.label);
        row->BindText(6, disc.mountPath);
        row->BindText(7, disc.volumePath);
        if (row->Step() != SqliteStep::Done)
            qFatal("disc row: %s", qPrintable(row->ErrorText()));
        name->Reset();
        // The catalogue's file name is joined from the same two parts as the disc row, so both
        // point to one place.
        name->BindText(1, disc.mountPath + disc.volumePath);
        name->BindInt64(2, key);
        if (name->Step() != SqliteStep::Done)
            qFatal("FileName: %s", qPrintable(name->ErrorText()));
    }
    MustSucceed(connection.Execute("COMMIT"), "commit");
}

// One showing of the list. `statesMs` counts from the moment the list was shown, not from the
// start, and `states` counts rows by file state in the order ListFigures prints: not known,
// present, offline, missing.
struct Shown
{
    double listMs = 0, statesMs = 0;
    int rows = 0;
    std::array<int, 4> states{};
};

// Opens the catalogue by way of the settings: its path is written as LastBD before a new window
// runs Form_Load. Each call builds its own window, so no list carries over from the call before.
Shown ShowList(const QString &catalog)
{
    MustSucceed(WriteDefaultSettings(QStringLiteral("global.ini")), "settings");
    MustSucceed(IniWrite(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), catalog,
                         ProgramFile(QStringLiteral("global.ini"))),
                "settings");
    FrmMain form;
    auto owned = std::make_unique<FilmsPage>(form);
    // Taken before the move below, which leaves `owned` empty.
    FilmsPage *page = owned.get();
    form.RegisterPage(std::move(owned), {1});
    form.resize(1024, 768);
    form.show();
    // Started after the window is made and shown, so the figure covers loading the catalogue and
    // handling the events that follow from it.
    QElapsedTimer timer;
    timer.start();
    form.Form_Load();
    QCoreApplication::processEvents();
    Shown shown;
    shown.listMs = Ms(timer);
    // Events have to be handled while waiting, or whatever is queued for this thread would not be
    // delivered. One more round after the loop takes in what was still queued when the work ended.
    while (page->FileStates()->IsBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    shown.statesMs = Ms(timer) - shown.listMs;
    shown.rows = page->m_model->Count();
    // The mask keeps the index within the four counters.
    for (const FilmRow &row : page->m_model->Rows())
        ++shown.states[row.fileState & 3];
    return shown;
}

void ListFigures(const QString &dir, const QStringList &mounted)
{
    const QString catalog = dir + QStringLiteral("/discs100k.mdb");
    const QString bare = dir + QStringLiteral("/bare100k.mdb");
    std::fprintf(stderr, "making the catalogues ...\n");
    MustSucceed(MakeBenchCatalog(bare, kFilms, false), "catalogue");
    // QFile::copy does not overwrite, so an earlier catalogue has to go. The copy is made before
    // PlaceFilms, which leaves `bare` with the same films but no disc rows.
    QFile::remove(catalog);
    if (!QFile::copy(bare, catalog))
        qFatal("cannot copy the catalogue");
    PlaceFilms(catalog, mounted);
    std::vector<double> list, states, reference;
    Shown last;
    // The two catalogues take turns, so a change in the machine's load falls on both. The times
    // are medians of five runs; the row and state counts come from the last run.
    for (int run = 0; run < 5; ++run)
    {
        const Shown plain = ShowList(bare);
        reference.push_back(plain.listMs);
        last = ShowList(catalog);
        list.push_back(last.listMs);
        states.push_back(last.statesMs);
    }
    std::printf("list of %d films with states: shown after %.0f ms (the same list without disc "
                "rows: %.0f ms, ratio %.2f); every state after %.0f ms more\n",
                last.rows, Median(list), Median(reference), Median(list) / Median(reference),
                Median(states));
    std::printf("states: %d not known, %d present, %d offline, %d missing\n", last.states[0],
                last.states[1], last.states[2], last.states[3]);
}

// The fingerprint of a cold file against reading its header, the first step
// of every intake, cold as well.
void FingerprintFigures(const QStringList &films)
{
    std::vector<double> hash, header;
    for (int round = 0; round < 5; ++round)
        for (const QString &film : films)
        {
            // Dropped before each of the two readings; otherwise the fingerprint would find in
            // memory what the header reading had just loaded.
            DropCache(film);
            QElapsedTimer timer;
            timer.start();
            clsAVIInfo reader;
            (void)reader.ReadFile(film);
            header.push_back(Ms(timer));
            DropCache(film);
            timer.restart();
            uint64_t value = 0;
            MustSucceed(MovieHash(film, value), "fingerprint");
            hash.push_back(Ms(timer));
        }
    // The number printed is rounds times films: three films give 15 samples.
    std::printf("fingerprint of a cold file: %.2f ms (median of %zu); its header read, cold: "
                "%.2f ms\n",
                Median(hash), hash.size(), Median(header));
}

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept, so the list can also be measured on a real screen.
    // It has to be settled before QApplication is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Five counts the program's own name, the folder, both mounts and at least one film, without
    // which there would be no fingerprint times to take a median of.
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: disc_bench DIR MOUNTED_A MOUNTED_B FILM...\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("TVK_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    InstallDialogs(&dialogs);
    const QStringList args = app.arguments();
    ListFigures(args[1], {args[2], args[3]});
    FingerprintFigures(args.mid(4));
    InstallDialogs(nullptr);
    return 0;
}
