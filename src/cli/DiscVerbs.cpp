/*
 * Checks disc folders against the catalogue and lists duplicate films from the command line. Both
 * verbs take the same path: Parse sorts the arguments, OpenCatalogue opens the database, an intake
 * or storage call collects the findings, and a formatter turns each finding into text or JSON.
 * RunCheck and RunDuplicates only append to two byte buffers and return an exit status. Their Verb
 * forms create the Qt application first and pass the buffers to Flush at the end.
 */
#include "cli/DiscVerbs.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "cli/JsonText.h"
#include "intake/DiscCheck.h"
#include "storage/Database.h"
#include "storage/Duplicates.h"
#include "storage/FilmLocation.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace
{

struct Arguments
{
    QString catalog;
    bool json = false;
    QStringList paths;
};

// Appends the complaint and the usage line to err. It returns the exit status 2 itself, so a
// caller can end with "return Usage(...)".
int Usage(QByteArray &err, const char *verb, const char *usage, const QString &why)
{
    err += (QStringLiteral("tvk %1: %2\n").arg(QLatin1String(verb), why)).toUtf8();
    err += QByteArray("usage: tvk ") + usage + '\n';
    return 2;
}

// Takes --catalog and --json; the rest are paths. An error text for a wrong one.
QString Parse(const QStringList &arguments, bool withPaths, Arguments &parsed)
{
    QStringList args = arguments;
    QString error;
    // --catalog and its value leave args here, so the loop below sees only --json, "--" and paths.
    parsed.catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return error;
    bool endOfOptions = false;
    for (const QString &a : args)
    {
        // The order of the tests matters. The first "--" ends the options and is dropped; after it
        // even "--json" is a path. A second --json fails the !parsed.json test and falls to the
        // next branch, which rejects it. A lone "-" is one character long and so counts as a path.
        // Without withPaths, anything left over is an error.
        if (!endOfOptions && a == QLatin1String("--"))
            endOfOptions = true;
        else if (!endOfOptions && a == QLatin1String("--json") && !parsed.json)
            parsed.json = true;
        else if (!endOfOptions && a.startsWith(u'-') && a.size() > 1)
            return QStringLiteral("unexpected argument \"%1\"").arg(a);
        else if (withPaths)
            parsed.paths.append(a);
        else
            return QStringLiteral("unexpected argument \"%1\"").arg(a);
    }
    if (withPaths && parsed.paths.isEmpty())
        return QStringLiteral("name at least one disc or folder");
    // An empty text means success; both callers test it with isEmpty().
    return QString();
}

// The catalogue read as it is: nothing here writes.
int OpenCatalogue(const char *verb, const QString &catalog, QByteArray &err,
                  std::unique_ptr<Database> &database)
{
    const QString prefix = QStringLiteral("tvk %1: %2: ").arg(QLatin1String(verb), catalog);
    // Tested before opening, so a missing file or a folder gets its own message instead of a
    // database error.
    if (!QFileInfo(catalog).isFile())
    {
        err += (prefix + QStringLiteral("no such catalogue file\n")).toUtf8();
        return 1;
    }
    if (const Status status = Database::OpenDatabase(catalog, true, database); !status)
    {
        // arg() binds to the literal alone, before the prefix is joined on, so a "%1" inside the
        // catalogue path is not taken for a placeholder.
        err += (prefix + QStringLiteral("cannot read the catalogue (%1)\n").arg(status.error))
                   .toUtf8();
        return 1;
    }
    return 0;
}

// Tells null from empty: a null QString becomes the bare word null, while an empty but non-null
// one still goes through JsonString.
QString OrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("null") : JsonString(text);
}

// Formats one entry without its line end, which RunCheck adds. In JSON all four fields are present
// in every state: a key of 0 gives "film": null, and "old" is null unless the entry has moved. The
// values go in through one arg() call, so percent signs in a path are left alone.
QString CheckLine(const DiscCheck::Entry &entry, bool json)
{
    const QString state = DiscCheck::StateName(entry.state);
    if (json)
        return QStringLiteral("{\"state\": %1, \"film\": %2, \"path\": %3, \"old\": %4}")
            .arg(JsonString(state),
                 entry.key ? JsonNumber(qint64(entry.key)) : QStringLiteral("null"),
                 JsonString(entry.path),
                 entry.state == DiscCheck::Entry::Moved ? OrNull(entry.oldPath)
                                                        : QStringLiteral("null"));
    if (entry.state == DiscCheck::Entry::Moved)
        return QStringLiteral("moved: %1 -> %2").arg(entry.oldPath, entry.path);
    return QStringLiteral("%1: %2").arg(state, entry.path);
}

QString FilmJson(const FilmPlace &film)
{
    return QStringLiteral("{\"key\": %1, \"title\": %2, \"disc\": %3, \"path\": %4}")
        .arg(JsonNumber(qint64(film.key)), JsonString(film.title), JsonString(DiscName(film)),
             JsonString(RecordedPath(film)));
}

// Formats a group without its last line end. JSON puts the whole group on one line; text gives a
// heading and then one indented, tab-separated line per film.
QString GroupText(const DuplicateGroup &group, bool json)
{
    const bool sameFile = group.kind == DuplicateGroup::SameFile;
    if (json)
    {
        QStringList films;
        for (const FilmPlace &film : group.films)
            films.append(FilmJson(film));
        return QStringLiteral("{\"kind\": %1, \"films\": [%2]}")
            .arg(JsonString(sameFile ? QStringLiteral("same-file") : QStringLiteral("same-title")),
                 films.join(QStringLiteral(", ")));
    }
    // The heading comes from the first film, so a group must not be empty. The where pointer is
    // followed here only for a same-file group, whose heading needs the fingerprint.
    const FilmPlace &first = group.films.first();
    QString text = sameFile ? QStringLiteral("same file: %1\n").arg(first.where->fingerprint)
                            : QStringLiteral("same title: \"%1\"%2\n")
                                  .arg(first.title, first.year.isEmpty()
                                                        ? QString()
                                                        : QStringLiteral(" (%1)").arg(first.year));
    for (const FilmPlace &film : group.films)
        text += QStringLiteral("  %1\t\"%2\"\tdisc %3\t%4\n")
                    .arg(QString::number(film.key), film.title, DiscName(film), RecordedPath(film));
    // Drops the newline of the last film line, because RunDuplicates adds one after each group.
    return text.chopped(1);
}

// Writes by length, so a zero byte in the text would not cut it short. All of out is handed over
// before err.
void Flush(const QByteArray &out, const QByteArray &err)
{
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
}

} // namespace

int RunCheck(const QStringList &args, QByteArray &out, QByteArray &err)
{
    static const char usage[] = "check [--catalog PATH] [--json] PATH...";
    Arguments parsed;
    if (const QString why = Parse(args, true, parsed); !why.isEmpty())
        return Usage(err, "check", usage, why);
    std::unique_ptr<Database> database;
    if (const int failed = OpenCatalogue("check", parsed.catalog, err, database))
        return failed;
    DiscCheck::Result result;
    if (const Status status = DiscCheck::Run(*database, parsed.paths, result); !status)
    {
        err += QStringLiteral("tvk check: %1: cannot read the catalogue (%2)\n")
                   .arg(parsed.catalog, status.error)
                   .toUtf8();
        return 1;
    }
    for (const DiscCheck::Entry &entry : result.entries)
        out += (CheckLine(entry, parsed.json) + u'\n').toUtf8();
    // Failures go to err beside the entries already in out. One failed path therefore leaves the
    // other results printed but turns the exit status into 1.
    for (const auto &[path, why] : result.failures)
        err += QStringLiteral("tvk check: %1: %2\n").arg(path, why).toUtf8();
    // The summary is plain text, so it is left out with --json to keep every line of out a JSON
    // object.
    if (!parsed.json)
        out += QStringLiteral("%1 present, %2 moved, %3 new, %4 missing\n")
                   .arg(result.present)
                   .arg(result.moved)
                   .arg(result.fresh)
                   .arg(result.missing)
                   .toUtf8();
    return result.failures.isEmpty() ? 0 : 1;
}

int RunCheckVerb(int argc, char **argv)
{
    // Made before the arguments are read, since Qt may remove options of its own from argc and
    // argv. It also keeps a reference to argc, which must outlive it.
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunCheck(VerbArguments(argc, argv), out, err);
    Flush(out, err);
    return status;
}

int RunDuplicates(const QStringList &args, QByteArray &out, QByteArray &err)
{
    static const char usage[] = "duplicates [--catalog PATH] [--json]";
    Arguments parsed;
    if (const QString why = Parse(args, false, parsed); !why.isEmpty())
        return Usage(err, "duplicates", usage, why);
    std::unique_ptr<Database> database;
    if (const int failed = OpenCatalogue("duplicates", parsed.catalog, err, database))
        return failed;
    QList<FilmPlace> films;
    if (const Status status = ReadFilmPlaces(*database, films); !status)
    {
        err += QStringLiteral("tvk duplicates: %1: cannot read the catalogue (%2)\n")
                   .arg(parsed.catalog, status.error)
                   .toUtf8();
        return 1;
    }
    // Works on the list in memory; the database is not asked again.
    const QList<DuplicateGroup> groups = FindDuplicates(films);
    int sameFile = 0;
    for (const DuplicateGroup &group : groups)
    {
        out += (GroupText(group, parsed.json) + u'\n').toUtf8();
        sameFile += group.kind == DuplicateGroup::SameFile ? 1 : 0;
    }
    // The second number is what remains: with 5 groups, 2 of them the same file, the line says 2
    // and 3. Finding duplicates does not change the exit status, which stays 0.
    if (!parsed.json)
        out += QStringLiteral("%1 groups of the same file, %2 of the same title\n")
                   .arg(sameFile)
                   .arg(groups.size() - sameFile)
                   .toUtf8();
    return 0;
}

int RunDuplicatesVerb(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = RunDuplicates(VerbArguments(argc, argv), out, err);
    Flush(out, err);
    return status;
}
