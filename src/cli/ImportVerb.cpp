/*
 * Adds films from a file to a catalogue, which is either a database file or one on a server. A
 * server catalogue is worked on through a stage: its file is opened as the database, filled by the
 * import, closed and then pushed back. The CSV file is opened before the catalogue, so an
 * unreadable one ends the run before any database is touched. Text for both streams is collected
 * in byte arrays and written out at the end.
 */
#include "cli/ImportVerb.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "cli/ExchangeVerbs.h"
#include "exportcore/CsvHeaders.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"
#include "cli/ServerSnapshot.h"
#include "platform/Postgres.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace
{

void Line(QByteArray &to, const QString &text)
{
    to += text.toLocal8Bit() + '\n';
}

int Usage(QByteArray &err, const QString &why)
{
    Line(err, QStringLiteral("tvk import: %1").arg(why));
    Line(err, QString::fromLatin1(kImportUsage));
    return 2;
}

} // namespace

int RunImport(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    QStringList args = arguments;
    QString error;
    // The option and its value leave args, so the checks below see what remains.
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, error);
    // Must come before the CSV check, which would refuse the arguments of an exchange import.
    if (IsExchangeImport(args))
        return RunExchangeImport(args, catalog, out, err);
    // "--csv films.csv" passes; "--csv=films.csv" is a single argument and is refused.
    if (args.size() != 2 || args[0] != QLatin1String("--csv"))
        return Usage(err, QStringLiteral("name the CSV file with --csv"));
    const QString file = args[1];
    CsvImport::CsvReader reader;
    Status status = reader.Open(file);
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1: %2").arg(file, status.error));
        return 1;
    }
    // Messages name a server catalogue by its display name, not by the argument as typed.
    const QString shown = IsServerCatalog(catalog) ? ServerCatalogDisplayName(catalog) : catalog;
    std::unique_ptr<ServerStage> stage;
    if (IsServerCatalog(catalog) && !(status = ServerStage::Open(catalog, stage)))
    {
        Line(err, QStringLiteral("tvk import: %1: %2").arg(shown, status.error));
        return 1;
    }
    std::unique_ptr<Database> database;
    // With a stage the import goes into the stage's file; otherwise stage is null and the
    // catalogue itself is opened.
    status = Database::OpenDatabase(stage ? stage->File() : catalog, false, database);
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1: %2").arg(shown, status.error));
        return 1;
    }
    CsvImport::Summary summary;
    status = CsvImport::Import(*database, reader, CsvHeaderFields(CsvHeaderPacks()), summary);
    // The database is closed before the push, so that the stage's file is no longer held open when
    // it is sent.
    database.reset();
    int64_t pushed = 0;
    // A failed import is not pushed, which leaves the server's catalogue as it was.
    if (status && stage)
        status = stage->Push(pushed);
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1: %2").arg(shown, status.error));
        return 1;
    }
    Line(out, QStringLiteral("%1: %2 films added, %3 skipped, %4 values cut (%5, separator %6)")
                  .arg(file)
                  .arg(summary.added)
                  .arg(summary.skipped)
                  .arg(summary.cut)
                  .arg(reader.Encoding(), reader.Separator() == u'\t'
                                              ? QStringLiteral("tab")
                                              : QStringLiteral("\"%1\"").arg(reader.Separator())));
    if (!summary.unknownColumns.isEmpty())
        Line(out, QStringLiteral("columns skipped: %1")
                      .arg(summary.unknownColumns.join(QStringLiteral(", "))));
    for (const QString &note : summary.notes)
        Line(out, note);
    return 0;
}

int RunImportVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunImport(VerbArguments(argc, argv), out, err);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}
