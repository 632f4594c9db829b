/*
 * Turns the bytes of an NFO into Fields, and a film into the bytes of an NFO. Both ways start at
 * ReadTree, which refuses doubtful input and builds a tree of Nodes under the movie element. Parse
 * picks the values out of that tree and Apply lays them over a film. Compose writes the film's
 * elements afresh, then copies from the old tree what Owned does not claim. Compose and Owned must
 * agree: an element written but not owned would be doubled by each rewrite. No file is opened
 * here; callers pass bytes in and get bytes back.
 */
#include "intake/NfoFormat.h"

#include "media/StreamDetails.h"
#include "storage/FilmStore.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Nfo
{
namespace
{
// One node of a read file: an element with its attributes and children, or
// a piece of text or a comment.
struct Node
{
    enum Kind
    {
        Element,
        Text,
        Comment,
    };
    Kind kind = Element;
    // Kept with its prefix, so that WriteNode can put the element back under the same name.
    QString name; // the qualified name as written
    QXmlStreamAttributes attributes;
    QXmlStreamNamespaceDeclarations namespaces;
    QString text;
    std::vector<Node> children;

    // Looks at direct children and stops at the first of that name, even an empty one. A missing
    // child and an empty one both give an empty string.
    QString ChildText(const QString &child) const
    {
        for (const Node &n : children)
        {
            if (n.kind == Element && n.name == child)
                return n.AllText().trimmed();
        }
        return {};
    }
    // Joins the text of nested elements in order and leaves comments out, so a plot with one word
    // set in an inner element still reads as one sentence.
    QString AllText() const
    {
        if (kind == Text)
            return text;
        QString all;
        for (const Node &n : children)
        {
            if (n.kind != Comment)
                all += n.AllText();
        }
        return all;
    }
};

bool IsUtf8(const QByteArray &bytes)
{
    // The decoder notes errors while it converts, so the conversion has to be carried out although
    // its text is thrown away.
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

QString Refused(const QString &name, const QString &why)
{
    return QStringLiteral("%1: %2").arg(name, why);
}

// The whole file as a tree under its root; refuses what a hostile file
// could use instead of resolving it.
Status ReadTree(const QByteArray &bytes, const QString &name, Node &root)
{
    if (bytes.size() > kMostBytes)
        return Status::Error(Refused(name, QStringLiteral("larger than %1 bytes").arg(kMostBytes)));
    QByteArray data = bytes;
    // The byte order mark is cut off before the check and the parse; it is no part of the text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    if (!IsUtf8(data))
        return Status::Error(Refused(name, QStringLiteral("not UTF-8 text")));
    QXmlStreamReader xml(data);
    // Nothing declared in a DTD is taken, so no entity is ever expanded.
    xml.setEntityResolver(nullptr);
    // The chain of elements not yet closed, from the root down. The pointers stay good because a
    // child is added only to the innermost open element: if its vector then moves, it moves
    // children that are already closed and no longer in the chain.
    std::vector<Node *> open;
    bool rooted = false;
    while (!xml.atEnd())
    {
        switch (xml.readNext())
        {
        case QXmlStreamReader::StartDocument:
            // A file without a declared encoding passes, as its bytes were checked already.
            if (!xml.documentEncoding().isEmpty() &&
                xml.documentEncoding().compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0)
                return Status::Error(Refused(
                    name, QStringLiteral("declared as %1, not UTF-8").arg(xml.documentEncoding())));
            break;
        case QXmlStreamReader::DTD:
            return Status::Error(
                Refused(name, QStringLiteral("holds a document type declaration (entities)")));
        // The entities built into XML, such as the one for the ampersand, arrive as ordinary
        // characters and do not come here.
        case QXmlStreamReader::EntityReference:
            return Status::Error(Refused(name, QStringLiteral("refers to an entity")));
        case QXmlStreamReader::StartElement: {
            // `open` holds the ancestors, so the root is level 1 and an element at level
            // kMostDepth is the last one taken. The limit also bounds the recursion of AllText and
            // WriteNode.
            if (int(open.size()) >= kMostDepth)
                return Status::Error(
                    Refused(name, QStringLiteral("nested deeper than %1").arg(kMostDepth)));
            Node n;
            n.name = xml.qualifiedName().toString();
            n.attributes = xml.attributes();
            n.namespaces = xml.namespaceDeclarations();
            if (open.empty())
            {
                // `rooted` stays true after the root has closed, so a second top-level element is
                // refused and cannot replace the first.
                if (rooted)
                    return Status::Error(Refused(name, QStringLiteral("not XML")));
                rooted = true;
                root = std::move(n);
                open.push_back(&root);
            }
            else
            {
                open.back()->children.push_back(std::move(n));
                open.push_back(&open.back()->children.back());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root is dropped, and so are comments there. One run of text may
            // come in several pieces, which AllText joins again.
            if (!open.empty())
            {
                Node t;
                t.kind = Node::Text;
                t.text = xml.text().toString();
                open.back()->children.push_back(std::move(t));
            }
            break;
        case QXmlStreamReader::Comment:
            if (!open.empty())
            {
                Node c;
                c.kind = Node::Comment;
                c.text = xml.text().toString();
                open.back()->children.push_back(std::move(c));
            }
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, with the tree half built. A file cut off in the middle is
    // refused here.
    if (xml.hasError())
        return Status::Error(Refused(
            name,
            QStringLiteral("not XML (%1, line %2)").arg(xml.errorString()).arg(xml.lineNumber())));
    if (!rooted)
        return Status::Error(Refused(name, QStringLiteral("not XML")));
    // Some programs wrap the movie in an <xml> element.
    if (root.name == QLatin1String("xml"))
    {
        for (Node &n : root.children)
        {
            if (n.kind == Node::Element && n.name == QLatin1String("movie"))
            {
                // Moved out first: `n` lies among the root's own children, which the assignment to
                // `root` replaces. The wrapper and whatever else it held are gone after this, so a
                // rewrite starts at the movie element.
                Node movie = std::move(n);
                root = std::move(movie);
                break;
            }
        }
    }
    if (root.name != QLatin1String("movie"))
        return Status::Error(Refused(name, QStringLiteral("no <movie> element")));
    return Status::Ok();
}

// Writes a node and all below it as they were read, apart from the blank text between elements.
// Blank text that is an element's sole child is its content and stays.
void WriteNode(QXmlStreamWriter &w, const Node &n)
{
    switch (n.kind)
    {
    case Node::Text:
        w.writeCharacters(n.text);
        return;
    case Node::Comment:
        w.writeComment(n.text);
        return;
    case Node::Element:
        break;
    }
    w.writeStartElement(n.name);
    for (const QXmlStreamNamespaceDeclaration &d : n.namespaces)
        w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
    w.writeAttributes(n.attributes);
    for (const Node &c : n.children)
    {
        // The writer indents elements itself; blank text between elements
        // would pile up with every rewrite.
        if (c.kind == Node::Text && c.text.trimmed().isEmpty() && n.children.size() > 1)
            continue;
        WriteNode(w, c);
    }
    w.writeEndElement();
}

// Elements that belong to the catalogue whoever wrote them. They are dropped from the old file
// even when the film's column is empty: clearing the genres of a film removes them from its NFO.
bool OwnedName(const QString &name)
{
    static const QStringList owned = {
        QStringLiteral("title"),     QStringLiteral("originaltitle"), QStringLiteral("year"),
        QStringLiteral("premiered"), QStringLiteral("genre"),         QStringLiteral("country"),
        QStringLiteral("director"),  QStringLiteral("actor"),         QStringLiteral("plot"),
        QStringLiteral("runtime"),
    };
    return owned.contains(name);
}

QString Attribute(const Node &n, const char *name)
{
    return n.attributes.value(QLatin1String(name)).toString();
}

// True for the elements this program writes, which a rewrite replaces.
bool Owned(const Node &n, const Extras &extras)
{
    // Comments are not owned, so a rewrite keeps them.
    if (n.kind != Node::Element)
        return false;
    if (OwnedName(n.name))
        return true;
    // Without the video's own values the old stream details stay.
    if (n.name == QLatin1String("fileinfo"))
        return extras.streams != nullptr;
    // Of the kinds below just this program's own are claimed, told by type, by prefix or by the
    // poster's file name. Another program's uniqueid, a user's tag and a thumb with an address
    // stay.
    const QString text = n.AllText().trimmed();
    if (n.name == QLatin1String("uniqueid"))
        return Attribute(n, "type") == QLatin1String("tvk");
    if (n.name == QLatin1String("tag"))
        return text.startsWith(kBorrowerTag) || text.startsWith(kDiscTag);
    if (n.name == QLatin1String("thumb"))
        return Attribute(n, "aspect") == QLatin1String("poster") && !extras.poster.isEmpty() &&
               text == extras.poster;
    return false;
}

// A catalogue text without the control characters XML cannot hold.
QString Clean(const QString &text)
{
    // Tab, line feed and carriage return are the characters below 0x20 that stay. The others are
    // left out without a space in their place, as a file holding them would be refused when it is
    // read again.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
    {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            out += c;
    }
    return out;
}

// Catalogue text passes through Clean here; the old nodes copied by WriteNode do not need it, as
// they came out of the XML reader.
void WriteText(QXmlStreamWriter &w, const QString &name, const QString &text)
{
    w.writeTextElement(name, Clean(text));
}

void WriteStreams(QXmlStreamWriter &w, const AviInfoValues &v)
{
    w.writeStartElement(QStringLiteral("fileinfo"));
    w.writeStartElement(QStringLiteral("streamdetails"));
    if (v.HasVideo)
    {
        w.writeStartElement(QStringLiteral("video"));
        const bool avi = v.Container.isEmpty();
        WriteText(w, QStringLiteral("codec"),
                  avi ? MediaCentreVideoCodec(QString(), v.VideoCodec2)
                      : MediaCentreVideoCodec(v.VideoCodec2, v.VideoCodec));
        // Guards the division: without both sizes there is no aspect, though width and height are
        // still written. A video of 1920 by 1080 gives 1.777778.
        if (v.Width > 0 && v.Height > 0)
            WriteText(w, QStringLiteral("aspect"),
                      QString::number(double(v.Width) / double(v.Height), 'f', 6));
        WriteText(w, QStringLiteral("width"), QString::number(v.Width));
        WriteText(w, QStringLiteral("height"), QString::number(v.Height));
        WriteText(w, QStringLiteral("durationinseconds"), QString::number(v.PlayLength));
        WriteText(w, QStringLiteral("hdrtype"), v.HdrType);
        w.writeEndElement();
    }
    for (const StreamTrack &a : v.AudioStreams)
    {
        w.writeStartElement(QStringLiteral("audio"));
        WriteText(w, QStringLiteral("codec"), MediaCentreAudioCodec(a.Codec));
        if (!a.Language.isEmpty())
            WriteText(w, QStringLiteral("language"), a.Language);
        WriteText(w, QStringLiteral("channels"), QString::number(a.Channels));
        w.writeEndElement();
    }
    for (const StreamTrack &s : v.SubtitleStreams)
    {
        w.writeStartElement(QStringLiteral("subtitle"));
        // Written even when empty, so that a track of unknown language is still listed.
        WriteText(w, QStringLiteral("language"), s.Language);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

QString Plain(const QString &text)
{
    return Clean(text).trimmed();
}
} // namespace

// Apply joins lists with a comma and a space, and this takes them apart again. "Drama, Comedy;; "
// gives "Drama" and "Comedy": blank pieces are dropped. WriteFor splits the cast with it too, so
// its names equal those Compose writes.
QStringList SplitList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList parts;
    for (const QString &part : text.split(separators))
    {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            parts << p;
    }
    return parts;
}

// Takes what follows the last slash when that is in Latin script and the part before it holds a
// letter of another script. "Солярис / Solaris" gives "Solaris"; "Face / Off" gives nothing, as
// both sides are Latin.
QString EnglishTitle(const QString &title)
{
    const qsizetype slash = title.lastIndexOf(u'/');
    // Covers both no slash (-1) and a slash at the very start, with no title before it.
    if (slash <= 0)
        return {};
    const QString left = title.left(slash).trimmed();
    const QString right = title.mid(slash + 1).trimmed();
    if (left.isEmpty() || right.isEmpty())
        return {};
    // Digits and signs do not count either way, so "Брат / 2" has no letter on the right and gives
    // nothing.
    bool latin = false;
    for (const QChar c : right)
    {
        if (c.isLetter())
        {
            if (c.script() != QChar::Script_Latin)
                return {};
            latin = true;
        }
    }
    // The left part must be in another script, or it is one title with a slash.
    bool other = false;
    for (const QChar c : left)
        other = other || (c.isLetter() && c.script() != QChar::Script_Latin);
    return latin && other ? right : QString();
}

// Reads hours:minutes:seconds, or days in front of them, and rounds to whole minutes; 0 stands for
// a text it cannot read. "1:35:40" is 5740 seconds and gives 96. "95:00" has two fields and gives
// 0, since it could be meant in two ways.
int RuntimeMinutes(const QString &time)
{
    const QStringList parts = time.trimmed().split(u':');
    if (parts.size() < 3 || parts.size() > 4)
        return 0;
    qint64 seconds = 0;
    const int multipliers[] = {86400, 3600, 60, 1};
    // Lines the fields up with the end of the table: three fields start at 3600, four at 86400.
    const int first = 4 - int(parts.size());
    for (int i = 0; i < parts.size(); ++i)
    {
        bool ok = false;
        const qint64 n = parts[i].toLongLong(&ok);
        if (!ok || n < 0)
            return 0;
        seconds += n * multipliers[first + i];
    }
    return int(std::lround(double(seconds) / 60.0));
}

// Order matters little to a reader but fixes the output: the film's elements first, then what is
// kept of the old file. The same input gives the same bytes, which is how WriteFor can tell that
// nothing changed. On an Error `out` is empty.
Status Compose(const Film &film, const Extras &extras, const QByteArray &existing, QByteArray &out)
{
    out.clear();
    // With no existing file this stays an element without children, and the loops over it below do
    // nothing.
    Node old;
    if (!existing.isEmpty())
    {
        if (const Status read = ReadTree(existing, QStringLiteral("the existing file"), old); !read)
            return read;
    }
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("movie"));
    // The old root's namespaces are declared again, because kept elements may use their prefixes.
    for (const QXmlStreamNamespaceDeclaration &d : old.namespaces)
        w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
    w.writeAttributes(old.attributes);

    const QString title = Plain(film.MovieName);
    WriteText(w, QStringLiteral("title"), title);
    if (const QString english = EnglishTitle(title); !english.isEmpty())
        WriteText(w, QStringLiteral("originaltitle"), english);
    const QString year = Plain(film.Year);
    if (!year.isEmpty())
    {
        WriteText(w, QStringLiteral("year"), year);
        // A date needs a plain year: "1999" gives "1999-01-01", while "1999-2001" is written as
        // the year alone.
        static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
        if (fourDigits.match(year).hasMatch())
            WriteText(w, QStringLiteral("premiered"), year + QStringLiteral("-01-01"));
    }
    // Tested without its outer blanks but written with them.
    if (!Plain(film.Annotation).isEmpty())
        WriteText(w, QStringLiteral("plot"), film.Annotation);
    // The catalogue's time goes before the measured length. From 30 seconds on the measured length
    // rounds to at least one minute, so a runtime of 0 is not written.
    if (const int minutes = RuntimeMinutes(film.Time); minutes > 0)
        WriteText(w, QStringLiteral("runtime"), QString::number(minutes));
    else if (extras.streams && extras.streams->PlayLength >= 30)
        WriteText(w, QStringLiteral("runtime"),
                  QString::number(std::lround(double(extras.streams->PlayLength) / 60.0)));
    if (!extras.poster.isEmpty())
    {
        w.writeStartElement(QStringLiteral("thumb"));
        w.writeAttribute(QStringLiteral("aspect"), QStringLiteral("poster"));
        w.writeCharacters(Clean(extras.poster));
        w.writeEndElement();
    }
    // The fanart element keeps other programs' pictures beside this one's.
    std::vector<const Node *> otherFanart;
    for (const Node &n : old.children)
    {
        if (n.kind == Node::Element && n.name == QLatin1String("fanart"))
        {
            for (const Node &c : n.children)
            {
                if (c.kind == Node::Element &&
                    !(c.name == QLatin1String("thumb") && c.AllText().trimmed() == extras.fanart))
                    otherFanart.push_back(&c);
            }
        }
    }
    if (!extras.fanart.isEmpty() || !otherFanart.empty())
    {
        w.writeStartElement(QStringLiteral("fanart"));
        if (!extras.fanart.isEmpty())
            WriteText(w, QStringLiteral("thumb"), extras.fanart);
        for (const Node *n : otherFanart)
            WriteNode(w, *n);
        w.writeEndElement();
    }
    // Owned knows the element by this type, so the next rewrite replaces it.
    w.writeStartElement(QStringLiteral("uniqueid"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("tvk"));
    w.writeCharacters(QString::number(film.key));
    w.writeEndElement();
    for (const QString &g : SplitList(film.Janr))
        WriteText(w, QStringLiteral("genre"), g);
    for (const QString &c : SplitList(film.Country))
        WriteText(w, QStringLiteral("country"), c);
    for (const QString &d : SplitList(film.Regisser))
        WriteText(w, QStringLiteral("director"), d);
    // With no user nothing is written, and as Owned claims tags with this prefix, an old one
    // disappears.
    if (!Plain(film.User).isEmpty())
        WriteText(w, QStringLiteral("tag"), kBorrowerTag + Plain(film.User));
    if (!Plain(film.CDN).isEmpty())
        WriteText(w, QStringLiteral("tag"), kDiscTag + Plain(film.CDN));
    // Without streams the old fileinfo, if there is one, is copied in the last loop instead.
    if (extras.streams)
        WriteStreams(w, *extras.streams);
    int order = 0;
    for (const QString &name : SplitList(film.Role))
    {
        w.writeStartElement(QStringLiteral("actor"));
        WriteText(w, QStringLiteral("name"), name);
        WriteText(w, QStringLiteral("order"), QString::number(order++));
        for (const auto &[who, picture] : extras.actorThumbs)
        {
            if (who == name)
            {
                WriteText(w, QStringLiteral("thumb"), picture);
                break;
            }
        }
        w.writeEndElement();
    }
    for (const Node &n : old.children)
    {
        // Fanart was dealt with above. Loose text directly under the root is dropped, as the
        // writer does its own indenting; comments are kept but now follow the film's elements.
        if (n.kind == Node::Text || Owned(n, extras) ||
            (n.kind == Node::Element && n.name == QLatin1String("fanart")))
            continue;
        WriteNode(w, n);
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError())
    {
        // Half-made output is thrown away so that a caller cannot write it over a good file.
        out.clear();
        return Status::Error(QStringLiteral("the NFO could not be made"));
    }
    return Status::Ok();
}

Status Parse(const QByteArray &bytes, const QString &name, Fields &fields)
{
    // Cleared first, so a refused file leaves no values of an earlier one behind.
    fields = Fields();
    Node root;
    if (const Status read = ReadTree(bytes, name, root); !read)
        return read;
    fields.title = root.ChildText(QStringLiteral("title"));
    fields.originalTitle = root.ChildText(QStringLiteral("originaltitle"));
    fields.year = root.ChildText(QStringLiteral("year"));
    // A date such as "1999-05-02" gives "1999".
    if (fields.year.isEmpty())
        fields.year = root.ChildText(QStringLiteral("premiered")).left(4);
    fields.plot = root.ChildText(QStringLiteral("plot"));
    // Elements that may repeat are gathered in file order. For the poster the first thumb with no
    // aspect, or with the poster aspect, wins; thumbs inside fanart are not direct children and
    // are not seen here.
    for (const Node &n : root.children)
    {
        if (n.kind != Node::Element)
            continue;
        const QString text = n.AllText().trimmed();
        if (n.name == QLatin1String("genre") && !text.isEmpty())
            fields.genres << text;
        else if (n.name == QLatin1String("country") && !text.isEmpty())
            fields.countries << text;
        else if (n.name == QLatin1String("director") && !text.isEmpty())
            fields.directors << text;
        else if (n.name == QLatin1String("actor"))
        {
            const QString actor = n.ChildText(QStringLiteral("name"));
            if (!actor.isEmpty())
                fields.actors << actor;
        }
        else if (n.name == QLatin1String("thumb") && fields.poster.isEmpty() &&
                 (Attribute(n, "aspect").isEmpty() ||
                  Attribute(n, "aspect") == QLatin1String("poster")) &&
                 !text.isEmpty())
            fields.poster = text;
    }
    return Status::Ok();
}

// Lays the read values over the film; the poster is left to TakeInto, which has to read a file for
// it.
void Apply(const Fields &fields, Film &film)
{
    // An empty value leaves the column as it was, so an NFO that lacks a field does not wipe it.
    const auto set = [](QString &column, const QString &value) {
        if (!value.isEmpty())
            column = value;
    };
    // Builds the double title that EnglishTitle can split again: "Солярис" and "Solaris" give
    // "Солярис / Solaris". A title that already contains the original one is kept, so reading back
    // an NFO made by Compose does not add it twice.
    QString title = fields.title;
    if (!fields.originalTitle.isEmpty() && fields.originalTitle != title &&
        !title.contains(fields.originalTitle))
        title = title.isEmpty() ? fields.originalTitle
                                : title + QStringLiteral(" / ") + fields.originalTitle;
    set(film.MovieName, title);
    set(film.Year, fields.year);
    set(film.Janr, fields.genres.join(QStringLiteral(", ")));
    set(film.Country, fields.countries.join(QStringLiteral(", ")));
    set(film.Regisser, fields.directors.join(QStringLiteral(", ")));
    set(film.Role, fields.actors.join(QStringLiteral(", ")));
    set(film.Annotation, fields.plot);
}
} // namespace Nfo
