#pragma once

#include "media/AviWalk.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct Film;

// The movie file media centres read beside a video (Kodi's "<name>.nfo": UTF-8
// XML, root <movie>): made from a film of the catalogue, and read back when a
// film is taken in. Outside input: the reader refuses what a hostile file
// could use (a DTD and so entities, deep nesting, a huge file, bytes that are
// not UTF-8) and resolves nothing.
namespace Nfo
{
// Larger files and deeper nesting are refused unread.
constexpr qint64 kMostBytes = qint64(4) << 20;
constexpr int kMostDepth = 32;

// The tag values that carry the borrower and the disc numbers.
inline const QString kBorrowerTag = QStringLiteral("Borrower: ");
inline const QString kDiscTag = QStringLiteral("Disc: ");

// What is written besides the film's own fields.
struct Extras
{
    const AviInfoValues *streams = nullptr; // the video's header values; null when unreadable
    QString poster;                         // file names beside the NFO, "" for none
    QString fanart;
    QList<QPair<QString, QString>> actorThumbs; // actor's name, picture path relative to the NFO
};

// The new bytes of the NFO of `film`. `existing` is the current file ("" for
// none): every element this program does not write (other programs' ratings,
// ids, sets, artwork, comments) is kept after its own. An existing file that
// cannot be read as a movie NFO gives an Error and no bytes.
Status Compose(const Film &film, const Extras &extras, const QByteArray &existing, QByteArray &out);

// The fields a read NFO gives a new film.
struct Fields
{
    QString title, originalTitle, year, plot, poster; // poster: a path as the file states it
    QStringList genres, countries, directors, actors;
};

// Reads `bytes` (the file `name`, for the message). An Error names the file
// and why it was refused.
Status Parse(const QByteArray &bytes, const QString &name, Fields &fields);

// The typed fields of `film` from `fields` (technical fields are left alone);
// a list joins with ", " as the catalogue writes lists.
void Apply(const Fields &fields, Film &film);

// The parts of a list field: split at "," and ";", each trimmed, empty ones dropped.
QStringList SplitList(const QString &text);
// The English title of a "Russian / English" title, "" when there is none.
QString EnglishTitle(const QString &title);
// Minutes of a length text "[d:]hh:mm:ss", rounded; 0 when it is not one.
int RuntimeMinutes(const QString &time);
} // namespace Nfo
