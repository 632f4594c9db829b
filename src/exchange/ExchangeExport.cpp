/*
 * Writes films of the catalogue in two exchange formats: a Tellico zip with the pictures inside,
 * and a GCstar file with a pictures folder beside it. Both exports settle the keys first, then
 * EachFilm hands over one film at a time; its pictures are stored before its XML is written,
 * because the XML names them. The XML grows in memory and goes to the target after the last film.
 * Commit is the last step, so an error or a stop returns before it. Films without a title are left
 * out.
 */
#include "exchange/ExchangeExport.h"

#include "exchange/FilmTexts.h"
#include "exchange/GcstarFormat.h"
#include "exchange/ReferenceLine.h"
#include "exchange/StreamedFile.h"
#include "exchange/TellicoFormat.h"
#include "exchange/ZipArchive.h"
#include "platform/AtomicFile.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// XML 1.0 has no place for most control characters; a text keeps the rest.
QString XmlText(const QString &text)
{
    // Surrogate halves lie above 0x20 and pass, so characters outside the basic plane survive.
    // 0xFFFE and 0xFFFF are dropped because XML forbids them too. An A, the control character 0x01
    // and a B come out as AB.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
    {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r')
            if (u != 0xFFFE && u != 0xFFFF)
                clean += c;
    }
    return clean;
}

// A stop asked for by the progress callback is no error: the Status is Ok, and the caller learns
// of the stop only from summary.cancelled.
Status Cancelled(ExchangeExportSummary &summary)
{
    summary.cancelled = true;
    return Status::Ok();
}

// A title of blanks counts as none. AllFilmKeys and EachFilm share this test, so the total shown
// for a whole catalogue counts the same films that get written.
bool HasTitle(const Film &film)
{
    return !film.MovieName.trimmed().isEmpty();
}

// Halves a rating out of ten to the scale of 1 to 5: 7 gives 3.5 and rounds to 4, while 0.5 gives
// 0.25, rounds to 0 and is lifted to 1. Returns 0, meaning no rating, for text that is not a
// number and for values of 0 or less.
int TellicoRating(const QString &outOfTen)
{
    bool ok = false;
    const double r = outOfTen.toDouble(&ok);
    if (!ok || r <= 0)
        return 0;
    return std::clamp(int(std::lround(r / 2.0)), 1, 5);
}

// One declaration in the collection's field list. The texts are converted with fromLatin1, so a
// row should stay within plain ASCII.
struct TellicoFieldDef
{
    const char *name, *title, *category;
    // Written out as plain numbers; type is also tested by WriteTellicoFields, where 8 and 14
    // bring extra properties.
    int type, flags, format;
    // The choices joined by semicolons, or null for a field without a fixed list, which then gets
    // no allowed attribute.
    const char *allowed;
};

// The video collection's own fields, then the catalogue's additions.
const TellicoFieldDef kTellicoFields[] = {
    {"title", "Title", "General", 1, 8, 1, nullptr},
    {"medium", "Medium", "General", 3, 2, 0, "DVD;VHS;VCD;DivX;Blu-ray;HD DVD"},
    {"year", "Production Year", "General", 6, 2, 4, nullptr},
    {"certification", "Certification", "General", 3, 2, 0,
     "U (USA);G (USA);PG (USA);PG-13 (USA);R (USA)"},
    {"genre", "Genre", "General", 1, 7, 0, nullptr},
    {"region", "Region", "General", 3, 2, 0,
     "Region 0;Region 1;Region 2;Region 3;Region 4;Region 5;Region 6;Region 7;Region 8"},
    {"nationality", "Nationality", "General", 1, 7, 0, nullptr},
    {"format", "Format", "General", 3, 2, 0, "NTSC;PAL;SECAM"},
    {"cast", "Cast", "Cast", 8, 7, 2, nullptr},
    {"director", "Director", "Other People", 1, 7, 2, nullptr},
    {"producer", "Producer", "Other People", 1, 7, 2, nullptr},
    {"writer", "Writer", "Other People", 1, 7, 2, nullptr},
    {"composer", "Composer", "Other People", 1, 7, 2, nullptr},
    {"studio", "Studio", "Publishing", 1, 7, 0, nullptr},
    {"language", "Language Tracks", "Publishing", 1, 7, 0, nullptr},
    {"subtitle", "Subtitle Languages", "Publishing", 1, 7, 0, nullptr},
    {"audio-track", "Audio Tracks", "Publishing", 1, 7, 0, nullptr},
    {"running-time", "Running Time", "Features", 6, 0, 4, nullptr},
    {"aspect-ratio", "Aspect Ratio", "Features", 1, 7, 0, nullptr},
    {"widescreen", "Widescreen", "Features", 4, 0, 4, nullptr},
    {"color", "Color Mode", "Features", 3, 2, 0, "Color;Black & White"},
    {"directors-cut", "Director's Cut", "Features", 4, 0, 4, nullptr},
    {"plot", "Plot Summary", "Plot Summary", 2, 0, 0, nullptr},
    {"rating", "Personal Rating", "Personal", 14, 2, 4, nullptr},
    {"pur_date", "Purchase Date", "Personal", 1, 0, 4, nullptr},
    {"pur_price", "Purchase Price", "Personal", 1, 0, 4, nullptr},
    {"gift", "Gift", "Personal", 4, 0, 4, nullptr},
    {"loaned", "Loaned", "Personal", 4, 0, 4, nullptr},
    {"keyword", "Keywords", "Personal", 1, 7, 0, nullptr},
    {"cover", "Cover", "Cover", 10, 0, 4, nullptr},
    {"comments", "Comments", "Comments", 2, 0, 0, nullptr},
    {"imdb", "IMDb Link", "General", 7, 0, 4, nullptr},
    {"id", "ID", "Personal", 6, 48, 4, nullptr},
    {"cdate", "Date Created", "Personal", 12, 48, 3, nullptr},
    {"mdate", "Date Modified", "Personal", 12, 48, 3, nullptr},
    {TellicoField::kLabel, "Label", "Files", 1, 6, 0, nullptr},
    {TellicoField::kDisc, "Disc Number", "Files", 1, 2, 0, nullptr},
    {TellicoField::kFileName, "File Name", "Files", 1, 0, 0, nullptr},
    {TellicoField::kFileSize, "File Size (KB)", "Files", 6, 0, 4, nullptr},
    {TellicoField::kFrameSize, "Frame Size", "Files", 1, 2, 0, nullptr},
    {TellicoField::kFrameRate, "Frame Rate", "Files", 1, 2, 0, nullptr},
    {TellicoField::kVideoCodec, "Video Codec", "Files", 1, 6, 0, nullptr},
    {TellicoField::kAudio, "Audio", "Files", 1, 6, 0, nullptr},
    {TellicoField::kSeconds, "Length (seconds)", "Files", 6, 0, 4, nullptr},
    {TellicoField::kRating10, "Rating (out of 10)", "Personal", 1, 0, 4, nullptr},
    {"screenshot1", "Screenshot 1", "Screenshot 1", 10, 0, 4, nullptr},
    {"screenshot2", "Screenshot 2", "Screenshot 2", 10, 0, 4, nullptr},
    {"screenshot3", "Screenshot 3", "Screenshot 3", 10, 0, 4, nullptr},
};

// The elements ExportTellico puts into an entry have their rows in this table, so a new element
// needs a new row, or the file would use a field it does not declare.
void WriteTellicoFields(QXmlStreamWriter &xml)
{
    xml.writeStartElement(QStringLiteral("fields"));
    for (const TellicoFieldDef &f : kTellicoFields)
    {
        xml.writeStartElement(QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(f.name));
        xml.writeAttribute(QStringLiteral("title"), QString::fromLatin1(f.title));
        xml.writeAttribute(QStringLiteral("category"), QString::fromLatin1(f.category));
        xml.writeAttribute(QStringLiteral("type"), QString::number(f.type));
        xml.writeAttribute(QStringLiteral("flags"), QString::number(f.flags));
        xml.writeAttribute(QStringLiteral("format"), QString::number(f.format));
        if (f.allowed)
            xml.writeAttribute(QStringLiteral("allowed"), QString::fromLatin1(f.allowed));
        // The cast is a table: these two columns match the two column elements that ExportTellico
        // writes for each row of the cast.
        if (f.type == 8)
        {
            const auto prop = [&](const char *name, const char *value) {
                xml.writeStartElement(QStringLiteral("prop"));
                xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(name));
                xml.writeCharacters(QString::fromLatin1(value));
                xml.writeEndElement();
            };
            prop("column1", "Actor/Actress");
            prop("column2", "Role");
            prop("columns", "2");
        }
        else if (f.type == 14)
        {
            // The same bounds that TellicoRating clamps to; the two must change together.
            for (const auto &[name, value] : {std::pair{"maximum", "5"}, std::pair{"minimum", "1"}})
            {
                xml.writeStartElement(QStringLiteral("prop"));
                xml.writeAttribute(QStringLiteral("name"), QString::fromLatin1(name));
                xml.writeCharacters(QString::fromLatin1(value));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Trims the value, strips what XML cannot hold and writes nothing when no text is left. Callers
// rely on this to pass optional values without testing them first.
void Element(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    const QString text = XmlText(value.trimmed());
    if (text.isEmpty())
        return;
    xml.writeTextElement(name, text);
}

// Wraps the values in one plural element: genre with Drama and Crime becomes a genres element
// holding two genre elements. An empty list writes no wrapper, and Element drops blank values.
void Multiple(QXmlStreamWriter &xml, const QString &name, const QStringList &values)
{
    if (values.isEmpty())
        return;
    // Tellico adds an "s" to the field's name whatever the grammar.
    xml.writeStartElement(name + u's');
    for (const QString &v : values)
        Element(xml, name, v);
    xml.writeEndElement();
}

// What the images list at the end of the collection tells about a picture already in the zip. The
// size stays 0 x 0 when JpegSize finds no frame header.
struct TellicoImage
{
    QString id;
    int width = 0, height = 0;
};

} // namespace

// Steps through the JPEG's segments to the first frame header, without decoding the picture.
// Returns false for other data, for data that ends too early and for a zero dimension. Width and
// height are assigned only when a frame header is reached, so the caller should give them starting
// values.
bool JpegSize(const QByteArray &jpeg, int &width, int &height)
{
    const auto *b = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    // A JPEG opens with the marker FF D8. The length test stands first so that both bytes exist
    // when they are read.
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype i = 2;
    // A marker and its length take four bytes, i to i + 3, so the loop ends when fewer are left.
    while (i + 3 < n)
    {
        // Not at a marker: move on byte by byte until the next FF.
        if (b[i] != 0xFF)
        {
            ++i;
            continue;
        }
        const unsigned char marker = b[i + 1];
        // FF may be repeated as padding before a marker, so step over one and look again.
        if (marker == 0xFF)
        {
            ++i;
            continue;
        }
        // These markers stand alone, with no length after them. Reading one would take the
        // following marker's bytes for a size and jump to a wrong place.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            i += 2;
            continue;
        }
        // High byte first; the length counts its own two bytes but not the two of the marker.
        const int length = (b[i + 2] << 8) | b[i + 3];
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding settings).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && i + 8 < n)
        {
            // One byte of sample precision follows the length, then the height before the width,
            // two bytes each: 02 D0 05 00 gives 720 high and 1280 wide.
            height = (b[i + 5] << 8) | b[i + 6];
            width = (b[i + 7] << 8) | b[i + 8];
            return width > 0 && height > 0;
        }
        // A length counts its own two bytes, so anything smaller means broken data.
        if (length < 2)
            return false;
        // Skips the marker and its segment: from i = 2, a length of 16 leads to 20.
        i += 2 + length;
    }
    return false;
}

// Collects the keys of the titled films in the order WalkFilms visits them. Only the title column
// is asked for, as the test needs no other. The list is cleared first, so old keys do not mix with
// the new ones.
Status AllFilmKeys(Database &database, QList<int64_t> &keys)
{
    keys.clear();
    return WalkFilms(database, FilmColumns({FilmColumn::MovieName}), [&](const Film &film) {
        if (HasTitle(film))
            keys.append(film.key);
    });
}

namespace
{

// An empty given list means the whole catalogue: it sets all, and the keys collected then serve
// only for the count that progress shows. Keys that were given are taken as they stand, so one
// listed twice is exported twice, and untitled films are left for EachFilm to skip.
Status KeysToWrite(Database &database, const QList<int64_t> &given, QList<int64_t> &keys, bool &all)
{
    all = given.isEmpty();
    if (!database.Connection())
        return Status::Error(QStringLiteral("The catalogue is not open."));
    if (!given.isEmpty())
    {
        keys = given;
        return Status::Ok();
    }
    return AllFilmKeys(database, keys);
}

// Calls `one` for each film of `keys` with every column; the whole catalogue
// (no keys) is read in one walk rather than a film at a time.
Status EachFilm(Database &database, const QList<int64_t> &keys, bool all,
                const std::function<bool(int, int)> &progress, bool &cancelled,
                const std::function<Status(const Film &)> &one)
{
    cancelled = false;
    const int total = int(keys.size());
    int done = 0;
    // Keeps the first error that one returns; from then on step passes over the remaining films.
    Status failure;
    const auto step = [&](const Film &film) {
        if (!failure || cancelled || !HasTitle(film))
            return;
        // Asks before films 0, 64, 128 and so on, so a stop falls between two films and not inside
        // one. Since done counts only titled films, it can end below total when the given keys
        // include untitled ones.
        if (progress && done % 64 == 0 && !progress(done, total))
        {
            cancelled = true;
            return;
        }
        ++done;
        failure = one(film);
    };
    if (all)
    {
        // A walk cannot be left midway; after a failure or a stop it only reads on.
        Status walked = WalkFilms(database, AllFilmColumns(), step);
        // An error of the walk itself is reported ahead of one that came from writing a film.
        return walked ? failure : walked;
    }
    Film film;
    // Chosen keys are read one by one, so this loop can end at once on a failed read, a failed
    // film or a stop. After a stop the returned Status is still a success and cancelled tells the
    // difference.
    for (const int64_t key : keys)
    {
        Status status = ReadFilm(database, key, film);
        if (!status)
            return status;
        step(film);
        if (!failure || cancelled)
            break;
    }
    return failure;
}

} // namespace

// The images and borrowers lists are complete only after the last film. The XML is therefore built
// in text while the pictures go straight into the zip, and tellico.xml is added at the end.
Status ExportTellico(Database &database, const QList<int64_t> &given, const QString &path,
                     ExchangeExportSummary &summary, const std::function<bool(int, int)> &progress)
{
    summary = ExchangeExportSummary();
    QList<int64_t> keys;
    bool all = false;
    Status status = KeysToWrite(database, given, keys, all);
    if (!status)
        return status;
    ZipWriter zip;
    if (!(status = zip.Open(path)))
        return status;
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeDTD(
        QStringLiteral("<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' "
                       "'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>"));
    // Called before the tellico element is started, so the namespace is declared on that element.
    xml.writeDefaultNamespace(QStringLiteral("http://periapsis.org/tellico/"));
    xml.writeStartElement(QStringLiteral("tellico"));
    xml.writeAttribute(QStringLiteral("syntaxVersion"), QStringLiteral("11"));
    xml.writeStartElement(QStringLiteral("collection"));
    xml.writeAttribute(QStringLiteral("title"), QStringLiteral("Tavro Video Catalog"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("3"));
    WriteTellicoFields(xml);

    QHash<QByteArray, TellicoImage> images; // by the picture's digest
    // QHash keeps no order of its own, so this list remembers the pictures in the order they were
    // added.
    QList<TellicoImage> imageOrder;
    QList<std::pair<int, QString>> loans; // entry id, borrower
    // Stores a picture once and gives back its id, the MD5 digest with .jpeg after it. Films with
    // the same picture bytes share one file in the zip, and only the first of them raises
    // summary.pictures. An empty picture gives an empty id, which Element then leaves out.
    const auto picture = [&](const QByteArray &jpeg, QString &id) -> Status {
        id.clear();
        if (jpeg.isEmpty())
            return Status::Ok();
        const QByteArray digest = QCryptographicHash::hash(jpeg, QCryptographicHash::Md5).toHex();
        const auto it = images.constFind(digest);
        if (it != images.constEnd())
        {
            id = it->id;
            return Status::Ok();
        }
        TellicoImage image;
        image.id = QString::fromLatin1(digest) + QStringLiteral(".jpeg");
        JpegSize(jpeg, image.width, image.height);
        Status added = zip.Add(QStringLiteral("images/") + image.id, jpeg, false);
        if (!added)
            return added;
        // Recorded only after the zip has taken the picture, so no id refers to one that was not
        // added.
        images.insert(digest, image);
        imageOrder.append(image);
        ++summary.pictures;
        id = image.id;
        return Status::Ok();
    };
    int entryId = 0;
    const auto one = [&](const Film &film) -> Status {
        Status status;
        // Entries are numbered from 1 within this export, apart from the catalogue's keys. The
        // loans written later point to entries by this number.
        ++entryId;
        QString coverId;
        std::array<QString, 3> shotIds;
        if (!(status = picture(film.cover, coverId)))
            return status;
        for (size_t s = 0; s < 3; ++s)
            if (!(status = picture(film.shots[s], shotIds[s])))
                return status;
        // The rating and the IMDb id come from a line inside the annotation; WithoutReferenceLine
        // keeps that line out of the plot below.
        const ReferenceLine reference = ReadReferenceLine(film.Annotation);
        xml.writeStartElement(QStringLiteral("entry"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(entryId));
        Element(xml, QStringLiteral("title"), film.MovieName);
        Element(xml, QStringLiteral("year"), film.Year);
        Multiple(xml, QStringLiteral("genre"), SplitList(film.Janr));
        Multiple(xml, QStringLiteral("nationality"), SplitList(film.Country));
        const QList<QStringList> cast = CastRows(film.Role);
        if (!cast.isEmpty())
        {
            xml.writeStartElement(QStringLiteral("casts"));
            for (const QStringList &row : cast)
            {
                xml.writeStartElement(QStringLiteral("cast"));
                // Written directly rather than through Element, which would drop an empty role and
                // leave the row one column short. value() gives an empty text when the row has no
                // such cell.
                xml.writeTextElement(QStringLiteral("column"), XmlText(row.value(0)));
                xml.writeTextElement(QStringLiteral("column"), XmlText(row.value(1)));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        Multiple(xml, QStringLiteral("director"), SplitList(film.Regisser));
        bool ok = false;
        // TimeMS is read as whole seconds. Adding 30 before the division rounds to the nearest
        // minute: 5429 gives 90 and 5430 gives 91. Without a positive number here the minutes come
        // from the Time text, and the seconds field is left out.
        const qint64 seconds = film.TimeMS.trimmed().toLongLong(&ok);
        if (ok && seconds > 0)
        {
            Element(xml, QStringLiteral("running-time"), QString::number((seconds + 30) / 60));
            Element(xml, QString::fromLatin1(TellicoField::kSeconds), QString::number(seconds));
        }
        else if (LengthSeconds(film.Time, false) > 0)
            Element(xml, QStringLiteral("running-time"),
                    QString::number((LengthSeconds(film.Time, false) + 30) / 60));
        Element(xml, QStringLiteral("plot"), WithoutReferenceLine(film.Annotation));
        // Halving loses detail, so the rating out of ten is written beside it: 7.4 goes out as 4
        // and as 7.4.
        if (const int rating = TellicoRating(reference.rating))
        {
            Element(xml, QStringLiteral("rating"), QString::number(rating));
            Element(xml, QString::fromLatin1(TellicoField::kRating10), reference.rating);
        }
        if (!film.User.trimmed().isEmpty())
        {
            Element(xml, QStringLiteral("loaned"), QStringLiteral("true")); // bools only when true
            // Borrowers are written after the collection closes, so the entry number is kept until
            // then. The trimmed name lets loans that differ only in outer blanks fall together.
            loans.append({entryId, film.User.trimmed()});
        }
        Element(xml, QStringLiteral("cover"), coverId);
        if (!reference.imdbId.isEmpty())
            Element(xml, QStringLiteral("imdb"),
                    QStringLiteral("https://www.imdb.com/title/%1/").arg(reference.imdbId));
        Element(xml, QString::fromLatin1(TellicoField::kLabel), film.Label);
        Element(xml, QString::fromLatin1(TellicoField::kDisc), film.CDN);
        Element(xml, QString::fromLatin1(TellicoField::kFileName), film.FileName);
        // The length may be unset; an unset length or one of 0 is left out.
        if (film.FileLen && *film.FileLen > 0)
            Element(xml, QString::fromLatin1(TellicoField::kFileSize),
                    QString::number(*film.FileLen));
        Element(xml, QString::fromLatin1(TellicoField::kFrameSize), film.Resolution);
        // A frame rate of exactly 0 counts as unknown and is turned into an empty text, which
        // Element skips.
        Element(xml, QString::fromLatin1(TellicoField::kFrameRate),
                film.FPS == u'0' ? QString() : film.FPS);
        Element(xml, QString::fromLatin1(TellicoField::kVideoCodec), film.Video);
        Element(xml, QString::fromLatin1(TellicoField::kAudio), film.AudioFormat);
        for (size_t s = 0; s < 3; ++s)
            Element(xml, QStringLiteral("screenshot%1").arg(s + 1), shotIds[s]);
        xml.writeEndElement();
        ++summary.films;
        return Status::Ok();
    };
    bool cancelled = false;
    if (!(status = EachFilm(database, keys, all, progress, cancelled, one)))
        return status;
    if (cancelled)
        return Cancelled(summary);
    if (!imageOrder.isEmpty())
    {
        xml.writeStartElement(QStringLiteral("images"));
        for (const TellicoImage &image : imageOrder)
        {
            // In the zip the bytes are files of their own; the element keeps the attributes.
            xml.writeEmptyElement(QStringLiteral("image"));
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("JPEG"));
            xml.writeAttribute(QStringLiteral("id"), image.id);
            xml.writeAttribute(QStringLiteral("width"), QString::number(image.width));
            xml.writeAttribute(QStringLiteral("height"), QString::number(image.height));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // collection
    if (!loans.isEmpty())
    {
        // Groups the loans so that each borrower is written once. The hash would lose the order,
        // so a second list keeps the names as they first appear: entries 1 and 3 lent to A and
        // entry 2 to B give A with 1 and 3, then B with 2.
        QHash<QString, QList<int>> byBorrower;
        QStringList order;
        for (const auto &[entry, borrower] : loans)
        {
            if (!byBorrower.contains(borrower))
                order.append(borrower);
            byBorrower[borrower].append(entry);
        }
        // The film supplies only the borrower's name here, so the day of the export is written as
        // the date of the loan.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        xml.writeStartElement(QStringLiteral("borrowers"));
        int uid = 0;
        for (const QString &borrower : order)
        {
            xml.writeStartElement(QStringLiteral("borrower"));
            xml.writeAttribute(QStringLiteral("name"), XmlText(borrower));
            // The uids must be unique within the file: borrowers are counted from 1, and a loan
            // takes its entry's number, since an entry has at most one borrower.
            xml.writeAttribute(QStringLiteral("uid"), QStringLiteral("tvk-borrower-%1").arg(++uid));
            for (int entry : byBorrower.value(borrower))
            {
                xml.writeEmptyElement(QStringLiteral("loan"));
                xml.writeAttribute(QStringLiteral("uid"), QStringLiteral("tvk-loan-%1").arg(entry));
                xml.writeAttribute(QStringLiteral("entryRef"), QString::number(entry));
                xml.writeAttribute(QStringLiteral("loanDate"), today);
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // tellico
    xml.writeEndDocument();
    // Reports the full count; an answer of false still stops the export here, before the XML is
    // added and the zip committed.
    if (progress && !progress(int(keys.size()), int(keys.size())))
        return Cancelled(summary);
    if (!(status = zip.Add(QStringLiteral("tellico.xml"), text)))
        return status;
    return zip.Commit();
}

namespace
{

// Writes rows of cells, one line element per row. Empty cells are written too, so each value stays
// in its own column, as with the blank third cell of borrowings. Without rows the element is left
// out.
void Lines(QXmlStreamWriter &xml, const QString &name, const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    xml.writeStartElement(name);
    for (const QStringList &row : rows)
    {
        xml.writeStartElement(QStringLiteral("line"));
        for (const QString &col : row)
            xml.writeTextElement(QStringLiteral("col"), XmlText(col));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Turns a plain list into the rows Lines expects, one cell to a row: Drama and Crime become two
// rows.
QList<QStringList> SingleColumn(const QStringList &values)
{
    QList<QStringList> rows;
    for (const QString &v : values)
        rows.append({v});
    return rows;
}

// Unlike Element, writes the attribute even when its value is empty, so the items all carry the
// same set of attributes.
void Attribute(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    xml.writeAttribute(name, XmlText(value.trimmed()));
}

// A picture of the pictures folder, replaced by a rename so that a reader
// never sees half of one. Flushing each would cost a disk wait per picture;
// the folder's file system is flushed once when all are written.
Status WritePicture(const QString &path, const QByteArray &bytes)
{
    // Sizes are compared first, which spares reading a file that cannot match. A missing file has
    // size 0 and goes on to be written.
    QFile old(path);
    if (old.size() == bytes.size() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return Status::Ok(); // the same picture from the export before
    old.close();
    QByteArray temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0)
        return Status::Error(SystemErrorText(path, errno));
    // The first error is the one kept. The file is closed in any case, and an error from close
    // counts as well, because a failed write may show up only there.
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        failure = errno;
    if (failure != 0)
    {
        ::unlink(temporary.constData());
        // Uses the saved failure and not errno, which the unlink above may have changed.
        return Status::Error(SystemErrorText(path, failure));
    }
    return Status::Ok();
}

// One syncfs call waits for all pending writes of the file system that holds the folder, so the
// new pictures and their renames are covered together.
Status SyncFileSystem(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Status::Error(SystemErrorText(folder, errno));
    // errno is saved before close, which may overwrite it.
    const int failure = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return failure == 0 ? Status::Ok() : Status::Error(SystemErrorText(folder, failure));
}

} // namespace

// Pictures are written during the walk as files beside the target. The collection file is put
// together from head, items and closing tag after the last film, then written in one piece.
Status ExportGcstar(Database &database, const QList<int64_t> &given, const QString &path,
                    ExchangeExportSummary &summary, const std::function<bool(int, int)> &progress)
{
    summary = ExchangeExportSummary();
    QList<int64_t> keys;
    bool all = false;
    Status status = KeysToWrite(database, given, keys, all);
    if (!status)
        return status;
    // completeBaseName cuts only the last suffix: films.old.gcs leads to .films.old_pictures, in
    // the same folder as the target.
    const QFileInfo target(path);
    // GCstar's own place for a collection's pictures.
    const QString folderName = QStringLiteral(".%1_pictures").arg(target.completeBaseName());
    const QDir folder(target.absolutePath());
    // An existing folder is kept with its contents, which lets WritePicture reuse the pictures of
    // an earlier export.
    if (!folder.exists(folderName) && !folder.mkpath(folderName))
        return Status::Error(QStringLiteral("%1: the pictures folder cannot be made")
                                 .arg(QDir::toNativeSeparators(folder.filePath(folderName))));
    StreamedFile file;
    if (!(status = file.Open(path)))
        return status;

    // Holds the item elements alone, without document start or root element; the head built at the
    // end supplies those.
    QByteArray items;
    QXmlStreamWriter xml(&items);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    const QString added = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Writes one picture and gives back its path relative to the collection file, such as
    // ./.films_pictures/3.jpg. An empty picture gives an empty path. A picture that was already
    // there unchanged counts in summary.pictures too.
    const auto picture = [&](const QByteArray &jpeg, const QString &name,
                             QString &relative) -> Status {
        relative.clear();
        if (jpeg.isEmpty())
            return Status::Ok();
        relative = QStringLiteral("./%1/%2").arg(folderName, name);
        Status written = WritePicture(folder.filePath(folderName + u'/' + name), jpeg);
        if (written)
            ++summary.pictures;
        return written;
    };
    int id = 0;
    const auto one = [&](const Film &film) -> Status {
        Status status;
        // This number names both the item and its picture files: film 3 has 3.jpg for the cover
        // and 3-shot1.jpg for the first screenshot.
        ++id;
        QString cover;
        std::array<QString, 3> shots;
        if (!(status = picture(film.cover, QStringLiteral("%1.jpg").arg(id), cover)))
            return status;
        for (size_t s = 0; s < 3; ++s)
            if (!(status = picture(film.shots[s],
                                   QStringLiteral("%1-shot%2.jpg").arg(id).arg(s + 1), shots[s])))
                return status;
        const ReferenceLine reference = ReadReferenceLine(film.Annotation);
        xml.writeStartElement(QStringLiteral("item"));
        Attribute(xml, QStringLiteral("id"), QString::number(id));
        Attribute(xml, QStringLiteral("title"), film.MovieName);
        Attribute(xml, QStringLiteral("date"), film.Year);
        bool ok = false;
        // The fallback replaces seconds itself, so here a length taken from the Time text also
        // fills the kSeconds attribute, unlike in the Tellico export. 5400 seconds gives 90 min
        // there and 5400 here.
        qint64 seconds = film.TimeMS.trimmed().toLongLong(&ok);
        if (!ok || seconds <= 0)
            seconds = LengthSeconds(film.Time, false);
        Attribute(xml, QStringLiteral("time"),
                  seconds > 0 ? QStringLiteral("%1 min").arg((seconds + 30) / 60) : QString());
        Attribute(xml, QStringLiteral("director"), film.Regisser);
        Attribute(xml, QStringLiteral("image"), cover);
        Attribute(xml, QStringLiteral("webPage"),
                  reference.imdbId.isEmpty()
                      ? QString()
                      : QStringLiteral("https://www.imdb.com/title/%1/").arg(reference.imdbId));
        Attribute(xml, QStringLiteral("added"), added);
        Attribute(xml, QStringLiteral("place"), film.CDN);
        Attribute(xml, QStringLiteral("video"), film.Video);
        Attribute(xml, QStringLiteral("trailer"), film.FileName);
        // Stays on the scale of ten, rounded to a whole number: 7.4 gives 7. Text that is not a
        // number gives 0.
        double rating = reference.rating.toDouble(&ok);
        Attribute(xml, QStringLiteral("rating"),
                  ok ? QString::number(std::lround(rating)) : QStringLiteral("0"));
        // A film that is not lent gets none as its borrower, an empty lendDate and no borrowings.
        // For a lent one the day of the export serves as the date in both places.
        const QString borrower = film.User.trimmed();
        Attribute(xml, QStringLiteral("borrower"),
                  borrower.isEmpty() ? QStringLiteral("none") : borrower);
        Attribute(xml, QStringLiteral("lendDate"), borrower.isEmpty() ? QString() : added);
        using namespace GcstarField;
        Attribute(xml, QString::fromLatin1(kLabel), film.Label);
        Attribute(xml, QString::fromLatin1(kFrameSize), film.Resolution);
        Attribute(xml, QString::fromLatin1(kFrameRate), film.FPS == u'0' ? QString() : film.FPS);
        Attribute(xml, QString::fromLatin1(kAudio), film.AudioFormat);
        Attribute(xml, QString::fromLatin1(kFileSize),
                  film.FileLen && *film.FileLen > 0 ? QString::number(*film.FileLen) : QString());
        Attribute(xml, QString::fromLatin1(kSeconds),
                  seconds > 0 ? QString::number(seconds) : QString());
        // The attribute names are kShot followed by 1, 2 and 3; a missing screenshot leaves its
        // attribute empty.
        for (size_t s = 0; s < 3; ++s)
            Attribute(xml, QStringLiteral("%1%2").arg(QString::fromLatin1(kShot)).arg(s + 1),
                      shots[s]);
        xml.writeTextElement(QStringLiteral("synopsis"),
                             XmlText(WithoutReferenceLine(film.Annotation)));
        Lines(xml, QStringLiteral("genre"), SingleColumn(SplitList(film.Janr)));
        Lines(xml, QStringLiteral("country"), SingleColumn(SplitList(film.Country)));
        Lines(xml, QStringLiteral("actors"), CastRows(film.Role));
        if (!borrower.isEmpty())
            Lines(xml, QStringLiteral("borrowings"), {{borrower, added, QString()}});
        xml.writeEndElement();
        ++summary.films;
        return Status::Ok();
    };
    bool cancelled = false;
    if (!(status = EachFilm(database, keys, all, progress, cancelled, one)))
        return status;
    if (cancelled)
        return Cancelled(summary);
    if (progress && !progress(int(keys.size()), int(keys.size())))
        return Cancelled(summary);
    // The head tells the number of items, so it is written once they are counted.
    QByteArray head;
    QXmlStreamWriter top(&head);
    top.setAutoFormatting(true);
    top.setAutoFormattingIndent(1);
    top.writeStartDocument(QStringLiteral("1.0"));
    top.writeStartElement(QStringLiteral("collection"));
    top.writeAttribute(QStringLiteral("type"), QStringLiteral("GCfilms"));
    top.writeAttribute(QStringLiteral("items"), QString::number(summary.films));
    top.writeAttribute(QStringLiteral("version"), QStringLiteral("1.7.0"));
    top.writeStartElement(QStringLiteral("information"));
    // Ids run from 1 without gaps, so the last one given is also the highest.
    top.writeTextElement(QStringLiteral("maxId"), QString::number(id));
    top.writeEndElement();
    top.writeCharacters(QString()); // closes the start tag
    // The closing tag is added by hand, because top never ends its collection element and the
    // writer of the items never opened one.
    QByteArray bytes = head + '\n' + items + "\n</collection>\n";
    // The pictures reach the disk before the file that names them.
    if (summary.pictures > 0 && !(status = SyncFileSystem(folder.filePath(folderName))))
        return status;
    if (!(status = file.Write(bytes)))
        return status;
    return file.Commit();
}
