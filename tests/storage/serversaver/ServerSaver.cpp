// The second program of the server concurrency test: `SAVES` saves, each one
// a read of a film's counter and its version, the counter raised by one and
// written only if the film is still at that version. A refused save is
// counted and tried again from a fresh read. Prints what it did:
//   ready            (after the first save)
//   saved KEY N      (acknowledged saves of that film)
//   conflicts N
//   attempts N
//   failed N         (with --reconnect: saves cut off by a lost server, tried again)
#include "storage/FilmEngine.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool reconnect = args.size() == 5 && args[4] == QLatin1String("--reconnect");
    if (args.size() != 4 && !reconnect)
    {
        std::fprintf(stderr, "usage: %s URI KEY,KEY,... SAVES [--reconnect]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<FilmEngine> engine;
    Status status = OpenFilmEngine(args[1], false, engine);
    if (!status)
    {
        std::fprintf(stderr, "open: %s\n", qPrintable(status.error));
        return 1;
    }
    QList<int64_t> keys;
    for (const QString &key : args[2].split(QLatin1Char(',')))
        keys.append(key.toLongLong());
    const int saves = args[3].toInt();
    QMap<int64_t, int> saved;
    int conflicts = 0;
    int attempts = 0;
    int failed = 0;
    for (int i = 0; i < saves; ++i)
    {
        const int64_t key = keys[i % keys.size()];
        for (;;)
        {
            ++attempts;
            int64_t version = 0;
            Film film;
            if (!(status = engine->ReadVersion(key, version)) ||
                !(status = engine->Read(key, film, FilmColumns({FilmColumn::Annotation}))))
            {
                if (reconnect && failed < 10000)
                {
                    // The server is away: the next read connects again.
                    ++failed;
                    QThread::msleep(20);
                    continue;
                }
                std::fprintf(stderr, "read %lld: %s\n", qlonglong(key), qPrintable(status.error));
                return 1;
            }
            film.Annotation = QString::number(film.Annotation.toLongLong() + 1);
            status = engine->UpdateIf(film, FilmColumns({FilmColumn::Annotation}), version);
            if (status)
            {
                if (++saved[key] == 1 && i == 0)
                {
                    std::printf("ready\n");
                    std::fflush(stdout);
                }
                break;
            }
            if (reconnect && status.source != QLatin1String(kRowConflictSource) && failed < 10000)
            {
                // Cut off: maybe written, maybe not; read again and go on.
                ++failed;
                QThread::msleep(20);
                continue;
            }
            if (status.source != QLatin1String(kRowConflictSource) ||
                status.code != kFilmChangedElsewhere)
            {
                std::fprintf(stderr, "save %lld: %s\n", qlonglong(key), qPrintable(status.error));
                return 1;
            }
            ++conflicts;
        }
    }
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        std::printf("saved %lld %d\n", qlonglong(it.key()), it.value());
    std::printf("conflicts %d\nattempts %d\nfailed %d\n", conflicts, attempts, failed);
    return 0;
}
