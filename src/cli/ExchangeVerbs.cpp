/*
 * Moves films between the catalogue and the file formats of other film programs. On import, a
 * table maps the option to a reader that fills an IncomingFilms, which ImportFilms then stores; on
 * export, the option picks one of two writers working from an opened database. The two Is
 * functions let a caller decide whether the arguments belong here before it calls the matching Run
 * function. Messages go to the out and err buffers, with exit status 0 for done, 1 for a failed
 * step and 2 for wrong arguments.
 */
#include "cli/ExchangeVerbs.h"

#include "cli/CatalogArgument.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "exchange/GcstarFormat.h"
#include "exchange/ListFormats.h"
#include "exchange/TellicoFormat.h"
#include "storage/Database.h"

#include <QDir>
#include <QFileInfo>

// A const array at namespace scope is private to its source unless it was declared extern before.
// The declarations in the header give these two texts external linkage, so that include must stay.
const char kImportUsage[] =
    "usage: tvk import --csv FILE | --tellico FILE | --gcstar FILE | --imdb FILE | "
    "--letterboxd FILE [--fill-empty] [--catalog PATH]";
const char kExportUsage[] =
    "usage: tvk export --html DIR | --csv FILE | --text FILE | --tellico FILE | "
    "--gcstar FILE [--catalog PATH]";

namespace
{

using Reader = Status (*)(const QString &, IncomingFilms &);

// Ties an option to the function that reads its format. A new import format needs a row in kKinds;
// the usage text and the message in RunExchangeImport list the options separately.
struct Kind
{
    const char *option;
    Reader read;
};

const Kind kKinds[] = {{"--tellico", ReadTellico},
                       {"--gcstar", ReadGcstar},
                       {"--imdb", ReadImdbCsv},
                       {"--letterboxd", ReadLetterboxd}};

void Line(QByteArray &to, const QString &text)
{
    to += text.toUtf8() + '\n';
}

int Misuse(QByteArray &err, const char *verb, const QString &why, const char *usage)
{
    Line(err, QStringLiteral("tvk %1: %2").arg(QLatin1String(verb), why));
    err += QByteArray(usage) + '\n';
    return 2;
}

// Returns a pointer into the static table, valid for the whole run, or null for an option with no
// reader here. --csv is one of those.
const Kind *KindOf(const QString &option)
{
    for (const Kind &k : kKinds)
        if (option == QLatin1String(k.option))
            return &k;
    return nullptr;
}

} // namespace

// --fill-empty alone is enough to claim the arguments, so "--csv FILE --fill-empty" also comes
// here and is refused by RunExchangeImport with the usage.
bool IsExchangeImport(const QStringList &args)
{
    return std::any_of(args.begin(), args.end(), [](const QString &a) {
        return KindOf(a) != nullptr || a == QLatin1String("--fill-empty");
    });
}

int RunExchangeImport(const QStringList &arguments, const QString &catalog, QByteArray &out,
                      QByteArray &err)
{
    QStringList args = arguments;
    // removeAll takes the flag out wherever it stands and however often, which leaves just the
    // option and the file: "--fill-empty --imdb a.csv" becomes "--imdb", "a.csv".
    const bool fillEmpty = args.removeAll(QStringLiteral("--fill-empty")) > 0;
    // The size is tested first, so args[0] is not touched in an empty list. Past this test KindOf
    // cannot return null, which the dereference below relies on.
    if (args.size() != 2 || !KindOf(args[0]))
        return Misuse(
            err, "import",
            QStringLiteral("name one file with --csv, --tellico, --gcstar, --imdb or --letterboxd"),
            kImportUsage);
    const Kind &kind = *KindOf(args[0]);
    const QString file = args[1];
    IncomingFilms films;
    Status status = kind.read(file, films);
    // The file is read in full before the catalogue is opened, so an unreadable file ends the
    // import without touching the database.
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1").arg(status.error));
        return 1;
    }
    std::unique_ptr<Database> database;
    // The flag is false here and true in the export, because the import writes to the catalogue.
    status = Database::OpenDatabase(catalog, false, database);
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1: %2")
                      .arg(QDir::toNativeSeparators(catalog), status.error));
        return 1;
    }
    ExchangeImportOptions options;
    options.fillEmpty = fillEmpty;
    ExchangeSummary summary;
    status = ImportFilms(*database, films, options, summary);
    if (!status)
    {
        Line(err, QStringLiteral("tvk import: %1: %2; nothing was stored")
                      .arg(QDir::toNativeSeparators(catalog), status.error));
        return 1;
    }
    Line(out, QStringLiteral("%1 (%2): %3 films added, %4 skipped as already in the catalogue, "
                             "%5 completed, %6 values cut, %7 not stored")
                  .arg(QDir::toNativeSeparators(file), films.kind)
                  .arg(summary.added)
                  .arg(summary.existing)
                  .arg(summary.filled)
                  .arg(summary.cut)
                  .arg(summary.notStored));
    // A hint for the next run, given only when the flag was absent and some skipped film would
    // gain from it.
    if (!fillEmpty && summary.fillable > 0)
        Line(out, QStringLiteral("%1 of the films skipped have fields this catalogue lacks; "
                                 "--fill-empty fills them")
                      .arg(summary.fillable));
    if (!films.unknownFields.isEmpty())
        Line(out, QStringLiteral("fields with no column here: %1")
                      .arg(films.unknownFields.join(QStringLiteral(", "))));
    for (const QString &note : films.notes)
        Line(out, note);
    for (const QString &line : summary.lines)
        Line(out, line);
    return 0;
}

// Accepts both "--gcstar FILE" and "--gcstar=FILE". ExportVerb asks this before its own parsing,
// which does not know these options.
bool IsExchangeExport(const QStringList &args)
{
    return std::any_of(args.begin(), args.end(), [](const QString &a) {
        return a == QLatin1String("--tellico") || a == QLatin1String("--gcstar") ||
               a.startsWith(QLatin1String("--tellico=")) ||
               a.startsWith(QLatin1String("--gcstar="));
    });
}

int RunExchangeExport(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Misuse(err, "export", error, kExportUsage);
    // Turns the one-word form into two arguments so that a single test below serves both. The cut
    // is at the first equals sign: "--gcstar=a=b.xml" becomes "--gcstar" and "a=b.xml". The loop
    // stops there, so the file name just inserted is not split in turn.
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        // A copy, not a reference, because args[i] is overwritten and the list grows while a is
        // still being read.
        const QString a = args[i];
        if (a.startsWith(QLatin1String("--tellico=")) || a.startsWith(QLatin1String("--gcstar=")))
        {
            const qsizetype eq = a.indexOf(u'=');
            args[i] = a.left(eq);
            args.insert(i + 1, a.mid(eq + 1));
            break;
        }
    }
    // An empty name is caught here too: "--tellico=" was split into the option and an empty text.
    // Any second option or stray word makes the count differ from 2.
    if (args.size() != 2 || args[1].isEmpty() ||
        (args[0] != QLatin1String("--tellico") && args[0] != QLatin1String("--gcstar")))
        return Misuse(
            err, "export",
            QStringLiteral(
                "give one of --html, --csv, --text, --tellico and --gcstar with its file"),
            kExportUsage);
    if (catalog.isEmpty() || !QFileInfo(catalog).isFile())
    {
        Line(err, QStringLiteral("tvk export: %1: no such catalogue file")
                      .arg(QDir::toNativeSeparators(catalog)));
        return 1;
    }
    std::unique_ptr<Database> database;
    Status status = Database::OpenDatabase(catalog, true, database);
    if (!status)
    {
        Line(err, QStringLiteral("tvk export: %1: cannot read the catalogue (%2)")
                      .arg(QDir::toNativeSeparators(catalog), status.error));
        return 1;
    }
    ExchangeExportSummary summary;
    // The test above left only two possible options, so anything that is not --tellico is
    // --gcstar.
    const bool tellico = args[0] == QLatin1String("--tellico");
    status = tellico ? ExportTellico(*database, {}, args[1], summary)
                     : ExportGcstar(*database, {}, args[1], summary);
    if (!status)
    {
        Line(err, QStringLiteral("tvk export: %1").arg(status.error));
        return 1;
    }
    Line(out, QStringLiteral("%1: %2 films, %3 pictures")
                  .arg(QDir::toNativeSeparators(args[1]))
                  .arg(summary.films)
                  .arg(summary.pictures));
    return 0;
}
