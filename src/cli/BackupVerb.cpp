/*
 * Makes copies of a catalogue and puts them back from the command line. RunBackup and RunRestore
 * work on plain argument lists and collect their text in two byte arrays, printing nothing
 * themselves. The two Verb functions wrap them: they set up the Qt application object, write the
 * arrays to stdout and stderr and pass the status on. A backup takes the catalogue first and the
 * people register after it. A server catalogue goes its own way: it can be backed up here but not
 * restored.
 */
#include "cli/BackupVerb.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "platform/MessageIds.h"
#include "platform/Postgres.h"
#include "platform/ProgramFolder.h"
#include "storage/Backups.h"
#include "storage/CatalogCopy.h"

#include <QCoreApplication>
#include <QDateTime>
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

// All of out is written before err, whatever order the lines were made in.
int Print(int status, const QByteArray &out, const QByteArray &err)
{
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}

// A refused copy is named with what is wrong with it; the catalogue is untouched then.
QString RestoreFailure(const QString &copy, const Status &status)
{
    const QString name = QFileInfo(copy).absoluteFilePath();
    // Only the two messages tested here blame the copy. For another one the status text is handed
    // on alone, since the trouble may lie elsewhere.
    if (status.message == kMsgNewerVersion)
        return QStringLiteral("%1 was written by a newer version of the program; nothing was "
                              "replaced")
            .arg(name);
    if (status.message != kMsgCatalogueDamaged)
        return status.error;
    return QStringLiteral("%1 is not a catalogue this program can open (%2); nothing was replaced")
        .arg(name, status.error);
}

// A server catalogue is copied into the program folder's backups: the server
// has no folder of its own here, and any machine can open the file.
int BackupServer(const QString &uri, QByteArray &out, QByteArray &err)
{
    QString made;
    QString madePeople;
    const Status status = BackupServerCatalogue(uri, ProgramFile(QStringLiteral("backups")),
                                                QDateTime::currentDateTime(), &made, &madePeople);
    if (!status)
    {
        Line(err,
             QStringLiteral("tvk backup: %1: %2").arg(ServerCatalogDisplayName(uri), status.error));
        return 1;
    }
    Line(out, made);
    if (!madePeople.isEmpty())
        Line(out, madePeople);
    return 0;
}

} // namespace

int RunBackup(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    const char *usage = "tvk backup [--catalog PATH]";
    // Works on a copy of the list, because TakeCatalogArgument removes what it reads; nothing may
    // remain afterwards.
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, "backup", error, usage);
    if (!args.isEmpty())
        return Usage(err, "backup", QStringLiteral("unexpected argument \"%1\"").arg(args.first()),
                     usage);
    // Tested before the file check below, which a connection line would fail.
    if (IsServerCatalog(catalog))
        return BackupServer(catalog, out, err);
    if (!QFileInfo(catalog).isFile())
    {
        Line(err, QStringLiteral("tvk backup: %1: no such catalogue").arg(catalog));
        return 1;
    }
    const QString folder = Backups::FolderFor(catalog);
    // One moment serves both copies, so the catalogue and the people register of one run are
    // stamped alike.
    const QDateTime now = QDateTime::currentDateTime();
    QString made;
    Status status =
        Backups::Make(catalog, folder, QLatin1String(Backups::kCatalogPrefix), now, &made);
    if (!status)
    {
        Line(err, QStringLiteral("tvk backup: %1: %2").arg(catalog, status.error));
        return 1;
    }
    // Rotation waits until the new copy has succeeded, so a failed backup leaves the older ones
    // alone.
    Backups::Rotate(folder, QLatin1String(Backups::kCatalogPrefix));
    Line(out, made);
    const QString people = ProgramFile(QStringLiteral("people.mdb"));
    // A missing register is no error: the run then ends with 0 and one printed path.
    if (QFileInfo(people).isFile())
    {
        QString peopleCopy;
        status =
            Backups::Make(people, folder, QLatin1String(Backups::kPeoplePrefix), now, &peopleCopy);
        if (!status)
        {
            // The catalogue copy stands and its path is already in out, yet the status is 1; the
            // caller gets both texts.
            Line(err, QStringLiteral("tvk backup: %1: %2").arg(people, status.error));
            return 1;
        }
        Backups::Rotate(folder, QLatin1String(Backups::kPeoplePrefix));
        Line(out, peopleCopy);
    }
    return 0;
}

int RunRestore(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    const char *usage = "tvk restore COPY [--catalog PATH]";
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, "restore", error, usage);
    // The catalogue option and its value are already gone, so "COPY --catalog PATH" leaves one
    // entry here; none or two are refused.
    if (args.size() != 1)
        return Usage(err, "restore", QStringLiteral("name one copy"), usage);
    // Backups::Restore works on a catalogue file, so a connection line must not get that far.
    if (IsServerCatalog(catalog))
    {
        Line(err, QStringLiteral("tvk restore: %1: a server catalogue is put back with "
                                 "\"tvk copy --from COPY --to URI\" into an empty database")
                      .arg(ServerCatalogDisplayName(catalog)));
        return 1;
    }
    QString saved;
    const Status status =
        Backups::Restore(catalog, args.first(), QDateTime::currentDateTime(), &saved);
    if (!status)
    {
        Line(err, QStringLiteral("tvk restore: %1: %2")
                      .arg(catalog, RestoreFailure(args.first(), status)));
        return 1;
    }
    // An empty saved means there is no replaced file to name, so a good restore can end without a
    // word.
    if (!saved.isEmpty())
        Line(out, QStringLiteral("the replaced catalogue is kept as %1").arg(saved));
    return 0;
}

int RunBackupVerb(int argc, char **argv)
{
    // The program folder is found from the executable's place.
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunBackup(VerbArguments(argc, argv), out, err);
    return Print(status, out, err);
}

int RunRestoreVerb(int argc, char **argv)
{
    // Needed before RunRestore, which may ask for the program folder while it settles the
    // catalogue.
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunRestore(VerbArguments(argc, argv), out, err);
    return Print(status, out, err);
}
