/*
 * Turns the entries of a Tellico video collection into films. ReadTellico tells plain XML from zip
 * by the first bytes, ParseDocument fills one Document from the XML, and FilmOf then maps each
 * Entry to a Film while ImageSource fetches its pictures. The Document is complete before the
 * first film is made, because entries refer by id to images and loans kept elsewhere. The Read
 * helpers share one SafeXml position: each starts on its element's start tag and returns once the
 * matching end tag is consumed. An error ends the whole import, while a missing title or picture
 * only adds a note.
 */
#include "exchange/TellicoFormat.h"

#include "exchange/FilmTexts.h"
#include "exchange/InputFile.h"
#include "exchange/ReferenceLine.h"
#include "exchange/SafeXml.h"
#include "exchange/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace
{

// One field's content in an entry: a value a row, a table row its columns.
using FieldRows = QList<QStringList>;

// Fields are keyed by the singular name that ReadEntry settles on. The line number stands in for
// the id in notes when the entry has none.
struct Entry
{
    QString id;
    int line = 0;
    QHash<QString, FieldRows> fields;
};

// ParseDocument fills this in file order; nothing in it is complete until the whole XML has been
// read. Pictures of a zipped file are not kept here but read from the zip when a film asks for
// them.
struct Document
{
    bool collectionSeen = false;
    QString type;
    QHash<QString, QString> titles; // field name -> its title
    QList<Entry> entries;
    QHash<QString, QByteArray> images; // id -> bytes (plain XML)
    QHash<QString, QString> borrowers; // entry id -> borrower
};

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An element of an entry: its text, or its rows when it holds elements.
FieldRows ReadValue(SafeXml &xml)
{
    FieldRows rows;
    QString text;
    QStringList columns;
    bool children = false;
    // Taken on the element's own start tag. An end tag that brings the depth below this value is
    // therefore the element's own, not a child's.
    const int depth = xml.Depth();
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        // Only text directly inside this element counts; it is dropped again at the end if the
        // element turns out to have children, so the white space between child tags does no harm.
        if (token == QXmlStreamReader::Characters && xml.Depth() == depth)
            text += xml.Reader().text();
        else if (token == QXmlStreamReader::StartElement)
        {
            children = true;
            if (xml.Reader().name() == QLatin1String("column"))
                columns.append(xml.ElementText());
            else
            {
                // A nested value brings its own rows: genres holding genre "Drama" and genre "War"
                // gives {Drama}, {War}. A row element with the columns "Ann" and "Eve" returns the
                // single row {Ann, Eve}.
                const FieldRows inner = ReadValue(xml);
                rows += inner;
            }
        }
        else if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
    }
    // Columns make one row together. An element with neither columns nor children gives one row
    // with its text, even when that text is empty.
    if (!columns.isEmpty())
        rows.append(columns);
    else if (!children)
        rows.append({text});
    return rows;
}

// Reads one entry up to its end tag and appends it to the document. `plural` holds the field names
// whose trailing "s" may be dropped, so it has to be filled from the field definitions before
// entries are read.
void ReadEntry(SafeXml &xml, Document &doc, const QSet<QString> &plural)
{
    Entry entry;
    entry.id = xml.Reader().attributes().value(QStringLiteral("id")).toString();
    entry.line = int(xml.Reader().lineNumber());
    const int depth = xml.Depth();
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // For example "genres" becomes "genre", while a name the file itself declares keeps its
        // final "s", and so does one whose shortened form is not in `plural`.
        QString name = LocalName(xml.Reader());
        // These two would otherwise land in the fields and be listed among the unknown ones.
        if (name == QLatin1String("cdate") || name == QLatin1String("mdate"))
        {
            xml.Skip();
            continue;
        }
        // "xs" wraps the values of the multiple field "x".
        if (!doc.titles.contains(name) && name.endsWith(u's') && plural.contains(name.chopped(1)))
            name.chop(1);
        // Appends instead of assigning, so a field given by several elements, or both as "genre"
        // and "genres", keeps all its rows.
        entry.fields[name] += ReadValue(xml);
    }
    doc.entries.append(entry);
}

// Collects name and title of each declared field. ReadEntry needs the names to judge plurals,
// ReadTellico the titles to report unknown fields.
void ReadFields(SafeXml &xml, Document &doc)
{
    const int depth = xml.Depth();
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token == QXmlStreamReader::StartElement &&
            LocalName(xml.Reader()) == QLatin1String("field"))
        {
            const auto attributes = xml.Reader().attributes();
            const QString name = attributes.value(QStringLiteral("name")).toString();
            const QString title = attributes.value(QStringLiteral("title")).toString();
            // A field without a title goes by its name, so the report never shows a blank for it.
            doc.titles.insert(name, title.isEmpty() ? name : title);
            xml.Skip();
        }
    }
}

// Decodes the pictures carried inside the XML. An image with no id could not be referred to and
// one that decodes to nothing is no use, so both are passed over; FilmOf's lookup then yields a
// note.
void ReadImages(SafeXml &xml, Document &doc)
{
    const int depth = xml.Depth();
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token == QXmlStreamReader::StartElement &&
            LocalName(xml.Reader()) == QLatin1String("image"))
        {
            const QString id = xml.Reader().attributes().value(QStringLiteral("id")).toString();
            const QByteArray data = QByteArray::fromBase64(xml.ElementText().toLatin1());
            if (!id.isEmpty() && !data.isEmpty())
                doc.images.insert(id, data);
        }
    }
}

// Loans are nested in their borrower, so the borrower element is entered, not skipped, and its
// name is kept for the loans that follow. When an entry is lent more than once, the last loan read
// wins.
void ReadBorrowers(SafeXml &xml, Document &doc)
{
    const int depth = xml.Depth();
    QString borrower;
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = LocalName(xml.Reader());
        const auto attributes = xml.Reader().attributes();
        if (name == QLatin1String("borrower"))
            borrower = attributes.value(QStringLiteral("name")).toString();
        else if (name == QLatin1String("loan"))
        {
            const QString entry = attributes.value(QStringLiteral("entryRef")).toString();
            if (!entry.isEmpty() && !borrower.trimmed().isEmpty())
                doc.borrowers.insert(entry, borrower.trimmed());
            xml.Skip();
        }
    }
}

// Walks the whole XML in one pass and hands known elements to their readers. Elements with no
// branch here, the collection included, are simply entered, so their children come up as the next
// tokens.
Status ParseDocument(const QByteArray &bytes, const QString &path, Document &doc)
{
    SafeXml xml(bytes, path);
    bool rootSeen = false;
    // Tellico's usual multiple fields, known even when the file declares none; the names found
    // under "fields" are added below.
    QSet<QString> plural = {
        QStringLiteral("genre"),    QStringLiteral("nationality"), QStringLiteral("cast"),
        QStringLiteral("director"), QStringLiteral("producer"),    QStringLiteral("writer"),
        QStringLiteral("composer"), QStringLiteral("studio"),      QStringLiteral("language"),
        QStringLiteral("subtitle"), QStringLiteral("audio-track"), QStringLiteral("keyword")};
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = LocalName(xml.Reader());
        if (!rootSeen)
        {
            rootSeen = true;
            if (name != QLatin1String("tellico"))
                return Status::Error(QStringLiteral("%1: not a Tellico file (its root element is "
                                                    "<%2>); nothing was stored")
                                         .arg(Native(path), name));
            continue;
        }
        if (name == QLatin1String("collection"))
        {
            if (doc.collectionSeen)
            {
                xml.Skip(); // Tellico keeps one collection a file
                continue;
            }
            doc.collectionSeen = true;
            doc.type = xml.Reader().attributes().value(QStringLiteral("type")).toString();
            if (doc.type != QLatin1String("3"))
                return Status::Error(QStringLiteral("%1: the Tellico collection is of type %2, not "
                                                    "a video collection (3); nothing was stored")
                                         .arg(Native(path), doc.type));
        }
        else if (name == QLatin1String("fields"))
        {
            ReadFields(xml, doc);
            for (auto it = doc.titles.cbegin(); it != doc.titles.cend(); ++it)
                plural.insert(it.key());
        }
        else if (name == QLatin1String("entry"))
            ReadEntry(xml, doc, plural);
        else if (name == QLatin1String("images"))
            ReadImages(xml, doc);
        else if (name == QLatin1String("borrowers"))
            ReadBorrowers(xml, doc);
        else if (name == QLatin1String("filters"))
            xml.Skip();
    }
    // Asked before the two checks below, so that broken XML is reported as such and not as a
    // missing document or collection.
    Status status = xml.Outcome();
    if (!status)
        return status;
    if (!rootSeen)
        return Status::Error(
            QStringLiteral("%1: the file holds no XML document; nothing was stored")
                .arg(Native(path)));
    if (!doc.collectionSeen)
        return Status::Error(
            QStringLiteral("%1: the Tellico file holds no collection; nothing was stored")
                .arg(Native(path)));
    return Status::Ok();
}

// The first column of the first row, trimmed; an absent field or an empty row gives an empty
// string, so callers need no check of their own.
QString First(const Entry &e, const char *field)
{
    const FieldRows rows = e.fields.value(QString::fromLatin1(field));
    return rows.isEmpty() ? QString() : rows.first().value(0).trimmed();
}

// The first column of every row, in file order, without blank values. Duplicates stay.
QStringList All(const Entry &e, const char *field)
{
    QStringList values;
    for (const QStringList &row : e.fields.value(QString::fromLatin1(field)))
        if (!row.value(0).trimmed().isEmpty())
            values.append(row.value(0).trimmed());
    return values;
}

// Fields a film takes; any other with a value is listed as left out.
const QSet<QString> &TakenFields()
{
    using namespace TellicoField;
    // Has to match what FilmOf reads: a field used there but absent here would be reported as left
    // out. "loaned" and "id" are listed without being read, since the borrower comes from the
    // loans and the id from the attribute.
    static const QSet<QString> taken = {
        QStringLiteral("title"),          QStringLiteral("year"),
        QStringLiteral("genre"),          QStringLiteral("nationality"),
        QStringLiteral("director"),       QStringLiteral("cast"),
        QStringLiteral("plot"),           QStringLiteral("running-time"),
        QStringLiteral("cover"),          QStringLiteral("comments"),
        QStringLiteral("imdb"),           QStringLiteral("rating"),
        QStringLiteral("loaned"),         QStringLiteral("id"),
        QString::fromLatin1(kLabel),      QString::fromLatin1(kDisc),
        QString::fromLatin1(kFileName),   QString::fromLatin1(kFileSize),
        QString::fromLatin1(kFrameSize),  QString::fromLatin1(kFrameRate),
        QString::fromLatin1(kVideoCodec), QString::fromLatin1(kAudio),
        QString::fromLatin1(kSeconds),    QString::fromLatin1(kRating10),
        QStringLiteral("screenshot1"),    QStringLiteral("screenshot2"),
        QStringLiteral("screenshot3"),
    };
    return taken;
}

// Finds pictures in the document first, then in the zip if there is one. It keeps a reference and
// a bare pointer, so both must outlive it.
class ImageSource
{
public:
    ImageSource(const Document &doc, ZipReader *zip) : m_doc(doc), m_zip(zip) {}
    // The image `id` names, as JPEG; a note when it is missing or no picture.
    QByteArray Take(const QString &id, const QString &where, QStringList &notes)
    {
        if (id.isEmpty())
            return {};
        QByteArray bytes = m_doc.images.value(id);
        const QString name = QStringLiteral("images/") + id;
        if (bytes.isEmpty() && m_zip && m_zip->Contains(name))
        {
            const Status read = m_zip->Read(name, bytes);
            if (!read)
            {
                // A zip entry that cannot be read is more than a missing picture. Take has no
                // status to return, so the error is held here, and ReadTellico asks for it after
                // each film.
                m_failure = read;
                return {};
            }
        }
        if (bytes.isEmpty())
        {
            notes.append(
                QStringLiteral("%1: image \"%2\" is not in the file; left out").arg(where, id));
            return {};
        }
        const QByteArray jpeg = PictureAsJpeg(bytes);
        if (jpeg.isEmpty())
            notes.append(QStringLiteral("%1: image \"%2\" is no picture; left out").arg(where, id));
        return jpeg;
    }
    Status Failure() const { return m_failure; }

private:
    const Document &m_doc;
    ZipReader *m_zip;
    Status m_failure;
};

// Builds the film of one entry. Missing fields leave empty values; trouble with pictures goes to
// `notes`, prefixed with `where`.
Film FilmOf(const Entry &e, const Document &doc, ImageSource &images, QStringList &notes,
            const QString &where)
{
    using namespace TellicoField;
    Film film;
    film.MovieName = First(e, "title");
    film.Year = First(e, "year");
    film.Janr = JoinList(All(e, "genre"));
    film.Country = JoinList(All(e, "nationality"));
    film.Regisser = JoinList(All(e, "director"));
    film.Role = CastText(e.fields.value(QStringLiteral("cast")));
    film.Label = First(e, kLabel);
    film.CDN = First(e, kDisc);
    film.FileName = First(e, kFileName);
    film.Resolution = First(e, kFrameSize);
    film.FPS = First(e, kFrameRate);
    film.Video = First(e, kVideoCodec);
    film.AudioFormat = First(e, kAudio);
    bool ok = false;
    // Text that is no whole number, such as "700 MB", and sizes above 2,147,483,647 leave FileLen
    // untouched.
    const qint64 size = First(e, kFileSize).toLongLong(&ok);
    if (ok && size >= 0 && size <= std::numeric_limits<int32_t>::max())
        film.FileLen = size;
    // The exact length comes first; an absent field fails to parse and falls through to the
    // minutes. A running-time of "95" gives 95 * 60 = 5700 seconds, and -1 means neither is
    // usable, so Time and TimeMS stay unset.
    qint64 seconds = First(e, kSeconds).toLongLong(&ok);
    if (!ok || seconds <= 0)
    {
        const qint64 minutes = First(e, "running-time").toLongLong(&ok);
        seconds = ok && minutes > 0 ? minutes * 60 : -1;
    }
    if (seconds > 0)
    {
        film.Time = LengthText(seconds);
        // The value is a count of seconds, "5700" in the example above.
        film.TimeMS = QString::number(seconds);
    }
    QString annotation =
        WithCrLf(e.fields.value(QStringLiteral("plot")).value(0).value(0).trimmed());
    const QString comments =
        WithCrLf(e.fields.value(QStringLiteral("comments")).value(0).value(0).trimmed());
    if (!comments.isEmpty())
        annotation =
            annotation.isEmpty() ? comments : annotation + QStringLiteral("\r\n\r\n") + comments;
    ReferenceLine reference;
    reference.imdbId = ImdbIdOf(First(e, "imdb"));
    // The ten-step rating is preferred because the five-step one is coarser; the latter is read
    // only when the former yields nothing.
    reference.rating = RatingOutOfTen(First(e, kRating10), 10);
    if (reference.rating.isEmpty())
        reference.rating = RatingOutOfTen(First(e, "rating"), 5);
    film.Annotation = WithReferenceLine(annotation, reference);
    // ReadBorrowers never stores an empty entry id, so an entry without one gets no borrower.
    film.User = doc.borrowers.value(e.id);
    film.cover = images.Take(First(e, "cover"), where, notes);
    // Builds the names "screenshot1" to "screenshot3" for the shots 0 to 2.
    for (int i = 0; i < 3; ++i)
        film.shots[size_t(i)] =
            images.Take(First(e, (std::string(kShot) + char('1' + i)).c_str()), where, notes);
    return film;
}

} // namespace

// The result counts only with an Ok status: after a failure `films` may already hold the entries
// converted before it.
Status ReadTellico(const QString &path, IncomingFilms &films)
{
    films = IncomingFilms();
    films.kind = QStringLiteral("Tellico");
    QFile file;
    Status opened = OpenInputFile(path, file);
    if (!opened)
        return opened;
    // Peeking leaves the read position at the start, so readAll below still gets the whole file.
    const QByteArray head = file.peek(5);
    QByteArray xmlBytes;
    ZipReader zip;
    bool zipped = false;
    if (head == "<?xml")
    {
        if (file.size() > kXmlSizeLimit)
            return Status::Error(
                QStringLiteral("%1: the XML file is larger than %2 bytes; nothing was stored")
                    .arg(Native(path))
                    .arg(kXmlSizeLimit));
        xmlBytes = file.readAll();
    }
    else
    {
        // The zip reader opens the path by itself.
        file.close();
        if (!LooksLikeZip(head))
            return Status::Error(QStringLiteral("%1: neither a Tellico zip file nor Tellico XML; "
                                                "nothing was stored")
                                     .arg(Native(path)));
        ZipLimits limits;
        // Applies to every entry of the zip, the images as well as tellico.xml.
        limits.entrySize = kXmlSizeLimit;
        Status status = zip.Open(path, limits);
        if (!status)
            return status;
        if (!zip.Contains(QStringLiteral("tellico.xml")))
            return Status::Error(
                QStringLiteral("%1: the zip file holds no tellico.xml; nothing was stored")
                    .arg(Native(path)));
        if (!(status = zip.Read(QStringLiteral("tellico.xml"), xmlBytes)))
            return status;
        zipped = true;
    }
    Document doc;
    Status status = ParseDocument(xmlBytes, path, doc);
    if (!status)
        return status;
    // The parsed document has its own copies, so the raw XML need not stay in memory while
    // pictures are converted.
    xmlBytes.clear();
    ImageSource images(doc, zipped ? &zip : nullptr);
    QSet<QString> unknown;
    for (const Entry &e : doc.entries)
    {
        const QString where = e.id.isEmpty() ? QStringLiteral("line %1").arg(e.line)
                                             : QStringLiteral("entry %1").arg(e.id);
        IncomingFilm in;
        in.where = where;
        in.film = FilmOf(e, doc, images, films.notes, where);
        if (!(status = images.Failure()))
            return status;
        // Done before the title check, so entries that are left out still contribute their unknown
        // fields. The set lists each title once however many entries use it.
        for (auto it = e.fields.cbegin(); it != e.fields.cend(); ++it)
            if (!TakenFields().contains(it.key()))
                unknown.insert(doc.titles.value(it.key(), it.key()));
        if (in.film.MovieName.isEmpty())
        {
            films.notes.append(QStringLiteral("%1: no title; left out").arg(where));
            continue;
        }
        films.films.append(in);
    }
    films.unknownFields = QStringList(unknown.begin(), unknown.end());
    // A QSet has no fixed order; sorting gives the same list on each run.
    films.unknownFields.sort();
    return Status::Ok();
}
