/*
 * Finds films recorded more than once, in two passes over the same list: first by equal
 * fingerprint, then by equal title and year. Both passes use GroupBy and differ in the key they
 * give it; an empty key keeps a film out. The second pass drops groups whose films are all one
 * file.
 */
#include "storage/Duplicates.h"

#include "storage/FilmLocation.h"

#include <QHash>
#include <QSet>

namespace
{

// Titles meet whatever their letter case and blanks.
QString TitleKey(const FilmPlace &film)
{
    const QString title = film.title.simplified().toCaseFolded();
    if (title.isEmpty())
        return QString();
    // A simplified title holds no line break, so title and year cannot run together: "  Blue   SKY
    // " of 1999 gives "blue sky", a break, "1999". A film without a year meets only others without
    // one.
    return title + QLatin1Char('\n') + film.year.simplified();
}

// The file a film is: its content where known, else its path.
QString FileKey(const FilmPlace &film)
{
    if (film.where && !film.where->fingerprint.isEmpty())
        return film.where->fingerprint;
    return QStringLiteral("path:") + RecordedPath(film);
}

template <typename KeyOf>
QList<DuplicateGroup> GroupBy(const QList<FilmPlace> &films, DuplicateGroup::Kind kind, KeyOf keyOf)
{
    // Holds positions in `groups`, which stay valid as the list grows. Keys a, b, a make two
    // groups, and only a, with two films, is kept.
    QHash<QString, int> groupOf;
    QList<DuplicateGroup> groups;
    for (const FilmPlace &film : films)
    {
        const QString key = keyOf(film);
        if (key.isEmpty())
            continue;
        auto at = groupOf.find(key);
        if (at == groupOf.end())
        {
            at = groupOf.insert(key, int(groups.size()));
            groups.append(DuplicateGroup{kind, {}});
        }
        groups[*at].films.append(film);
    }
    QList<DuplicateGroup> kept;
    for (const DuplicateGroup &group : groups)
        if (group.films.size() > 1)
            kept.append(group);
    return kept;
}

} // namespace

QList<DuplicateGroup> FindDuplicates(const QList<FilmPlace> &films)
{
    QList<DuplicateGroup> groups =
        GroupBy(films, DuplicateGroup::SameFile, [](const FilmPlace &film) {
            return film.where ? film.where->fingerprint : QString();
        });
    for (const DuplicateGroup &group : GroupBy(films, DuplicateGroup::SameTitle, TitleKey))
    {
        // Copies of one file are the other kind already.
        QSet<QString> files;
        for (const FilmPlace &film : group.films)
            files.insert(FileKey(film));
        // File keys x, x, y keep the group with all three films, so the two x copies can appear
        // under both kinds; x, x alone is dropped.
        if (files.size() > 1)
            groups.append(group);
    }
    return groups;
}

QString DiscName(const FilmPlace &film)
{
    if (film.where && !film.where->volume.label.isEmpty())
        return film.where->volume.label;
    if (film.where && !film.where->volume.uuid.isEmpty())
        return film.where->volume.uuid;
    return film.disc;
}
