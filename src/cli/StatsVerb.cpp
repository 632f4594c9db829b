/*
 * Prints figures about a whole catalogue, as text or as JSON. RunStats takes the catalogue
 * argument out first, treats what is left as options, and for a server works on a local snapshot;
 * it then opens the file, has the figures read from it and gives them to Json or Text. Both
 * writers pass the same tallies through the same ByLabel and ByCount calls. Output and errors
 * gather in byte arrays that RunStatsVerb prints at the end.
 */
#include "cli/StatsVerb.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "cli/JsonText.h"
#include "cli/ServerSnapshot.h"
#include "platform/Postgres.h"
#include "storage/CollectionStats.h"
#include "storage/Database.h"

#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace
{

using namespace CollectionStats;

const char kUsage[] = "usage: tvk stats [--catalog PATH] [--json]\n";

QString CountsJson(const std::vector<Tally> &tallies, int indent)
{
    JsonObject o;
    for (const Tally &t : tallies)
        o.Add(t.first, JsonNumber(t.second));
    return o.Text(indent);
}

// Text(n) is given the indent of each object: 0 for the outer one, 2 for the tallies and perDisc,
// 4 for a single disc inside perDisc. An empty label is passed on as it is here, while the text
// form shows "(none)".
QString Json(const Figures &f)
{
    JsonObject discs;
    for (const auto &[label, disc] : ByLabel(f.perDisc))
        discs.Add(label, JsonObject()
                             .Add(QStringLiteral("films"), JsonNumber(disc.films))
                             .Add(QStringLiteral("seconds"), JsonNumber(disc.seconds))
                             .Add(QStringLiteral("bytes"), JsonNumber(disc.bytes))
                             .Text(4));
    return JsonObject()
               .Add(QStringLiteral("films"), JsonNumber(f.films))
               .Add(QStringLiteral("perDecade"), CountsJson(ByLabel(f.perDecade), 2))
               .Add(QStringLiteral("perYear"), CountsJson(ByLabel(f.perYear), 2))
               .Add(QStringLiteral("perGenre"), CountsJson(ByCount(f.perGenre), 2))
               .Add(QStringLiteral("perCountry"), CountsJson(ByCount(f.perCountry), 2))
               .Add(QStringLiteral("perCodec"), CountsJson(ByCount(f.perCodec), 2))
               .Add(QStringLiteral("perResolution"), CountsJson(ByCount(f.perResolution), 2))
               .Add(QStringLiteral("perDisc"), discs.Text(2))
               .Add(QStringLiteral("lent"), JsonNumber(f.lent))
               .Text(0) +
           u'\n';
}

QString Label(const QString &label)
{
    return label.isEmpty() ? QStringLiteral("(none)") : label;
}

// Hours do not wrap into days and two digits are a minimum: 3725 gives 01:02:05 and 360000 gives
// 100:00:00.
QString Duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString Text(const Figures &f)
{
    QString text = QStringLiteral("films: %1\nlent: %2\n").arg(f.films).arg(f.lent);
    // Captures `text` by reference, so the calls below append in the order they stand; an empty
    // tally still gets its title.
    const auto section = [&](const char *title, const std::vector<Tally> &tallies) {
        text += QStringLiteral("\n%1:\n").arg(QLatin1String(title));
        for (const Tally &t : tallies)
            text += QStringLiteral("  %1: %2\n").arg(Label(t.first)).arg(t.second);
    };
    section("per decade", ByLabel(f.perDecade));
    section("per year", ByLabel(f.perYear));
    section("per genre", ByCount(f.perGenre));
    section("per country", ByCount(f.perCountry));
    section("per video codec", ByCount(f.perCodec));
    section("per frame size", ByCount(f.perResolution));
    text += QStringLiteral("\nper disc:\n");
    for (const auto &[label, disc] : ByLabel(f.perDisc))
        text += QStringLiteral("  %1: %2 films, %3, %4 bytes\n")
                    .arg(Label(label))
                    .arg(disc.films)
                    .arg(Duration(disc.seconds))
                    .arg(disc.bytes);
    return text;
}

int Usage(QByteArray &err, const QString &why)
{
    err += (QStringLiteral("tvk stats: ") + why + u'\n').toUtf8();
    err += kUsage;
    return 2;
}

} // namespace

int RunStats(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    QStringList args = arguments;
    QString error;
    // The catalogue option and its value leave `args` here, so the loop below need know only
    // --json.
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, error);
    bool json = false;
    for (const QString &a : args)
    {
        // A second --json fails the test and is reported as unexpected.
        if (a == QLatin1String("--json") && !json)
            json = true;
        else
            return Usage(err, QStringLiteral("unexpected argument \"%1\"").arg(a));
    }
    QString shown = QDir::toNativeSeparators(catalog);
    QString file = catalog;
    // Declared before `db`, so that the database is closed before the folder with its file is
    // removed.
    QTemporaryDir snapshot;
    if (IsServerCatalog(catalog))
    {
        // From here `shown` is what messages name, while `file` becomes the path of the copy,
        // which would mean nothing to the user.
        shown = ServerCatalogDisplayName(catalog);
        if (const Status copied = SnapshotOfServer(catalog, snapshot, file); !copied)
        {
            err += (QStringLiteral("tvk stats: ") + shown + QStringLiteral(": ") + copied.error +
                    u'\n')
                       .toUtf8();
            return 1;
        }
    }
    if (!QFileInfo(file).isFile())
    {
        err +=
            (QStringLiteral("tvk stats: ") + shown + QStringLiteral(": no such catalogue file\n"))
                .toUtf8();
        return 1;
    }
    std::unique_ptr<Database> db;
    Status status = Database::OpenDatabase(file, true, db);
    Figures figures;
    // `status` holds the first failure, so one message serves a failed open and a failed read.
    if (status)
        status = Read(*db, nullptr, figures);
    if (!status)
    {
        err +=
            (QStringLiteral("tvk stats: ") + shown +
             QStringLiteral(": cannot read the catalogue (") + status.error + QStringLiteral(")\n"))
                .toUtf8();
        return 1;
    }
    // Reached only with complete figures, so `out` gets nothing when the status is 1 or 2.
    out += (json ? Json(figures) : Text(figures)).toUtf8();
    return 0;
}

int RunStatsVerb(int argc, char **argv)
{
    // The program folder is found from the executable's place.
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunStats(VerbArguments(argc, argv), out, err);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}
