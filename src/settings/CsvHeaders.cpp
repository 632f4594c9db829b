/*
 * Builds the lookup from a spreadsheet's header names to Storage columns. Names are entered in
 * order of preference and the first entry for a name stays, so the captions of the packs come
 * before the fixed English names. CsvHeaderPacks supplies the list of packs, whose order therefore
 * matters too.
 */
#include "settings/CsvHeaders.h"

#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Storage's column behind list column k (1-17).
const char *const kListFields[17] = {"MovieName", "Label",      "Janr",        "Year",   "Country",
                                     "Company",   "Regisser",   "Role",        "Time",   "Resolution",
                                     "AudioFormat", "FPS",      "FileLen",     "CDN",    "Video",
                                     "FileName",  "User"};

} // namespace

QHash<QString, QString> CsvHeaderFields(const QStringList &packFiles)
{
    QHash<QString, QString> fields;
    // Trimming and lower-casing make the key, so whoever looks a header up must do the same to it.
    // A caption the pack lacks reads as "" and is dropped, or a blank header would match a column.
    const auto add = [&fields](const QString &name, const QString &field) {
        const QString key = name.trimmed().toLower();
        if (!key.isEmpty() && !fields.contains(key))
            fields.insert(key, field);
    };
    for (const QString &file : packFiles)
    {
        LangPack pack;
        // A pack that does not load is passed over; the others and the English names still count.
        if (!pack.Load(file))
            continue;
        // Captions count from 1 and the array from 0: ListView.CH7 goes with kListFields[6],
        // "Regisser".
        for (int k = 1; k <= 17; ++k)
            if (k != 6) // the hidden company column
                add(pack.Read(QStringLiteral("ListView.CH%1").arg(k)), QLatin1String(kListFields[k - 1]));
        add(pack.Read(QStringLiteral("LblOverView.Caption")), QStringLiteral("Annotation"));
    }
    static const struct
    {
        const char *name;
        const char *field;
    } kEnglish[] = {{"Title", "MovieName"},  {"Name", "MovieName"},     {"Movie", "MovieName"},
                    {"Film", "MovieName"},   {"Label", "Label"},        {"Genre", "Janr"},
                    {"Year", "Year"},        {"Country", "Country"},    {"Director", "Regisser"},
                    {"Cast", "Role"},        {"Actors", "Role"},        {"Starring", "Role"},
                    {"Time", "Time"},        {"Length", "Time"},        {"Runtime", "Time"},
                    {"Duration", "Time"},    {"Resolution", "Resolution"}, {"Audio", "AudioFormat"},
                    {"FPS", "FPS"},          {"Size", "FileLen"},       {"Disc", "CDN"},
                    {"Discs", "CDN"},        {"Video", "Video"},        {"File", "FileName"},
                    {"File name", "FileName"}, {"Borrower", "User"},    {"Lent to", "User"},
                    {"Description", "Annotation"}, {"Annotation", "Annotation"},
                    {"Plot", "Annotation"},  {"Notes", "Annotation"}};
    for (const auto &e : kEnglish)
        add(QLatin1String(e.name), QLatin1String(e.field));
    return fields;
}

QStringList CsvHeaderPacks()
{
    // The built-in packs stand first, so a pack in the folder can add names but not redirect
    // theirs.
    QStringList packs = {QStringLiteral(":/res/rus.lng"), QStringLiteral(":/res/eng.lng")};
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.lng")}, QDir::Files))
        packs.append(folder.filePath(name));
    return packs;
}
