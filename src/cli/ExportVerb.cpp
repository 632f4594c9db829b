/*
 * Exports the films of a catalogue to HTML pages, a CSV file or a text file. RunExport sets up the
 * Qt application and prints the buffers; ExportVerb hands exchange formats to their own code and
 * parses the rest into an ExportRequest. Export then reads the settings, resolves the catalogue
 * path, opens the database and sends the films to the chosen writer. The path in SettingsState is
 * shared by these steps: the settings, --catalog and a server snapshot may each replace it in that
 * order.
 */
#include "cli/ExportVerb.h"

#include "cli/Cli.h"
#include "cli/ExchangeVerbs.h"
#include "cli/ExportHtmlVerb.h"
#include "cli/ServerSnapshot.h"
#include "exportcore/CsvExport.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/ExportStream.h"
#include "exportcore/TextExport.h"
#include "platform/MainMod.h"
#include "platform/Postgres.h"
#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"
#include "settings/SettingsState.h"
#include "storage/Database.h"

#include "storage/RecordCursor.h"
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

enum class Format
{
    None,
    Html,
    Csv,
    Text,
};

struct ExportRequest
{
    Format format = Format::None;
    QString target;
    QString catalog;
};

// Empty text when the arguments make a request, the complaint otherwise.
QString Parse(const QStringList &args, ExportRequest &r)
{
    // Format::None marks --catalog, the one option that names no output format.
    const struct
    {
        const char *name;
        Format format;
    } options[] = {{"--html", Format::Html},
                   {"--csv", Format::Csv},
                   {"--text", Format::Text},
                   {"--catalog", Format::None}};
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        const QString &a = args[i];
        bool known = false;
        for (const auto &o : options)
        {
            const QString name = QLatin1String(o.name);
            QString value;
            if (a == name)
            {
                // Takes the next argument as the value and moves past it, whatever it looks like:
                // in "--csv --text" the target is "--text". As the last argument, an option has no
                // value and is refused.
                if (++i == args.size())
                    return name + QStringLiteral(" needs a value");
                value = args[i];
            }
            else if (a.startsWith(name + QLatin1Char('=')))
                value = a.mid(name.size() + 1);
            else
                continue;
            known = true;
            if (value.isEmpty())
                return name + QStringLiteral(" needs a value");
            if (o.format == Format::None)
            {
                if (!r.catalog.isEmpty())
                    return QStringLiteral("--catalog is given twice");
                r.catalog = value;
            }
            else
            {
                // Refuses the same format given twice as well as two different ones, since r holds
                // a single target.
                if (r.format != Format::None)
                    return QStringLiteral("give one of --html, --csv and --text");
                r.format = o.format;
                r.target = value;
            }
            break;
        }
        if (!known)
            return QStringLiteral("unknown argument: ") + a;
    }
    if (r.format == Format::None)
        return QStringLiteral("one of --html, --csv and --text is needed");
    return {};
}

// The export boxes and the catalogue of the settings, as the window reads
// them at start; a missing global.ini gives the defaults and is not written.
void ReadExportSettings(SettingsState &state, const QString &catalog)
{
    // The order sets the precedence: the global settings first, then the path from --catalog, then
    // the settings file named after that catalogue, read into the same state.
    if (QFileInfo::exists(ProgramFile(QStringLiteral("global.ini"))))
        ReadSettings(state, QStringLiteral("global"), nullptr);
    if (catalog.isEmpty())
        return;
    // A server catalogue is not a file path, so it is only trimmed; a file path is made absolute.
    state.g_sCatalogPath =
        IsServerCatalog(catalog) ? catalog.trimmed() : QFileInfo(catalog).absoluteFilePath();
    // A catalogue named "global" would lead back to the global.ini read above, so that name is
    // skipped.
    const QString name = FileNameOf(state.g_sCatalogPath);
    if (name != QLatin1String("global") &&
        QFileInfo::exists(ProgramFile(name + QStringLiteral(".ini"))))
        ReadSettings(state, name, nullptr);
}

// The captions as the language pack sets them on the window; the program's
// own texts when the pack cannot be read.
ExportCaptions ReadCaptions(const SettingsState &state)
{
    ExportCaptions captions;
    captions.mainCaption = QStringLiteral("Tavro Video Catalog: ") + state.g_sCatalogPath;
    LangPack pack;
    if (state.g_sLangFile.isEmpty() || !LangFileExists(state.g_sLangFile) ||
        !pack.Load(state.g_sLangFile))
    {
        // Only the column headers are filled in here; the other captions keep the values
        // ExportCaptions starts with. Columns count from 1 to 17, so slot 0 is left as it was.
        for (int k = 1; k <= 17; ++k)
            captions.columnHeaders[size_t(k)] = DefaultColumnHeader(k);
        return captions;
    }
    for (int k = 1; k <= 17; ++k)
        captions.columnHeaders[size_t(k)] = pack.Read(QStringLiteral("ListView.CH%1").arg(k));
    captions.LblScrShot = pack.Read(QStringLiteral("LblScrShot.Caption"));
    captions.LblCover = pack.Read(QStringLiteral("LblCover.Caption"));
    captions.LblOverView = pack.Read(QStringLiteral("LblOverView.Caption"));
    // An empty entry in the pack leaves the default ChDue standing, whereas the three captions
    // above take whatever the pack returns.
    if (const QString due = pack.Read(QStringLiteral("ChDue.Caption")); !due.isEmpty())
        captions.ChDue = due;
    return captions;
}

// Returns 1, the status for a failed export, so callers can return its result directly. Wrong
// arguments give 2 and are reported in ExportVerb.
int Fail(QByteArray &err, const QString &text)
{
    err += (QStringLiteral("tvk export: ") + text + u'\n').toUtf8();
    return 1;
}

int Export(const ExportRequest &r, QByteArray &out, QByteArray &err)
{
    SettingsState state;
    ReadExportSettings(state, r.catalog);
    if (state.g_sCatalogPath.isEmpty())
        return Fail(err, QStringLiteral("no catalogue is named in the settings; give --catalog"));
    // Declared before the database and the cursor so that it is destroyed after them:
    // QTemporaryDir deletes its folder when it goes, and the snapshot in it must last while they
    // read.
    QTemporaryDir snapshot;
    if (IsServerCatalog(state.g_sCatalogPath))
    {
        // Taken before the call, which also receives g_sCatalogPath as its last argument. From
        // then on that path must name a file, as the next test demands, while the error message
        // still needs the server's name.
        const QString shown = ServerCatalogDisplayName(state.g_sCatalogPath);
        if (const Status copied =
                SnapshotOfServer(state.g_sCatalogPath, snapshot, state.g_sCatalogPath);
            !copied)
            return Fail(err, shown + QStringLiteral(": ") + copied.error);
    }
    if (!QFileInfo(state.g_sCatalogPath).isFile())
        return Fail(err, QDir::toNativeSeparators(state.g_sCatalogPath) +
                             QStringLiteral(": no such catalogue file"));
    std::unique_ptr<Database> db;
    Status opened = Database::OpenDatabase(state.g_sCatalogPath, true, db);
    std::unique_ptr<RecordCursor> cursor;
    if (opened)
        opened = db->OpenFilms(cursor);
    // One test covers both steps: the cursor stays null if the opening or OpenFilms failed, and
    // opened holds the error of the one that did.
    if (!cursor)
        return Fail(err, QDir::toNativeSeparators(state.g_sCatalogPath) +
                             QStringLiteral(": cannot read the catalogue (") + opened.error +
                             QLatin1Char(')'));
    const ExportSelection films = ExportSelection::AllFilms(*cursor);
    const ExportBoxes &boxes = state.m_abExport;
    Status status;
    switch (r.format)
    {
    case Format::Html: {
        // An empty catalogue is no failure: the note goes to err, but the status is 0 and the
        // target folder is not touched.
        if (films.Count() == 0)
        {
            err += "tvk export: the catalogue holds no films; no page was written\n";
            return 0;
        }
        status =
            ExportHtmlPages(r.target, films, cursor->RecordCount(), state, ReadCaptions(state));
        break;
    }
    case Format::Csv: {
        // Each step runs only if the one before succeeded, so Commit is not reached after a failed
        // opening or a broken stream, and status keeps the first error.
        ExportFileStream file(r.target);
        status = file.Open();
        if (status)
            status = StreamCsvExport(*db, *cursor, boxes, ReadCaptions(state), file);
        if (status)
            status = file.Commit();
        break;
    }
    case Format::Text: {
        // Only the text format gives "-" this meaning: the bytes go into out, which RunExport
        // writes to stdout, and no file is opened or committed.
        if (r.target == QLatin1String("-"))
        {
            ExportBytes bytes(out);
            status = StreamTextExport(*db, *cursor, boxes, bytes);
            break;
        }
        ExportFileStream file(r.target);
        status = file.Open();
        if (status)
            status = StreamTextExport(*db, *cursor, boxes, file);
        if (status)
            status = file.Commit();
        break;
    }
    // Parse refuses a request without a format, so this case only completes the switch.
    case Format::None:
        break;
    }
    return status ? 0 : Fail(err, status.error);
}

} // namespace

int ExportVerb(const QStringList &args, QByteArray &out, QByteArray &err)
{
    // Must come before Parse, which would report --tellico and --gcstar as unknown arguments.
    if (IsExchangeExport(args))
        return RunExchangeExport(args, out, err);
    ExportRequest r;
    const QString wrong = Parse(args, r);
    if (!wrong.isEmpty())
    {
        err += (QStringLiteral("tvk export: ") + wrong + u'\n').toUtf8();
        err += QByteArray(kExportUsage) + '\n';
        return 2;
    }
    return Export(r, out, err);
}

int RunExport(int argc, char **argv)
{
    // The program folder and the per-user data folder are those of the window
    // program. Contact sheets (HTML only) draw text, which needs a
    // QGuiApplication; the CSV and text files need neither fonts nor a
    // platform plug-in.
    bool html = false;
    // The kind of application has to be known before the arguments are parsed, so this only looks
    // for the prefix. Comparing six characters catches both "--html DIR" and "--html=DIR"; Parse
    // still judges the exact spelling later.
    for (int i = 1; i < argc; ++i)
        html = html || std::strncmp(argv[i], "--html", 6) == 0;
    std::unique_ptr<QCoreApplication> app;
    // An application that already exists is used as it is, with its names unchanged, since Qt
    // allows only one at a time. One made here lives until the function returns. Its names are set
    // before ExportVerb runs, because Qt builds the per-user folders from them.
    if (!QCoreApplication::instance())
    {
        app = StartExportApplication(argv, html);
        QCoreApplication::setOrganizationName(QStringLiteral("Tavro"));
        QCoreApplication::setApplicationName(QStringLiteral("TavroVideoCatalog"));
    }
    QByteArray out;
    QByteArray err;
    const int status = ExportVerb(VerbArguments(argc, argv), out, err);
    // Output is written by length once the export has ended, so a text export to "-" is held in
    // memory whole until then.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}
