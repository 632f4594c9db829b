/*
 * Builds the lookup that turns a spreadsheet's header text into the film column it fills.
 * CsvHeaderPacks lists the language files to read, and CsvHeaderFields takes the captions out of
 * the files it is given, then adds a fixed list of English names. Both sources pass through one
 * helper that keeps the first column given for a name, so the order of the packs and lists decides
 * a clash.
 */
#include "exportcore/CsvHeaders.h"

#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"
#include "storage/CatalogSchema.h"

#include <QDir>
#include <QFileInfo>

QHash<QString, int> CsvHeaderFields(const QStringList &packFiles)
{
    QHash<QString, int> fields;
    // Trims and lower-cases the name, so " Year " is stored as "year"; a lookup has to do the same
    // to its header text. Empty captions are dropped.
    const auto add = [&fields](const QString &name, int column) {
        const QString key = name.trimmed().toLower();
        if (!key.isEmpty() && !fields.contains(key))
            fields.insert(key, column);
    };
    for (const QString &file : packFiles)
    {
        // A pack that fails to load is skipped and the others still count.
        LangPack pack;
        if (!pack.Load(file))
            continue;
        // List column k shows film column k - 1.
        for (int k = 1; k <= FilmColumn::kListCount; ++k)
            if (k - 1 != FilmColumn::Company) // the hidden company column
                add(pack.Read(QStringLiteral("ListView.CH%1").arg(k)), k - 1);
        add(pack.Read(QStringLiteral("LblOverView.Caption")), FilmColumn::Annotation);
    }
    using namespace FilmColumn;
    // Added after the packs, so a pack caption equal to one of these names keeps the pack's
    // column.
    static const struct
    {
        const char *name;
        int column;
    } kEnglish[] = {{"Title", MovieName},
                    {"Name", MovieName},
                    {"Movie", MovieName},
                    {"Film", MovieName},
                    {"Label", Label},
                    {"Genre", Janr},
                    {"Year", Year},
                    {"Country", Country},
                    {"Director", Regisser},
                    {"Cast", Role},
                    {"Actors", Role},
                    {"Starring", Role},
                    {"Time", Time},
                    {"Length", Time},
                    {"Runtime", Time},
                    {"Duration", Time},
                    {"Resolution", Resolution},
                    {"Audio", AudioFormat},
                    {"FPS", FPS},
                    {"Size", FileLen},
                    {"Disc", CDN},
                    {"Discs", CDN},
                    {"Video", Video},
                    {"File", FileName},
                    {"File name", FileName},
                    {"Borrower", User},
                    {"Lent to", User},
                    {"Description", Annotation},
                    {"Annotation", Annotation},
                    {"Plot", Annotation},
                    {"Notes", Annotation}};
    for (const auto &e : kEnglish)
        add(QLatin1String(e.name), e.column);
    return fields;
}

QStringList CsvHeaderPacks()
{
    // The built-in packs go first, so their captions win over the same caption in a pack from the
    // program folder.
    QStringList packs = {QStringLiteral(":/res/rus.lng"), QStringLiteral(":/res/eng.lng")};
    const QDir folder(ProgramFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.lng")}, QDir::Files))
        packs.append(folder.filePath(name));
    return packs;
}
