// The daily backup (Backups::Make: VACUUM INTO, integrity check, row counts,
// flush, rename) against `sqlite3 FILE "VACUUM INTO 'copy'"` on the same
// catalogue, alternately in one run; medians.
//   backup_bench CATALOG [RUNS]
#include "ColdCache.h"
#include "storage/Backups.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: backup_bench CATALOG [RUNS]\n");
        return 2;
    }
    const QString catalog = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // A folder of its own, apart from the real backups, because it is deleted whole at the end.
    const QString folder = Backups::FolderFor(catalog) + QStringLiteral("-bench");
    const QString reference = folder + QStringLiteral("/reference.mdb");
    QDir().mkpath(folder);
    std::vector<double> ours, sqlite;
    QDateTime when = QDateTime::currentDateTime();
    for (int i = 0; i < runs; ++i)
    {
        QElapsedTimer timer;
        timer.start();
        QString made;
        const Status status = Backups::Make(catalog, folder, QStringLiteral("tvk"), when, &made);
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!status)
            qFatal("backup failed: %s", qPrintable(status.error));
        QFile::remove(made);
        // Moved on by hand, so that no two runs hand Make the same time, however quickly they
        // follow each other.
        when = when.addSecs(1);

        // VACUUM INTO refuses a target that already has content, so a copy left by an interrupted
        // run has to go first.
        QFile::remove(reference);
        // The clock covers starting the sqlite3 program and its exit as well as the copying. The
        // -1 lifts QProcess's default limit of 30 seconds, which a large catalogue could exceed.
        timer.restart();
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {catalog, QStringLiteral("VACUUM INTO '%1'").arg(reference)});
        p.waitForFinished(-1);
        sqlite.push_back(double(timer.nsecsElapsed()) / 1e6);
        QFile::remove(reference);
    }
    QDir(folder).removeRecursively();
    // Shifting by 20 bits divides by 1,048,576: 734,003,200 bytes print as 700 MB.
    std::printf("%s, %lld MB, %d runs, medians:\n", qPrintable(catalog),
                QFileInfo(catalog).size() >> 20, runs);
    std::printf("  Backups::Make               %8.1f ms\n", Median(ours));
    std::printf("  sqlite3 VACUUM INTO         %8.1f ms\n", Median(sqlite));
    std::printf("  ours / sqlite3              %8.2f\n", Median(ours) / Median(sqlite));
    return 0;
}
