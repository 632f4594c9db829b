/*
 * Makes the tables of a server catalogue and copies whole catalogues between files and servers.
 * RunServerInit and RunCopy check their arguments first, call the storage code, and leave their
 * text in two byte arrays with an exit status as the result; they print nothing themselves. The
 * Verb functions wrap them with a Qt application and pass the arrays to Print, which writes them
 * to stdout and stderr.
 */
#include "cli/ServerVerbs.h"

#include "cli/Cli.h"
#include "platform/Postgres.h"
#include "storage/CatalogCopy.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace
{

void Line(QByteArray &to, const QString &text)
{
    to += text.toLocal8Bit() + '\n';
}

int Usage(QByteArray &err, const char *verb, const QString &why, const char *usage)
{
    Line(err, QStringLiteral("tvk %1: %2").arg(QLatin1String(verb), why));
    Line(err, QStringLiteral("usage: %1").arg(QLatin1String(usage)));
    return 2;
}

int Print(int status, const QByteArray &out, const QByteArray &err)
{
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}

// A file named relative to the current folder; a server line as it stands.
QString CatalogueName(const QString &name)
{
    return IsServerCatalog(name) ? name.trimmed() : QFileInfo(name).absoluteFilePath();
}

// The value after `option`, taken out of `args`; `error` set when it is missing.
QString TakeValue(QStringList &args, const QString &option, QString &error)
{
    // Takes the first match and leaves a repeat in `args`, which RunCopy then reports as
    // unexpected. The next argument is the value whatever it looks like: from "--from --to b.mdb"
    // the value is "--to", both are removed, and the later search for --to ends in "--to is
    // needed".
    const qsizetype at = args.indexOf(option);
    if (at < 0)
    {
        error = QStringLiteral("%1 is needed").arg(option);
        return {};
    }
    if (at + 1 >= args.size() || args[at + 1].isEmpty())
    {
        error = QStringLiteral("%1 needs a catalogue").arg(option);
        return {};
    }
    const QString value = args[at + 1];
    args.remove(at, 2);
    return value;
}

} // namespace

int RunServerInit(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    const char *usage = "tvk server-init URI";
    // A single argument that starts with -- is taken for an option, and this verb has none.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--")))
        return Usage(err, "server-init", QStringLiteral("name one server database"), usage);
    const QString uri = arguments.first().trimmed();
    // Tested before InitServerCatalogue so that a plain file name is a usage error with status 2,
    // not a failed run with status 1.
    if (!IsServerCatalog(uri))
        return Usage(err, "server-init",
                     QStringLiteral("\"%1\" is no postgresql:// URI or service= line").arg(uri),
                     usage);
    const QString shown = ServerCatalogDisplayName(uri);
    const Status status = InitServerCatalogue(uri);
    if (!status)
    {
        Line(err, QStringLiteral("tvk server-init: %1: %2").arg(shown, status.error));
        return 1;
    }
    Line(out, QStringLiteral("%1: the catalogue's tables are made").arg(shown));
    return 0;
}

int RunCopy(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    const char *usage = "tvk copy --from SRC --to DST";
    QStringList args = arguments;
    QString error;
    const QString from = TakeValue(args, QStringLiteral("--from"), error);
    if (!error.isEmpty())
        return Usage(err, "copy", error, usage);
    const QString to = TakeValue(args, QStringLiteral("--to"), error);
    if (!error.isEmpty())
        return Usage(err, "copy", error, usage);
    // Both options and their values are gone from `args` by now, so whatever is left was not asked
    // for.
    if (!args.isEmpty())
        return Usage(err, "copy", QStringLiteral("unexpected argument \"%1\"").arg(args.first()),
                     usage);
    const QString source = CatalogueName(from);
    const QString destination = CatalogueName(to);
    // Compared after CatalogueName has made file names absolute, so "c.mdb" and its full path
    // count as the same file.
    if (source == destination)
        return Usage(err, "copy", QStringLiteral("the source and the destination are the same"),
                     usage);
    CopyReport report;
    const Status status = CopyCatalogue(source, destination, report);
    const QString shownTo =
        IsServerCatalog(destination) ? ServerCatalogDisplayName(destination) : destination;
    if (!status)
    {
        Line(err, QStringLiteral("tvk copy: %1: %2").arg(shownTo, status.error));
        return 1;
    }
    Line(out, QStringLiteral("%1 films and %2 people copied to %3 and checked (%4 bytes of "
                             "pictures)")
                  .arg(report.films)
                  .arg(report.people)
                  .arg(shownTo)
                  .arg(report.pictureBytes));
    // The films are copied all the same, so this is a note on the normal output and the status
    // stays 0.
    if (report.peopleSkipped)
        Line(out, QStringLiteral("the people register was not copied: one side has none, or the "
                                 "destination's folder has its own people.mdb"));
    return 0;
}

int RunServerInitVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunServerInit(VerbArguments(argc, argv), out, err);
    return Print(status, out, err);
}

int RunCopyVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunCopy(VerbArguments(argc, argv), out, err);
    return Print(status, out, err);
}
