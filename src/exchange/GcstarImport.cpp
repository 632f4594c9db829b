/*
 * Reads a GCstar film collection from XML into films ready for the import. ReadGcstar checks the
 * size and the root element, then takes the items one by one: ReadItem gathers an item's
 * attributes and child elements by name, and FilmOf turns them into a film and loads its pictures.
 * An item without a title or a picture that cannot be used only leaves a note, while broken XML or
 * a wrong root fails the whole read and returns no films. The nested loops share one
 * forward-moving reader, so each must stop at the end of its own element.
 */
#include "exchange/GcstarFormat.h"

#include "exchange/FilmTexts.h"
#include "exchange/InputFile.h"
#include "exchange/ReferenceLine.h"
#include "exchange/SafeXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace
{

using Rows = QList<QStringList>;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One item as the file has it, before its fields are interpreted. The same field may come as an
// attribute, as rows or as plain text, so ListOf and Text look in more than one place.
struct Item
{
    int line = 0;
    QHash<QString, QString> attributes;
    QHash<QString, Rows> lists;    // <field><line><col>..</col></line></field>
    QHash<QString, QString> texts; // <field>long text</field>
};

// Called with the reader on a field's start tag; returns once the end tag is read, when the depth
// falls below the one noted at entry. Text directly inside the field is gathered in the text
// argument, while text inside deeper elements is not, since it lies at another depth.
Rows ReadLines(SafeXml &xml, QString &text)
{
    Rows rows;
    const int depth = xml.Depth();
    QStringList row;
    bool inLine = false;
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token == QXmlStreamReader::Characters && xml.Depth() == depth)
            text += xml.Reader().text();
        if (token == QXmlStreamReader::StartElement)
        {
            const QStringView name = xml.Reader().name();
            if (name == QLatin1String("line"))
            {
                inLine = true;
                row.clear();
            }
            else if (name == QLatin1String("col"))
                row.append(xml.ElementText());
            else
                xml.Skip();
        }
        else if (token == QXmlStreamReader::EndElement && inLine &&
                 xml.Reader().name() == QLatin1String("line"))
        {
            inLine = false;
            rows.append(row);
        }
    }
    return rows;
}

Item ReadItem(SafeXml &xml)
{
    Item item;
    item.line = int(xml.Reader().lineNumber());
    for (const QXmlStreamAttribute &a : xml.Reader().attributes())
        item.attributes.insert(a.name().toString(), a.value().toString());
    const int depth = xml.Depth();
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token == QXmlStreamReader::EndElement && xml.Depth() < depth)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = LocalName(xml.Reader());
        QString text;
        const Rows rows = ReadLines(xml, text);
        // Rows of a repeated field are added up, while a repeated text replaces the one before. A
        // field without rows, even an empty element, counts as text.
        if (!rows.isEmpty())
            item.lists[name] += rows;
        else
            item.texts.insert(name, text);
    }
    return item;
}

// A list field, from its rows or from the attribute the older files wrote.
Rows ListOf(const Item &item, const char *field)
{
    // Rows win; otherwise the attribute, or failing that the element's text, is split at commas
    // and semicolons: "Drama, Crime" gives two rows of one cell each.
    const QString name = QString::fromLatin1(field);
    if (item.lists.contains(name))
        return item.lists.value(name);
    Rows rows;
    const QString text = item.attributes.value(name, item.texts.value(name));
    for (const QString &part : SplitList(text))
        rows.append({part});
    return rows;
}

QString Text(const Item &item, const char *field)
{
    const QString name = QString::fromLatin1(field);
    // An attribute wins by being there, even if blank; the element's text is then not looked at.
    const QString value = item.attributes.contains(name) ? item.attributes.value(name).trimmed()
                                                         : item.texts.value(name).trimmed();
    return value.isEmpty() ? QString() : value; // an empty attribute is no value
}

QStringList Firsts(const Rows &rows)
{
    QStringList values;
    for (const QStringList &row : rows)
        values.append(row.value(0));
    return values;
}

// Pictures are read only as files inside limits and only when they are pictures.
QByteArray Picture(const QString &base, const QString &value, const QString &where,
                   QStringList &notes)
{
    // Each failure leaves a note and an empty result, so the film itself is still read. A blank
    // value means no picture and gets no note.
    const QString path = value.trimmed();
    if (path.isEmpty())
        return {};
    QString local = path;
    if (local.startsWith(QLatin1String("file://")))
        local = local.mid(7);
    const QFileInfo info(QDir(base), local);
    constexpr qint64 kLimit = qint64(32) << 20;
    if (!info.isFile() || info.size() > kLimit)
    {
        notes.append(QStringLiteral("%1: picture \"%2\" %3; left out")
                         .arg(where, path,
                              info.isFile() ? QStringLiteral("is too large")
                                            : QStringLiteral("is not found")));
        return {};
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
    {
        notes.append(
            QStringLiteral("%1: picture \"%2\" cannot be read; left out").arg(where, path));
        return {};
    }
    const QByteArray jpeg = PictureAsJpeg(file.readAll());
    if (jpeg.isEmpty())
        notes.append(QStringLiteral("%1: \"%2\" is no picture; left out").arg(where, path));
    return jpeg;
}

// Fields that ReadGcstar does not report as unknown. Among them are added, lendDate, borrowings
// and seen, which FilmOf does not read, so their values are dropped without notice. A field that
// FilmOf newly reads belongs here too, or it would be listed as having no column.
const QSet<QString> &TakenFields()
{
    using namespace GcstarField;
    static const QSet<QString> taken = {
        QStringLiteral("id"),
        QStringLiteral("title"),
        QStringLiteral("date"),
        QStringLiteral("time"),
        QStringLiteral("director"),
        QStringLiteral("country"),
        QStringLiteral("genre"),
        QStringLiteral("image"),
        QStringLiteral("actors"),
        QStringLiteral("synopsis"),
        QStringLiteral("comment"),
        QStringLiteral("webPage"),
        QStringLiteral("rating"),
        QStringLiteral("borrower"),
        QStringLiteral("place"),
        QStringLiteral("video"),
        QStringLiteral("trailer"),
        QStringLiteral("added"),
        QStringLiteral("lendDate"),
        QStringLiteral("borrowings"),
        QStringLiteral("seen"),
        QString::fromLatin1(kLabel),
        QString::fromLatin1(kFrameSize),
        QString::fromLatin1(kFrameRate),
        QString::fromLatin1(kAudio),
        QString::fromLatin1(kFileSize),
        QString::fromLatin1(kSeconds),
        QStringLiteral("tvkScreenshot1"),
        QStringLiteral("tvkScreenshot2"),
        QStringLiteral("tvkScreenshot3"),
    };
    return taken;
}

// Empty values GCstar writes for fields never filled.
bool IsBlankValue(const QString &field, const QString &value)
{
    // Serves two callers: ReadGcstar keeps such attributes out of the unknown fields, and FilmOf
    // avoids storing "none" as a borrower or "0" as a rating.
    const QString v = value.trimmed();
    if (v.isEmpty())
        return true;
    if (field == QLatin1String("borrower"))
        return v == QLatin1String("none");
    if (field == QLatin1String("rating") || field == QLatin1String("seen") ||
        field == QLatin1String("ratingpress") || field == QLatin1String("number") ||
        field == QLatin1String("rank") || field == QLatin1String("age") ||
        field == QLatin1String("favourite") || field == QLatin1String("identifier"))
        return v == u'0';
    return false;
}

Film FilmOf(const Item &item, const QString &base, const QString &where, QStringList &notes)
{
    using namespace GcstarField;
    Film film;
    film.MovieName = Text(item, "title");
    film.Year = YearOf(Text(item, "date"));
    film.Regisser = JoinList(Firsts(ListOf(item, "director")));
    film.Country = JoinList(Firsts(ListOf(item, "country")));
    film.Janr = JoinList(Firsts(ListOf(item, "genre")));
    if (item.lists.contains(QStringLiteral("actors")))
        film.Role = CastText(item.lists.value(QStringLiteral("actors")));
    else
        film.Role = CastText(CastRows(Text(item, "actors")));
    film.CDN = Text(item, "place");
    film.Video = Text(item, "video");
    film.FileName = Text(item, "trailer");
    film.Label = Text(item, kLabel);
    film.Resolution = Text(item, kFrameSize);
    film.FPS = Text(item, kFrameRate);
    film.AudioFormat = Text(item, kAudio);
    bool ok = false;
    // A missing or unreadable number leaves ok false, and a size above 2147483647 is left unset
    // rather than cut short.
    const qint64 size = Text(item, kFileSize).toLongLong(&ok);
    if (ok && size >= 0 && size <= std::numeric_limits<int32_t>::max())
        film.FileLen = size;
    // The seconds attribute goes first. Without a positive number there, the time text is read,
    // where a bare "95" means minutes: 95 * 60 = 5700, stored as Time "01:35:00" and TimeMS
    // "5700". If neither gives a positive number, both stay unset.
    qint64 seconds = Text(item, kSeconds).toLongLong(&ok);
    if (!ok || seconds <= 0)
        seconds = LengthSeconds(Text(item, "time"));
    if (seconds > 0)
    {
        film.Time = LengthText(seconds);
        film.TimeMS = QString::number(seconds);
    }
    const QString borrower = Text(item, "borrower");
    if (!IsBlankValue(QStringLiteral("borrower"), borrower))
        film.User = borrower;
    QString annotation = WithCrLf(Text(item, "synopsis"));
    const QString comment = WithCrLf(Text(item, "comment"));
    if (!comment.isEmpty())
        annotation =
            annotation.isEmpty() ? comment : annotation + QStringLiteral("\r\n\r\n") + comment;
    // The IMDb id and the rating travel in the annotation's reference line, which is where the
    // import looks for the id when it matches films.
    ReferenceLine reference;
    reference.imdbId = ImdbIdOf(Text(item, "webPage"));
    const QString rating = Text(item, "rating");
    if (!IsBlankValue(QStringLiteral("rating"), rating))
        reference.rating = RatingOutOfTen(rating, 10);
    film.Annotation = WithReferenceLine(annotation, reference);
    film.cover = Picture(base, Text(item, "image"), where, notes);
    // Asks for tvkScreenshot1 to tvkScreenshot3. The temporary std::string lives until the
    // statement ends, so its c_str() stays valid during the call to Text.
    for (int i = 0; i < 3; ++i)
        film.shots[size_t(i)] =
            Picture(base, Text(item, (std::string(kShot) + char('1' + i)).c_str()), where, notes);
    return film;
}

} // namespace

Status ReadGcstar(const QString &path, IncomingFilms &films)
{
    films = IncomingFilms();
    films.kind = QStringLiteral("GCstar");
    QFile file;
    Status opened = OpenInputFile(path, file);
    if (!opened)
        return opened;
    // Checked before readAll, so that an oversized file is not loaded into memory.
    if (file.size() > kXmlSizeLimit)
        return Status::Error(
            QStringLiteral("%1: the file is larger than %2 bytes; nothing was stored")
                .arg(Native(path))
                .arg(kXmlSizeLimit));
    SafeXml xml(file.readAll(), path);
    file.close();
    const QString base = QFileInfo(path).absolutePath();
    bool rootSeen = false;
    QSet<QString> unknown;
    while (!xml.AtEnd())
    {
        const auto token = xml.Next();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = LocalName(xml.Reader());
        // The first start element is the root. It is entered, not skipped, so the elements met
        // after it are its children.
        if (!rootSeen)
        {
            rootSeen = true;
            const QString type = xml.Reader().attributes().value(QStringLiteral("type")).toString();
            if (name != QLatin1String("collection"))
                return Status::Error(
                    QStringLiteral("%1: not a GCstar file (its root element is <%2>); "
                                   "nothing was stored")
                        .arg(Native(path), name));
            if (type != QLatin1String("GCfilms"))
                return Status::Error(
                    QStringLiteral("%1: the GCstar collection is of type \"%2\", not "
                                   "GCfilms; nothing was stored")
                        .arg(Native(path), type));
            continue;
        }
        if (name != QLatin1String("item"))
        {
            xml.Skip();
            continue;
        }
        const Item item = ReadItem(xml);
        // After an XML error the item may be half read, so it is dropped; the Outcome call below
        // gives the status to return.
        if (xml.Failed())
            break;
        const QString id = item.attributes.value(QStringLiteral("id"));
        IncomingFilm in;
        in.where = id.isEmpty() ? QStringLiteral("line %1").arg(item.line)
                                : QStringLiteral("item %1").arg(id);
        // Fields are collected even from an item that turns out to have no title, and the set
        // holds each name once.
        for (auto it = item.attributes.cbegin(); it != item.attributes.cend(); ++it)
            if (!TakenFields().contains(it.key()) && !IsBlankValue(it.key(), it.value()))
                unknown.insert(it.key());
        for (auto it = item.lists.cbegin(); it != item.lists.cend(); ++it)
            if (!TakenFields().contains(it.key()))
                unknown.insert(it.key());
        for (auto it = item.texts.cbegin(); it != item.texts.cend(); ++it)
            if (!TakenFields().contains(it.key()) && !it.value().trimmed().isEmpty())
                unknown.insert(it.key());
        in.film = FilmOf(item, base, in.where, films.notes);
        if (in.film.MovieName.isEmpty())
        {
            films.notes.append(QStringLiteral("%1: no title; left out").arg(in.where));
            continue;
        }
        films.films.append(in);
    }
    Status status = xml.Outcome();
    if (!status)
    {
        films = IncomingFilms();
        return status;
    }
    if (!rootSeen)
        return Status::Error(
            QStringLiteral("%1: the file holds no XML document; nothing was stored")
                .arg(Native(path)));
    films.unknownFields = QStringList(unknown.begin(), unknown.end());
    // QSet has no fixed order; sorting gives the same list on every run.
    films.unknownFields.sort();
    return Status::Ok();
}
