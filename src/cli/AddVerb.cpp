/*
 * Adds films to a catalogue file or a server catalogue from the command line. RunAddVerb settles
 * the arguments, opens and upgrades the database, then hands the files to FolderIntake::Run, whose
 * progress callback prints the reports and redraws the Bar. A server catalogue is worked on
 * through the file of a ServerStage, and the result goes out with Push once the database is
 * closed. Report lines and the bar go to stdout; usage errors, warnings and errors that end the
 * run go to stderr.
 */
#include "cli/AddVerb.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "intake/FolderIntake.h"
#include "platform/MessageIds.h"
#include "storage/CatalogFiles.h"
#include "storage/Database.h"
#include "cli/ServerSnapshot.h"
#include "platform/Postgres.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace
{

constexpr int kBarWidth = 30;

void Put(FILE *to, const QString &text)
{
    // The flush keeps these lines in step with the bar and with the other stream when both share a
    // terminal.
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

int Usage(const QString &why)
{
    Put(stderr, QStringLiteral("tvk add: %1").arg(why));
    Put(stderr, QStringLiteral("usage: tvk add [--catalog PATH] [--parts] FILE|FOLDER..."));
    return 2;
}

QString FilesText(const QStringList &files)
{
    return files.join(QStringLiteral(" + "));
}

QString ReportLine(const FolderIntake::Report &report)
{
    // Failed leaves the switch for the last return, which also takes an outcome the cases do not
    // name. Relinked needs at least one entry in files for first(). The two-value arg calls fill
    // both places at once, so a %2 inside a file name is not mistaken for a place.
    switch (report.outcome)
    {
    case FolderIntake::Report::Added:
        return QStringLiteral("added: %1: \"%2\"").arg(FilesText(report.files), report.title);
    case FolderIntake::Report::Skipped:
        return QStringLiteral("skipped: %1: already in the catalogue").arg(FilesText(report.files));
    case FolderIntake::Report::Relinked:
        return QStringLiteral("relinked: %1 -> %2").arg(report.oldPath, report.files.first());
    case FolderIntake::Report::Failed:
        break;
    }
    return QStringLiteral("failed: %1: %2").arg(FilesText(report.files), report.why);
}

// The bar lives on the last line of the terminal; a report line replaces it.
class Bar
{
public:
    // With stdout sent to a file or pipe the bar stays off, so only whole lines end up there.
    Bar() : m_bShown(isatty(fileno(stdout)) != 0) {}
    void Line(const QString &text)
    {
        Clear();
        Put(stdout, text);
    }
    void Show(int done, int total)
    {
        if (!m_bShown || total <= 0)
            return;
        // Whole-number division rounds down: 3 of 12 gives 3 * 30 / 12 = 7 marks and 23 spaces.
        // done must stay between 0 and total, or the two lengths no longer make up the width.
        const int filled = done * kBarWidth / total;
        const QString bar = QStringLiteral("\r[%1%2] %3/%4")
                                .arg(QString(filled, u'#'), QString(kBarWidth - filled, u' '))
                                .arg(done)
                                .arg(total);
        const QByteArray bytes = bar.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // No newline ends the bar, so a line-buffered stdout would hold it back without this
        // flush.
        std::fflush(stdout);
        m_bDrawn = true;
    }
    void Clear()
    {
        // The erase code is written only over a bar that was drawn, which keeps it out of
        // redirected output.
        if (m_bDrawn)
            std::fputs("\r\033[K", stdout);
        m_bDrawn = false;
    }

private:
    bool m_bShown;
    bool m_bDrawn = false;
};

} // namespace

int RunAddVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = VerbArguments(argc, argv);
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(error);
    FolderIntake::Options options = FolderIntake::OptionsFor(catalog);
    // Taken out before the check below, which would refuse it as unknown; giving it twice does no
    // harm.
    options.parts = args.removeAll(QStringLiteral("--parts")) > 0;
    if (args.isEmpty())
        return Usage(QStringLiteral("name at least one file or folder"));
    for (const QString &arg : args)
        if (arg.startsWith(QLatin1String("--")))
            return Usage(QStringLiteral("unknown option \"%1\"").arg(arg));

    const bool server = IsServerCatalog(catalog);
    const QString shown = server ? ServerCatalogDisplayName(catalog) : catalog;
    std::unique_ptr<ServerStage> stage;
    if (server)
    {
        if (const Status opened = ServerStage::Open(catalog, stage); !opened)
        {
            Put(stderr, QStringLiteral("tvk add: %1: %2; nothing added").arg(shown, opened.error));
            return 1;
        }
    }
    const QFileInfo file(server ? stage->File() : catalog);
    if (file.exists() && !file.isWritable())
    {
        Put(stderr,
            QStringLiteral("tvk add: %1: the catalogue is read-only; nothing added").arg(catalog));
        return 1;
    }
    std::unique_ptr<Database> database;
    if (const Status opened = Database::OpenDatabase(file.filePath(), false, database); !opened)
    {
        Put(stderr, QStringLiteral("tvk add: %1: %2; nothing added").arg(shown, opened.error));
        return 1;
    }
    if (const Status upgraded = UpgradeCatalogFile(*database); !upgraded)
    {
        Put(stderr, QStringLiteral("tvk add: %1: %2; nothing added").arg(catalog, upgraded.error));
        return 1;
    }
    Bar bar;
    // A call without a report only moves the bar. With one, Line wipes the bar first and Show
    // draws it anew under the printed lines.
    const auto progress = [&bar](int done, int total, const FolderIntake::Report *report) {
        if (report)
        {
            bar.Line(ReportLine(*report));
            if (!report->nfo.isEmpty())
                bar.Line(QStringLiteral("  nfo: %1").arg(report->nfo));
            if (!report->nfoRefused.isEmpty())
                bar.Line(QStringLiteral("  nfo ignored: %1").arg(report->nfoRefused));
        }
        bar.Show(done, total);
        return true;
    };
    FolderIntake::Summary summary;
    Status status = FolderIntake::Run(*database, args, options, summary, progress);
    bar.Clear();
    // The database is closed before the stage sends its file. Push is left out when the intake
    // failed, so a failed run sends the server nothing.
    database.reset();
    int64_t pushed = 0;
    if (status && stage)
        status = stage->Push(pushed);
    // A bad status ends the run without the closing count. Single films that failed are counted in
    // summary.failed instead and turn the exit status to 1 at the end.
    if (!status)
    {
        const QString why = status.message == kMsgCatalogueReadOnly
                                ? QStringLiteral("the catalogue is read-only")
                                : status.error;
        Put(stderr, QStringLiteral("tvk add: %1: %2; nothing added").arg(shown, why));
        return 1;
    }
    for (const FolderIntake::Report &report : summary.reports)
        if (!report.discNotRecorded.isEmpty())
            Put(stderr, QStringLiteral("tvk add: warning: %1: disc not recorded: %2")
                            .arg(report.files.first(), report.discNotRecorded));
    // Relinked films and other files are named only when there are some: 2 added, 1 skipped and
    // nothing else reads "2 films added, 1 skipped (already in the catalogue), 0 failed".
    QString line = QStringLiteral("%1 films added").arg(summary.added);
    if (summary.relinked > 0)
        line += QStringLiteral(", %1 relinked").arg(summary.relinked);
    line += QStringLiteral(", %1 skipped (already in the catalogue), %2 failed")
                .arg(summary.skipped)
                .arg(summary.failed);
    if (summary.otherFiles > 0)
        line += QStringLiteral(", %1 other files left out").arg(summary.otherFiles);
    Put(stdout, line);
    return summary.failed > 0 ? 1 : 0;
}
