// Other programs' files against the catalogue's own CSV, in one run: the
// Tellico and GCstar exports of N films (with and without their four
// pictures) against the CSV export of the same films, and the imports of the
// files written back into an empty catalogue against the CSV import of the
// same films; medians of RUNS.
//   exchange_bench [FILMS] [RUNS]
#include "CatalogMaker.h"
#include "exchange/ExchangeExport.h"
#include "exchange/GcstarFormat.h"
#include "exchange/TellicoFormat.h"
#include "exportcore/CsvExport.h"
#include "exportcore/ExportFiles.h"
#include "platform/Sqlite.h"
#include "exportcore/CsvHeaders.h"
#include "settings/Settings.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace
{

// Takes its vector by value, so the sort leaves the caller's list alone. The element at size / 2
// is returned: of 3 times that is index 1, the true middle; of 4 it is index 2, the larger of the
// two middle ones, with no averaging. The vector must hold at least one value.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ends the whole process on the first failed status, so the table at the end of main is printed
// only when every checked step succeeded. `what` names the step on stderr, which keeps stdout for
// the figures.
void Check(const Status &status, const char *what)
{
    if (!status)
    {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(status.error));
        std::exit(1);
    }
}

// Runs prepare, sync and work in that order for each run, with only work inside the timer.
// Whatever must be undone between runs therefore belongs in prepare, where its cost is not
// counted. The result is in seconds.
double Time(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
    {
        prepare();
        // Dirty pages of the step before would be flushed inside this one's closing flush.
        ::sync();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return Median(times);
}

// Gives the import runs an empty catalogue: whatever an earlier run left at the path is removed
// before the template is written there.
QString Fresh(const QString &path)
{
    QFile::remove(path);
    Check(WriteTemplate(kCatalogTemplate, path), "template");
    return path;
}

qint64 Size(const QString &path)
{
    return QFileInfo(path).size();
}

// Counts the files directly in the folder, hidden ones included, and does not descend into
// subfolders.
qint64 FolderSize(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += f.size();
    return total;
}

// The generated catalogue reuses a handful of pictures; a Tellico file keeps
// one copy of a picture met twice, so each film's pictures are made its own
// by a comment segment after the JPEG start.
void MakePicturesDistinct(const QString &catalog)
{
    std::unique_ptr<Database> db;
    Check(Database::OpenDatabase(catalog, false, db), "open");
    QList<int64_t> keys;
    Check(AllFilmKeys(*db, keys), "keys");
    // All the updates share one transaction, so the changed pictures take effect together at the
    // Commit after the loop.
    SqliteTransaction transaction(*db->Connection());
    Check(transaction.Begin(), "begin");
    // The same column set goes to the read and to the update. `film` holds nothing read from other
    // columns, so the two calls must keep using one set.
    const FilmColumnSet pictures = FilmColumns({FilmColumn::SnapShot1, FilmColumn::SnapShot2,
                                                FilmColumn::SnapShot3, FilmColumn::FrontFace});
    for (const int64_t key : keys)
    {
        Film film;
        Check(ReadFilm(*db, key, film, pictures), "read");
        film.key = key;
        int n = 0;
        for (QByteArray *picture : {&film.cover, &film.shots[0], &film.shots[1], &film.shots[2]})
        {
            // An absent picture stays absent. Two bytes are the least that can hold the JPEG start
            // marker, behind which the segment is inserted.
            if (picture->size() < 2)
                continue;
            // Key and counter together make the note unique across the catalogue: the second
            // picture present in film 12 gets "12-1". The counter moves on only for pictures that
            // are really changed.
            const QByteArray note = QByteArray::number(key) + '-' + QByteArray::number(n++);
            QByteArray segment("\xFF\xFE", 2);
            segment.append(char(0));
            // A JPEG segment's length counts its own two bytes and the text, but not the FF FE
            // marker. "12-1" has 4 characters, so the length is 6 and the bytes are FF FE 00 06
            // followed by the text. A 64-bit key keeps the note far below 256 bytes, so the high
            // length byte can stay 0.
            segment.append(char(note.size() + 2));
            picture->insert(2, segment + note);
        }
        Check(UpdateFilm(*db, film, pictures), "update");
    }
    Check(transaction.Commit(), "commit");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int films = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tvk_exchange_bench_XXXXXX"));
    const QString pictures = dir.filePath(QStringLiteral("pictures.mdb"));
    const QString texts = dir.filePath(QStringLiteral("texts.mdb"));
    Check(MakeBenchCatalog(pictures, films, true), "catalogue");
    MakePicturesDistinct(pictures);
    Check(MakeBenchCatalog(texts, films, false), "catalogue");

    ExportBoxes boxes{};
    boxes.fill(true);
    ExportCaptions captions;
    // Column headers are stored under their 1-based numbers, so slot 0 keeps its initial value.
    for (int k = 1; k <= 17; ++k)
        captions.columnHeaders[size_t(k)] = DefaultColumnHeader(k);

    const QString csv = dir.filePath(QStringLiteral("films.csv"));
    // Opening the catalogue is part of the timed work here, as it is in exportWith, so the ratios
    // compare like with like. The file stays in place for importCsv.
    const auto exportCsv = [&](const QString &catalog) {
        std::unique_ptr<Database> db;
        Check(Database::OpenDatabase(catalog, true, db), "open");
        std::unique_ptr<RecordCursor> rs;
        Check(db->OpenRecordset(QStringLiteral("Storage"), rs), "cursor");
        const ExportSelection all = ExportSelection::AllFilms(*rs);
        Check(WriteExportFile(csv, CsvExport(all, boxes, captions), true), "csv export");
    };
    const auto exportWith = [&](const QString &catalog, const QString &file, bool tellico) {
        std::unique_ptr<Database> db;
        Check(Database::OpenDatabase(catalog, true, db), "open");
        ExchangeExportSummary summary;
        Check(tellico ? ExportTellico(*db, {}, file, summary)
                      : ExportGcstar(*db, {}, file, summary),
              "export");
    };
    const QString tcPictures = dir.filePath(QStringLiteral("pictures.tc"));
    const QString tcTexts = dir.filePath(QStringLiteral("texts.tc"));
    const QString gcsPictures = dir.filePath(QStringLiteral("gcp/pictures.gcs"));
    const QString gcsTexts = dir.filePath(QStringLiteral("gct/texts.gcs"));
    // The two GCstar files lie in folders of their own, which must exist before the first export
    // writes into them.
    QDir().mkpath(QFileInfo(gcsPictures).absolutePath());
    QDir().mkpath(QFileInfo(gcsTexts).absolutePath());
    const auto none = [] {};
    // Clears the picture folder the previous run left beside pictures.gcs, so each timed run
    // starts without old pictures. The last run's folder remains, for the import and for the size
    // printed at the end.
    const auto noGcstarPictures = [&] {
        QDir(dir.filePath(QStringLiteral("gcp/.pictures_pictures"))).removeRecursively();
    };

    // The floor of any export with pictures: the same picture bytes read from
    // the catalogue and written to one file, flushed.
    const QString raw = dir.filePath(QStringLiteral("pictures.raw"));
    // Declared outside the lambda because the total is printed at the end. It is reset in each
    // run; otherwise three runs would report three times the bytes.
    qint64 pictureBytes = 0;
    const auto copyPictures = [&] {
        std::unique_ptr<Database> db;
        Check(Database::OpenDatabase(pictures, true, db), "open");
        QFile out(raw);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::exit(1);
        pictureBytes = 0;
        Check(WalkFilms(*db,
                        FilmColumns({FilmColumn::SnapShot1, FilmColumn::SnapShot2,
                                     FilmColumn::SnapShot3, FilmColumn::FrontFace}),
                        [&](const Film &film) {
                            for (const QByteArray &b :
                                 {film.cover, film.shots[0], film.shots[1], film.shots[2]})
                                pictureBytes += out.write(b);
                        }),
              "walk");
        // The order matters: flush hands QFile's own buffer to the system, and only then can fsync
        // put all of it on the disk.
        out.flush();
        ::fsync(out.handle());
    };
    // The exports have to come before the imports, which read the very files these runs leave
    // behind.
    const double eRaw = Time(runs, none, copyPictures);
    const double eCsv = Time(runs, none, [&] { exportCsv(pictures); });
    const double eTellicoP = Time(runs, none, [&] { exportWith(pictures, tcPictures, true); });
    const double eTellicoT = Time(runs, none, [&] { exportWith(texts, tcTexts, true); });
    const double eGcstarP =
        Time(runs, noGcstarPictures, [&] { exportWith(pictures, gcsPictures, false); });
    const double eGcstarT = Time(runs, none, [&] { exportWith(texts, gcsTexts, false); });

    const QString target = dir.filePath(QStringLiteral("target.mdb"));
    const auto importCsv = [&] {
        std::unique_ptr<Database> db;
        Check(Database::OpenDatabase(target, false, db), "open");
        CsvImport::CsvReader reader;
        Check(reader.Open(csv), "csv");
        CsvImport::Summary summary;
        Check(CsvImport::Import(*db, reader, CsvHeaderFields(CsvHeaderPacks()), summary),
              "csv import");
    };
    // The whole file is read into memory before the target is opened. Both halves are timed, and
    // readOnly below repeats the first half alone so that its share can be told.
    const auto importWith = [&](const QString &file, bool tellico) {
        IncomingFilms in;
        Check(tellico ? ReadTellico(file, in) : ReadGcstar(file, in), "read");
        std::unique_ptr<Database> db;
        Check(Database::OpenDatabase(target, false, db), "open");
        ExchangeSummary summary;
        Check(ImportFilms(*db, in, {}, summary), "import");
        if (summary.added != films)
            std::fprintf(stderr, "only %d films added\n", summary.added);
    };
    // Needed before every import run: without it the second run would import into a catalogue
    // already holding the films of the first.
    const auto fresh = [&] { Fresh(target); };
    const double iCsv = Time(runs, fresh, importCsv);
    const double iTellicoP = Time(runs, fresh, [&] { importWith(tcPictures, true); });
    const double iTellicoT = Time(runs, fresh, [&] { importWith(tcTexts, true); });
    const double iGcstarP = Time(runs, fresh, [&] { importWith(gcsPictures, false); });
    const double iGcstarT = Time(runs, fresh, [&] { importWith(gcsTexts, false); });
    // Of which reading the file alone.
    const auto readOnly = [&](const QString &file, bool tellico) {
        IncomingFilms in;
        Check(tellico ? ReadTellico(file, in) : ReadGcstar(file, in), "read");
    };
    const double rTellicoT = Time(runs, none, [&] { readOnly(tcTexts, true); });
    const double rGcstarT = Time(runs, none, [&] { readOnly(gcsTexts, false); });
    // The XML reader alone over the same file, every token read and dropped.
    const auto bare = [&](const QString &path, bool namespaces) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(1);
        // Loading the file is inside the timed work, but parsing then runs from memory.
        QXmlStreamReader reader(file.readAll());
        reader.setNamespaceProcessing(namespaces);
        qint64 tokens = 0;
        while (!reader.atEnd())
        {
            reader.readNext();
            ++tokens;
        }
        // atEnd() is also true after a parse error, so the loop ends on a broken file too. Every
        // film gives at least one token, so fewer tokens than films means the reader stopped
        // early, and its time would be meaningless.
        if (tokens < films)
            std::exit(1);
    };
    // Both runs read the same file, so their difference is the cost of namespace processing.
    const double xGcstarNs = Time(runs, none, [&] { bare(gcsTexts, true); });
    const double xGcstar = Time(runs, none, [&] { bare(gcsTexts, false); });

    std::printf("%d films, medians of %d runs (seconds; ratio to CSV)\n", films, runs);
    std::printf("picture bytes alone           %7.3f          %lld bytes\n", eRaw, pictureBytes);
    std::printf("export CSV                    %7.3f          %lld bytes\n", eCsv, Size(csv));
    // Every export ratio divides by the one CSV time, taken on the catalogue with pictures: 3.0 s
    // against 1.5 s prints 2.00x. The import ratios below use the CSV import time in the same way.
    std::printf("export Tellico, pictures      %7.3f  %5.2fx  %lld bytes\n", eTellicoP,
                eTellicoP / eCsv, Size(tcPictures));
    std::printf("export Tellico, no pictures   %7.3f  %5.2fx  %lld bytes\n", eTellicoT,
                eTellicoT / eCsv, Size(tcTexts));
    std::printf("export GCstar, pictures       %7.3f  %5.2fx  %lld bytes + %lld in pictures\n",
                eGcstarP, eGcstarP / eCsv, Size(gcsPictures),
                FolderSize(dir.filePath(QStringLiteral("gcp/.pictures_pictures"))));
    std::printf("export GCstar, no pictures    %7.3f  %5.2fx  %lld bytes\n", eGcstarT,
                eGcstarT / eCsv, Size(gcsTexts));
    std::printf("import CSV                    %7.3f\n", iCsv);
    std::printf("import Tellico, pictures      %7.3f  %5.2fx\n", iTellicoP, iTellicoP / iCsv);
    std::printf("import Tellico, no pictures   %7.3f  %5.2fx\n", iTellicoT, iTellicoT / iCsv);
    std::printf("import GCstar, pictures       %7.3f  %5.2fx\n", iGcstarP, iGcstarP / iCsv);
    std::printf("import GCstar, no pictures    %7.3f  %5.2fx\n", iGcstarT, iGcstarT / iCsv);
    // These reading times come from the files without pictures, so they are shares of the two "no
    // pictures" import lines.
    std::printf("  of which reading Tellico    %7.3f\n", rTellicoT);
    std::printf("  of which reading GCstar     %7.3f\n", rGcstarT);
    std::printf("  bare XML reader over GCstar %7.3f (%.3f with namespaces)\n", xGcstar, xGcstarNs);
    return 0;
}
