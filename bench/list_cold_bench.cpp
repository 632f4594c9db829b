// Cold start of a big catalogue until the list rows exist: opening the file,
// the cursor and reading the 17 list texts of every film, with the file's
// pages dropped from the system cache before each run
// (posix_fadvise(POSIX_FADV_DONTNEED)). Measured alternately against a cold
// `sqlite3` process walking the same 17 columns, and against the cursor walk
// of the rows (what the list did before it had its covering index).
//   list_cold_bench CATALOG [RUNS]
#include "ColdCache.h"
#include "BenchStatus.h"
#include "browser/FilmRowBuilder.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{

double OursMs(const QString &path, bool byIndex, size_t *rows)
{
    DropCache(path);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> cursor;
    MustSucceed(Database::OpenDatabase(path, true, db), "catalogue");
    MustSucceed(db->OpenRecordset(QStringLiteral("Storage"), cursor), "films");
    const std::vector<FilmRow> list = byIndex ? FilmRowBuilder::ReadRows(db.get(), *cursor, 0)
                                              : FilmRowBuilder::ReadRows(*cursor, 0);
    *rows = list.size();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Sqlite3Ms(const QString &path)
{
    DropCache(path);
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-readonly"), path,
                  QStringLiteral("SELECT MovieName, Label, Janr, Year, Country, Company, Regisser, "
                                 "Role, Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, "
                                 "FileName, User FROM Storage ORDER BY \"key\"")});
    sqlite.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: list_cold_bench CATALOG [RUNS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::vector<double> ours, reference, cursorWalk;
    size_t rows = 0;
    for (int i = 0; i < runs; ++i)
    {
        ours.push_back(OursMs(path, true, &rows));
        reference.push_back(Sqlite3Ms(path));
        cursorWalk.push_back(OursMs(path, false, &rows));
    }
    std::printf("%zu films, %d runs, medians:\n", rows, runs);
    std::printf("  list by the covering index  %8.1f ms\n", Median(ours));
    std::printf("  cold sqlite3 walk           %8.1f ms\n", Median(reference));
    std::printf("  list by the cursor rows     %8.1f ms\n", Median(cursorWalk));
    std::printf("  ours / sqlite3              %8.2f\n", Median(ours) / Median(reference));
    return 0;
}
