/*
 * Writes NFO files for the films of a catalogue and reports what became of each. The actors'
 * photos are read from a second database before the run, which then calls back with one outcome at
 * a time. Outcomes are printed as lines or gathered for one JSON object, and the totals follow at
 * the end. The exit status is 1 if any film failed, even when the run itself went through.
 */
#include "cli/NfoVerb.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "cli/JsonText.h"
#include "intake/NfoFiles.h"
#include "platform/FileName.h"
#include "platform/ProgramFolder.h"
#include "storage/Database.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace
{
const char kUsage[] = "usage: tvk nfo [--catalog PATH] [--force] [--json]\n";

int Usage(QByteArray &err, const QString &why)
{
    err += (QStringLiteral("tvk nfo: ") + why + u'\n').toUtf8();
    err += kUsage;
    return 2;
}

const char *KindName(Nfo::Outcome::Kind kind)
{
    switch (kind)
    {
    case Nfo::Outcome::Wrote:
        return "wrote";
    case Nfo::Outcome::Kept:
        return "kept";
    case Nfo::Outcome::Skipped:
        return "skipped";
    case Nfo::Outcome::Failed:
        // Leaves the switch so that a failure, and any value not listed, ends at the one "failed"
        // below.
        break;
    }
    return "failed";
}
} // namespace

int RunNfoVerb(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, error);
    // Removing every copy allows the flags in any place and more than once; anything still in args
    // afterwards is an error.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (!args.isEmpty())
        return Usage(err, args.first().startsWith(QLatin1String("-"))
                              ? QStringLiteral("unknown option \"%1\"").arg(args.first())
                              : QStringLiteral("unexpected argument \"%1\"").arg(args.first()));
    if (!QFileInfo(catalog).isFile())
    {
        err += (QStringLiteral("tvk nfo: %1: no such catalogue\n").arg(catalog)).toUtf8();
        return 1;
    }
    std::unique_ptr<Database> database;
    if (const Status opened = Database::OpenDatabase(catalog, true, database); !opened)
    {
        err += (QStringLiteral("tvk nfo: %1: %2\n").arg(catalog, opened.error)).toUtf8();
        return 1;
    }
    Nfo::Faces faces;
    const QString people = ProgramFile(QStringLiteral("people.mdb"));
    // Not fatal: the run goes on without photos and this message does not change the exit status.
    if (const Status read = Nfo::ReadFaces(people, faces); !read)
        err += (QStringLiteral("tvk nfo: %1: %2; no actors' photos\n").arg(people, read.error))
                   .toUtf8();
    QStringList items;
    // Called during WriteAll, so it may use the locals by reference. It returns true in both
    // forms, whatever the outcome.
    const auto progress = [&](int, int, const Nfo::Outcome &o) {
        if (json)
        {
            // In JSON form failures are gathered with the rest and not written to err.
            items << JsonObject()
                         .Add(QStringLiteral("outcome"),
                              JsonString(QString::fromLatin1(KindName(o.kind))))
                         .Add(QStringLiteral("path"), JsonString(o.path))
                         .Add(QStringLiteral("why"), JsonString(o.why))
                         .Text(4);
            return true;
        }
        // The path goes out as the system's own bytes, the reason as UTF-8, so the line is built
        // from bytes and not from one string.
        QByteArray line = QByteArray(KindName(o.kind)) + ": " + FileNameBytes(o.path);
        if (!o.why.isEmpty())
            line += ": " + o.why.toUtf8();
        (o.kind == Nfo::Outcome::Failed ? err : out) += line + '\n';
        return true;
    };
    Nfo::RunSummary summary;
    if (const Status run = Nfo::WriteAll(*database, {}, faces, force, summary, progress); !run)
    {
        // In line form the outcomes reported before the failure are already in out; in JSON form
        // the gathered items are dropped.
        err += (QStringLiteral("tvk nfo: %1: %2\n").arg(catalog, run.error)).toUtf8();
        return 1;
    }
    // The list is nested by indent: the object at 0, the array at 2 and the films, written above,
    // at 4.
    if (json)
        out += (JsonObject()
                    .Add(QStringLiteral("films"), JsonArray(items, 2))
                    .Add(QStringLiteral("wrote"), JsonNumber(qint64(summary.wrote)))
                    .Add(QStringLiteral("kept"), JsonNumber(qint64(summary.kept)))
                    .Add(QStringLiteral("skipped"), JsonNumber(qint64(summary.skipped)))
                    .Add(QStringLiteral("failed"), JsonNumber(qint64(summary.failed)))
                    .Text(0) +
                u'\n')
                   .toUtf8();
    else
        out += QStringLiteral("%1 NFO files written, %2 kept (unchanged), %3 skipped, %4 failed\n")
                   .arg(summary.wrote)
                   .arg(summary.kept)
                   .arg(summary.skipped)
                   .arg(summary.failed)
                   .toUtf8();
    // Skipped and kept films do not count as failures.
    return summary.failed > 0 ? 1 : 0;
}

int RunNfoVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray out;
    QByteArray err;
    const int status = RunNfoVerb(VerbArguments(argc, argv), out, err);
    // Normal output is written first and messages after it, both once the run is over, so nothing
    // appears while it is working.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}
