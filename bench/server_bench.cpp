// The catalogue on a PostgreSQL server over the loopback, against the same
// work done by psql and by the SQLite file, in one run:
//  - the film list's walk (key and the 17 list columns) of 100,000 films,
//    against `psql -c "COPY (SELECT ...) TO STDOUT"` of the same columns and
//    against the walk of the same catalogue as a file;
//  - one film saved with its row version (median of 500 saves);
//  - the first rows of a 1,000,000-film server catalogue (the walk's first chunk).
// A private server is started in a temporary folder, listening on 127.0.0.1
// only, and stopped at the end. Prints medians in milliseconds.
#include "BenchTimer.h"
#include "CatalogMaker.h"
#include "PgTestServer.h"

#include "platform/Postgres.h"
#include "storage/CatalogCopy.h"
#include "storage/CatalogSchema.h"
#include "storage/FilmEngine.h"
#include "storage/ServerSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace
{

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

[[noreturn]] void Fail(const char *what, const QString &why)
{
    std::fprintf(stderr, "server_bench: %s: %s\n", what, qPrintable(why));
    std::exit(1);
}

void Check(const char *what, const Status &status)
{
    if (!status)
        Fail(what, status.error);
}

double TimeListWalk(FilmEngine &engine, int64_t expected)
{
    QElapsedTimer timer;
    timer.start();
    int64_t rows = 0;
    Check("list walk", engine.WalkList([&](int64_t, const FilmList::Fields &) { ++rows; }));
    const double ms = Ms(timer);
    if (rows != expected)
        Fail("list walk", QStringLiteral("%1 rows, not %2").arg(rows).arg(expected));
    return ms;
}

QString ListColumnsSql()
{
    QStringList names = {QStringLiteral("\"key\"")};
    for (int c = 0; c < FilmList::kFields; ++c)
        names.append(QString::fromUtf8(PgQuoteName(FilmColumnName(c))));
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kFilms = 100000;
    constexpr int kBig = 1000000;
    constexpr int kRuns = 5;

    PgTestServer server;
    server.SetLoopbackPort(20000 + int(getpid() % 20000));
    if (!server.Start())
        Fail("server", server.Why());
    const QString bin = PgTestServer::BinDir();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("tvk.mdb"));
    Check("catalogue file", MakeBenchCatalog(file, kFilms, false));
    if (server.CreateDatabase(QStringLiteral("list")).isEmpty())
        Fail("database", server.Why());
    const QString uri = server.LoopbackUri(QStringLiteral("list"));
    CopyReport report;
    QElapsedTimer copyTimer;
    copyTimer.start();
    Check("copy", CopyCatalogue(file, uri, report));
    const double copyMs = Ms(copyTimer);

    std::unique_ptr<FilmEngine> onServer;
    std::unique_ptr<FilmEngine> onFile;
    Check("open server", OpenFilmEngine(uri, false, onServer));
    Check("open file", OpenFilmEngine(file, true, onFile));

    std::vector<double> serverTimes, fileTimes, psqlTimes;
    const QString copySql =
        QStringLiteral("COPY (SELECT %1 FROM \"Storage\" ORDER BY \"key\") TO STDOUT")
            .arg(ListColumnsSql());
    for (int run = 0; run < kRuns; ++run)
    {
        serverTimes.push_back(TimeListWalk(*onServer, kFilms));
        fileTimes.push_back(TimeListWalk(*onFile, kFilms));
        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        psql.start(bin + QStringLiteral("/psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), uri,
                    QStringLiteral("-c"), copySql});
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
            Fail("psql", QString::fromUtf8(psql.readAllStandardError()));
        psqlTimes.push_back(Ms(timer));
    }

    // One film saved: a text changed, at the version read before.
    std::vector<double> saveTimes;
    Film film;
    Check("read", onServer->Read(1000, film, FilmColumns({FilmColumn::Annotation})));
    int64_t version = 0;
    Check("version", onServer->ReadVersion(1000, version));
    for (int save = 0; save < 500; ++save)
    {
        film.Annotation = QStringLiteral("save %1").arg(save);
        QElapsedTimer timer;
        timer.start();
        Check("save", onServer->UpdateIf(film, FilmColumns({FilmColumn::Annotation}), version));
        saveTimes.push_back(Ms(timer));
    }

    // A million films made on the server itself; the list shows the first chunk.
    if (server.CreateDatabase(QStringLiteral("big")).isEmpty())
        Fail("database", server.Why());
    const QString bigUri = server.LoopbackUri(QStringLiteral("big"));
    Check("server-init", InitServerCatalogue(bigUri));
    if (!server.Psql(QStringLiteral("big"),
                     QStringLiteral("INSERT INTO \"Storage\" (\"MovieName\", \"Janr\", \"Year\", "
                                    "\"FileName\") SELECT 'Film ' || n, 'Drama', '1999', "
                                    "'/films/film' || n || '.avi' FROM generate_series(1, %1) n")
                         .arg(kBig)))
        Fail("million", server.Why());
    std::vector<double> firstRows;
    for (int run = 0; run < kRuns; ++run)
    {
        std::unique_ptr<FilmEngine> big;
        QElapsedTimer timer;
        timer.start();
        Check("open big", OpenFilmEngine(bigUri, true, big));
        double first = -1;
        int64_t rows = 0;
        Check("big walk", big->WalkList([&](int64_t, const FilmList::Fields &) {
            if (rows++ == 0)
                first = Ms(timer);
        }));
        if (rows != kBig)
            Fail("big walk", QStringLiteral("%1 rows").arg(rows));
        firstRows.push_back(first);
    }

    std::printf("copy of %d films file -> server (checked): %.0f ms\n", kFilms, copyMs);
    std::printf("list walk, %d films, server: %.1f ms\n", kFilms, Median(serverTimes));
    std::printf("psql COPY of the same columns: %.1f ms\n", Median(psqlTimes));
    std::printf("list walk, %d films, file: %.1f ms\n", kFilms, Median(fileTimes));
    std::printf("server / psql: %.2f, server / file: %.2f\n",
                Median(serverTimes) / Median(psqlTimes), Median(serverTimes) / Median(fileTimes));
    std::printf("one film saved (median of 500): %.3f ms\n", Median(saveTimes));
    std::printf("first rows of %d films shown after: %.1f ms (open included)\n", kBig,
                Median(firstRows));
    return 0;
}
