// The NFO file of a film: every element against the film it was made of,
// other programs' elements kept through a rewrite, a read back giving the
// same typed fields, and hostile files refused.
#include "intake/NfoFormat.h"
#include "storage/FilmStore.h"

#include <QStringEncoder>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// The expected texts of several tests are derived from these values, so a changed field here means
// changed expectations below. The title is a Cyrillic and Latin pair, and Role lists three people
// in billing order.
Film SampleFilm()
{
    Film f;
    f.key = 42;
    f.MovieName = QStringLiteral("Брат / Brother");
    f.Year = QStringLiteral("1997");
    f.Janr = QStringLiteral("драма, криминал");
    f.Country = QStringLiteral("Россия");
    f.Regisser = QStringLiteral("Алексей Балабанов");
    f.Role = QStringLiteral("Сергей Бодров мл., Виктор Сухоруков, Светлана Письмиченко");
    // The angle brackets and the ampersand are there to be escaped: written raw, they would break
    // the XML or come back as an element.
    f.Annotation = QStringLiteral("Демобилизованный Данила <едет> в Петербург & к брату.");
    // 1 h 39 min 31 s is 99 min 31 s, or 5971 s, the same length as PlayLength in SampleStreams().
    f.Time = QStringLiteral("01:39:31");
    f.User = QStringLiteral("Иван");
    f.CDN = QStringLiteral("2");
    return f;
}

// The values behind the streamdetails checks. A test hands Compose the address of its copy, so
// that copy has to live until the call returns.
AviInfoValues SampleStreams()
{
    AviInfoValues v;
    v.Container = QStringLiteral("matroska,webm");
    v.HasVideo = true;
    v.Width = 1920;
    v.Height = 800;
    v.PlayLength = 5971;
    v.VideoCodec = QStringLiteral("HEVC");
    v.VideoCodec2 = QStringLiteral("hevc");
    v.HdrType = QStringLiteral("hdr10");
    // The second track has no language, so two audio tracks must yield only one language element.
    // Its codec dts is expected in the file under the name dca.
    v.AudioStreams = {{QStringLiteral("ac3"), 6, QStringLiteral("rus")},
                      {QStringLiteral("dts"), 2, QString()}};
    v.SubtitleStreams = {{QStringLiteral("subrip"), 0, QStringLiteral("eng")}};
    return v;
}

// An element of the file: its path from the root ("movie/actor/name"), its
// attributes and its text.
struct Item
{
    QString path;
    QXmlStreamAttributes attributes;
    QString text;
};

// Every element of a file in order, read by Qt's reader on its own.
std::vector<Item> Items(const QByteArray &bytes)
{
    std::vector<Item> items;
    QXmlStreamReader xml(bytes);
    QStringList path;
    // The elements not yet closed, innermost last, kept as indexes into items: pointers would
    // dangle as soon as push_back moves the vector.
    std::vector<size_t> open;
    while (!xml.atEnd())
    {
        // atEnd() also turns true after a parse error, so malformed bytes end the loop instead of
        // hanging it.
        xml.readNext();
        if (xml.isStartElement())
        {
            // name() is the local name without its prefix, so my:shelf is listed as movie/shelf.
            path << xml.name().toString();
            open.push_back(items.size());
            items.push_back({path.join(u'/'), xml.attributes(), {}});
        }
        else if (xml.isCharacters() && !open.empty())
            items[open.back()].text += xml.text();
        else if (xml.isEndElement())
        {
            // An element with children also collects the line breaks and indentation between them.
            // Trimming at its end tag leaves such a container with an empty text, but it also
            // hides outer blanks of a real value.
            items[open.back()].text = items[open.back()].text.trimmed();
            open.pop_back();
            path.removeLast();
        }
    }
    // Reported as a failure without stopping, since a gtest ASSERT cannot leave a function that
    // returns a value. The caller still gets the elements read up to the error.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return items;
}

// The texts of the elements at exactly this path, in file order. A missing element gives an empty
// list, while an element without text gives a list of one empty string; the tests rely on that
// difference.
QStringList Texts(const std::vector<Item> &items, const QString &path)
{
    QStringList texts;
    for (const Item &i : items)
    {
        if (i.path == path)
            texts << i.text;
    }
    return texts;
}

// Composes and records a failure if the status is an error. The default for existing stands for a
// film that has no file yet; passing bytes there makes the call a rewrite.
QByteArray Compose(const Film &film, const Nfo::Extras &extras, const QByteArray &existing = {})
{
    QByteArray out;
    const Status status = Nfo::Compose(film, extras, existing, out);
    EXPECT_TRUE(status) << status.error.toStdString();
    return out;
}

TEST(NfoFormat, EveryElementHoldsWhatTheCatalogueHolds)
{
    const AviInfoValues streams = SampleStreams();
    Nfo::Extras extras;
    // Only the address is stored, so streams must outlive the Compose call.
    extras.streams = &streams;
    extras.poster = QStringLiteral("Brat-poster.jpg");
    extras.fanart = QStringLiteral("Brat-fanart.jpg");
    // Pictures are looked up by the actor's name as it stands in Role. Only one of the three
    // actors has one, so exactly one actor thumb is expected below.
    extras.actorThumbs = {
        {QStringLiteral("Виктор Сухоруков"), QStringLiteral(".actors/Виктор_Сухоруков.jpg")}};
    const QByteArray bytes = Compose(SampleFilm(), extras);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""))
        << bytes.left(60).data();
    const std::vector<Item> items = Items(bytes);
    // Stops the test here when nothing was read, because items[0] follows.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].path, QStringLiteral("movie"));
    // For elements that must occur exactly once. value(0) yields an empty string on an empty list,
    // so a missing element fails the checks without reading out of range.
    const auto one = [&](const char *path) {
        const QStringList t = Texts(items, QString::fromLatin1(path));
        EXPECT_EQ(t.size(), 1) << path;
        return t.value(0);
    };
    EXPECT_EQ(one("movie/title"), QStringLiteral("Брат / Brother"));
    // The part of the title after the slash, as Nfo::EnglishTitle finds it; title itself keeps the
    // whole pair.
    EXPECT_EQ(one("movie/originaltitle"), QStringLiteral("Brother"));
    EXPECT_EQ(one("movie/year"), QStringLiteral("1997"));
    // The catalogue knows only a year, so the full date is made by adding 1 January.
    EXPECT_EQ(one("movie/premiered"), QStringLiteral("1997-01-01"));
    EXPECT_EQ(one("movie/plot"), SampleFilm().Annotation);
    EXPECT_EQ(one("movie/runtime"), QStringLiteral("100")); // 99:31 rounded
    EXPECT_EQ(one("movie/uniqueid"), QStringLiteral("42"));
    EXPECT_EQ(one("movie/thumb"), QStringLiteral("Brat-poster.jpg"));
    EXPECT_EQ(one("movie/fanart/thumb"), QStringLiteral("Brat-fanart.jpg"));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/genre")),
              (QStringList{QStringLiteral("драма"), QStringLiteral("криминал")}));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/country")), QStringList{QStringLiteral("Россия")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/director")),
              QStringList{QStringLiteral("Алексей Балабанов")});
    // User and CDN have no element of their own and travel as tags with a fixed prefix.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/tag")),
              (QStringList{QStringLiteral("Borrower: Иван"), QStringLiteral("Disc: 2")}));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/actor/name")),
              (QStringList{QStringLiteral("Сергей Бодров мл."), QStringLiteral("Виктор Сухоруков"),
                           QStringLiteral("Светлана Письмиченко")}));
    // Counted from 0 in the order of Role, so the billing order is also stated in the file.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/actor/order")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/actor/thumb")),
              QStringList{QStringLiteral(".actors/Виктор_Сухоруков.jpg")});
    for (const Item &i : items)
    {
        // The type marks the id as this catalogue's own. A rewrite needs it to replace this id and
        // leave an imdb one alone.
        if (i.path == QLatin1String("movie/uniqueid"))
        {
            EXPECT_EQ(i.attributes.value(QStringLiteral("type")), QStringLiteral("tvk"));
        }
        if (i.path == QLatin1String("movie/thumb"))
        {
            EXPECT_EQ(i.attributes.value(QStringLiteral("aspect")), QStringLiteral("poster"));
        }
    }
    const QString details = QStringLiteral("movie/fileinfo/streamdetails/");
    EXPECT_EQ(Texts(items, details + "video/codec"), QStringList{QStringLiteral("hevc")});
    EXPECT_EQ(Texts(items, details + "video/width"), QStringList{QStringLiteral("1920")});
    EXPECT_EQ(Texts(items, details + "video/height"), QStringList{QStringLiteral("800")});
    // Width by height, 1920 / 800 = 2.4, written with six decimals.
    EXPECT_EQ(Texts(items, details + "video/aspect"), QStringList{QStringLiteral("2.400000")});
    EXPECT_EQ(Texts(items, details + "video/durationinseconds"),
              QStringList{QStringLiteral("5971")});
    EXPECT_EQ(Texts(items, details + "video/hdrtype"), QStringList{QStringLiteral("hdr10")});
    // ac3 passes unchanged, while dts is written as dca.
    EXPECT_EQ(Texts(items, details + "audio/codec"),
              (QStringList{QStringLiteral("ac3"), QStringLiteral("dca")}));
    EXPECT_EQ(Texts(items, details + "audio/channels"),
              (QStringList{QStringLiteral("6"), QStringLiteral("2")}));
    // A language the file does not state is left out, not guessed.
    EXPECT_EQ(Texts(items, details + "audio/language"), QStringList{QStringLiteral("rus")});
    EXPECT_EQ(Texts(items, details + "subtitle/language"), QStringList{QStringLiteral("eng")});
}

TEST(NfoFormat, EmptyFieldsWriteNoElementAndSdrAnEmptyHdrType)
{
    Film film;
    film.key = 7;
    film.MovieName = QStringLiteral("Plain");
    film.Year = QStringLiteral("около 1990"); // not a year: no premiered date
    // Nothing but separators and blanks, so the split list is empty and no genre element may
    // appear, not even an empty one.
    film.Janr = QStringLiteral(" , ;");
    AviInfoValues streams = SampleStreams();
    // An empty HDR type is the exception among the empty fields: its element is still written,
    // without text, as long as there is a video stream to describe.
    streams.HdrType.clear();
    Nfo::Extras extras;
    extras.streams = &streams;
    const std::vector<Item> items = Items(Compose(film, extras));
    // Paths are compared whole, so movie/actor or movie/fanart would be found here even if the
    // element held only children or no text.
    for (const char *absent :
         {"movie/originaltitle", "movie/premiered", "movie/genre", "movie/plot", "movie/tag",
          "movie/actor", "movie/thumb", "movie/fanart"})
        EXPECT_TRUE(Texts(items, QString::fromLatin1(absent)).isEmpty()) << absent;
    // One element with an empty text, not a missing element, which would give an empty list.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/fileinfo/streamdetails/video/hdrtype")),
              QStringList{QString()});
    // The film has no Time, so the length comes from the streams: 5971 s / 60 = 99.5 minutes,
    // rounded to 100.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/runtime")), QStringList{QStringLiteral("100")});
}

TEST(NfoFormat, ControlCharactersOfTheCatalogueDoNotBreakTheXml)
{
    Film film = SampleFilm();
    // XML 1.0 forbids U+0001 and U+001B even as character references, but allows the tab. A hex
    // escape in C++ takes in every hex digit that follows, so the letter after each one must not
    // be a to f.
    film.Annotation = QStringLiteral("one\x01two\x1Bthree\tfour");
    const std::vector<Item> items = Items(Compose(film, {}));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/plot")),
              QStringList{QStringLiteral("onetwothree\tfour")});
}

// Mixes elements Compose writes itself (title, genre, plot, the tvk id, the borrower tag) with
// ones it must carry over: ratings, a set, a studio, a namespaced element and a comment inside
// movie. The XML declaration has to be the very first bytes, so no line break may follow the
// opening parenthesis.
const char kForeign[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by another program -->
<movie xmlns:my="urn:example:mine">
    <title>Old title</title>
    <genre>Old genre</genre>
    <ratings>
        <rating name="imdb" max="10" default="true">
            <value>7.9</value>
            <votes>123456</votes>
        </rating>
    </ratings>
    <uniqueid type="imdb" default="true">tt0118767</uniqueid>
    <uniqueid type="tvk">1</uniqueid>
    <set>
        <name>Брат</name>
        <overview>Две части</overview>
    </set>
    <thumb aspect="poster" preview="https://example.org/p.jpg">https://example.org/poster.jpg</thumb>
    <fanart>
        <thumb preview="https://example.org/f_s.jpg">https://example.org/f.jpg</thumb>
    </fanart>
    <tag>Favourites</tag>
    <tag>Borrower: Пётр</tag>
    <!-- shelf notes -->
    <my:shelf place="top">A3</my:shelf>
    <studio>СТВ</studio>
    <plot>Old plot</plot>
</movie>
)";

TEST(NfoFormat, ARewriteKeepsEveryElementItDoesNotWrite)
{
    // Poster and streams are left unset on purpose: the poster already in the file must then stay.
    Nfo::Extras extras;
    extras.fanart = QStringLiteral("Brat-fanart.jpg");
    const QByteArray bytes = Compose(SampleFilm(), extras, QByteArray(kForeign));
    const std::vector<Item> items = Items(bytes);
    // Other programs' elements, as they were.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/ratings/rating/value")),
              QStringList{QStringLiteral("7.9")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/ratings/rating/votes")),
              QStringList{QStringLiteral("123456")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/set/name")), QStringList{QStringLiteral("Брат")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/studio")), QStringList{QStringLiteral("СТВ")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/shelf")), QStringList{QStringLiteral("A3")});
    // Items() drops prefixes and skips comments, so the prefix, its namespace declaration and the
    // shelf comment are looked for in the raw bytes.
    EXPECT_TRUE(bytes.contains("<my:shelf place=\"top\">A3</my:shelf>")) << bytes.data();
    EXPECT_TRUE(bytes.contains("xmlns:my=\"urn:example:mine\""));
    EXPECT_TRUE(bytes.contains("<!-- shelf notes -->"));
    // With no poster of its own to write, the rewrite keeps the remote one.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/thumb")),
              QStringList{QStringLiteral("https://example.org/poster.jpg")});
    // Its own picture goes first and the one already there follows, both inside a fanart element.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/fanart/thumb")),
              (QStringList{QStringLiteral("Brat-fanart.jpg"),
                           QStringLiteral("https://example.org/f.jpg")}));
    // The old borrower tag is recognised by its prefix and replaced, so Пётр is gone. Favourites
    // has no such prefix and is kept after the new tags.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/tag")),
              (QStringList{QStringLiteral("Borrower: Иван"), QStringLiteral("Disc: 2"),
                           QStringLiteral("Favourites")}));
    // Keyed by type, so the comparison does not depend on the order of the two ids.
    std::map<QString, QString> ids;
    for (const Item &i : items)
    {
        if (i.path == QLatin1String("movie/uniqueid"))
            ids[i.attributes.value(QStringLiteral("type")).toString()] = i.text;
    }
    EXPECT_EQ(ids,
              (std::map<QString, QString>{{QStringLiteral("imdb"), QStringLiteral("tt0118767")},
                                          {QStringLiteral("tvk"), QStringLiteral("42")}}));
    // Its own elements, replaced.
    EXPECT_EQ(Texts(items, QStringLiteral("movie/title")),
              QStringList{QStringLiteral("Брат / Brother")});
    EXPECT_EQ(Texts(items, QStringLiteral("movie/genre")),
              (QStringList{QStringLiteral("драма"), QStringLiteral("криминал")}));
    EXPECT_EQ(Texts(items, QStringLiteral("movie/plot")), QStringList{SampleFilm().Annotation});
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // A second rewrite changes nothing: the file is kept as it is.
    EXPECT_EQ(Compose(SampleFilm(), extras, bytes), bytes);
}

TEST(NfoFormat, StreamDetailsAreReplacedOnlyByTheVideosOwn)
{
    const QByteArray old = "<movie><title>a</title><fileinfo><streamdetails><video><codec>vc1"
                           "</codec></video></streamdetails></fileinfo></movie>";
    const QString codec = QStringLiteral("movie/fileinfo/streamdetails/video/codec");
    // The video could not be read: the details another program wrote stay.
    EXPECT_EQ(Texts(Items(Compose(SampleFilm(), {}, old)), codec),
              QStringList{QStringLiteral("vc1")});
    const AviInfoValues streams = SampleStreams();
    Nfo::Extras extras;
    extras.streams = &streams;
    // Exactly one codec is expected, so the old block is replaced as a whole and not joined by a
    // second video element.
    EXPECT_EQ(Texts(Items(Compose(SampleFilm(), extras, old)), codec),
              QStringList{QStringLiteral("hevc")});
}

TEST(NfoFormat, AReadBackGivesTheSameTypedFields)
{
    std::vector<Film> films;
    films.push_back(SampleFilm());
    Film plain;
    plain.MovieName = QStringLiteral("Stalker");
    plain.Year = QStringLiteral("1979");
    plain.Role = QStringLiteral("Alexander Kaidanovsky");
    films.push_back(plain);
    Film latin;
    latin.MovieName = QStringLiteral("AC/DC: Live"); // a slash in a Latin title is no title pair
    latin.Regisser = QStringLiteral("David Mallet, Someone Else");
    films.push_back(latin);
    for (const Film &film : films)
    {
        Nfo::Fields fields;
        // A failed read ends the test, since the comparisons below would only repeat the failure
        // field by field.
        ASSERT_TRUE(Nfo::Parse(Compose(film, {}), QStringLiteral("film.nfo"), fields));
        // A blank film, so whatever it holds after Apply has come from the file.
        Film back;
        Nfo::Apply(fields, back);
        // The file holds both the whole pair as title and Brother as originaltitle. Apply must not
        // join them again into Брат / Brother / Brother.
        EXPECT_EQ(back.MovieName, film.MovieName);
        EXPECT_EQ(back.Year, film.Year);
        // Lists are written as separate elements and joined again with a comma and a blank. The
        // round trip is exact because the samples use that same separator.
        EXPECT_EQ(back.Janr, film.Janr);
        EXPECT_EQ(back.Country, film.Country);
        EXPECT_EQ(back.Regisser, film.Regisser);
        EXPECT_EQ(back.Role, film.Role);
        EXPECT_EQ(back.Annotation, film.Annotation);
        // Technical fields never come from the file.
        EXPECT_TRUE(back.Time.isNull());
        EXPECT_TRUE(back.CDN.isNull());
        EXPECT_TRUE(back.User.isNull());
    }
}

TEST(NfoFormat, OtherProgramsFilesAreRead)
{
    // Here movie sits below another root, there is no year element, and the thumb has no aspect
    // attribute.
    const QByteArray wrapped = R"(<?xml version="1.0" encoding="utf-8"?>
<xml><movie><title>Solaris</title><originaltitle>Солярис</originaltitle>
<premiered>1972-03-20</premiered><genre>Sci-Fi</genre><genre>Drama</genre>
<actor><name>Donatas Banionis</name><role>Kelvin</role></actor>
<thumb>folder.jpg</thumb></movie></xml>)";
    Nfo::Fields fields;
    // The three bytes in front are the UTF-8 byte order mark, which Parse must accept even though
    // Compose writes none.
    ASSERT_TRUE(Nfo::Parse("\xEF\xBB\xBF" + wrapped, QStringLiteral("movie.nfo"), fields));
    // Taken from the first part of premiered, 1972-03-20, for want of a year element.
    EXPECT_EQ(fields.year, QStringLiteral("1972"));
    EXPECT_EQ(fields.poster, QStringLiteral("folder.jpg"));
    Film film;
    Nfo::Apply(fields, film);
    // Title and original title differ and neither holds the other, so they are joined in the
    // catalogue's slash form.
    EXPECT_EQ(film.MovieName, QStringLiteral("Solaris / Солярис"));
    EXPECT_EQ(film.Janr, QStringLiteral("Sci-Fi, Drama"));
    // Only the actor's name is taken; the part played, Kelvin, is left out.
    EXPECT_EQ(film.Role, QStringLiteral("Donatas Banionis"));
}

TEST(NfoFormat, HostileFilesAreRefusedWithTheirName)
{
    // Small and well formed, 41 levels with movie itself, so only the depth check can refuse it.
    QByteArray deep = "<movie>";
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    deep += "</movie>";
    // The plot text alone has kMostBytes bytes and the tags add 28 more, which puts the file just
    // over the limit.
    QByteArray huge = "<movie><plot>" + QByteArray(int(Nfo::kMostBytes), 'x') + "</plot></movie>";
    // Брат becomes the bytes C1 F0 E0 F2 in this encoding, and C1 cannot occur in UTF-8.
    QStringEncoder cp1251("windows-1251");
    const QByteArray notUtf8 =
        "<movie><title>" + QByteArray(cp1251(QStringLiteral("Брат"))) + "</title></movie>";
    const struct
    {
        const char *name;
        QByteArray bytes;
        // A part of the message that must appear, so that a file is refused for the intended
        // reason and not by some other check. The file declared as windows-1251 holds plain ASCII,
        // for example, and is refused for its declaration alone.
        const char *why;
    } cases[] = {
        {"not XML", "this is not XML at all", "not XML"},
        {"unclosed", "<movie><title>a</movie>", "not XML"},
        {"not UTF-8", notUtf8, "not UTF-8"},
        {"declared windows-1251",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?><movie><title>a</title></movie>",
         "not UTF-8"},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE movie [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
         "<movie><title>&c;</title></movie>",
         "document type"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE movie [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<movie><title>&x;</title></movie>",
         "document type"},
        {"undeclared entity", "<movie><title>&x;</title></movie>", "not XML"},
        {"deep nesting", deep, "nested deeper"},
        {"huge", huge, "larger than"},
        {"another root", "<tvshow><title>a</title></tvshow>", "no <movie>"},
    };
    for (const auto &c : cases)
    {
        Nfo::Fields fields;
        const Status status = Nfo::Parse(c.bytes, QStringLiteral("/films/x.nfo"), fields);
        EXPECT_FALSE(status) << c.name;
        EXPECT_TRUE(status.error.startsWith(QStringLiteral("/films/x.nfo: "))) << c.name;
        EXPECT_TRUE(status.error.contains(QString::fromLatin1(c.why)))
            << c.name << ": " << status.error.toStdString();
        // Several of these files have a readable title before the point of failure; a refused read
        // must not hand it out.
        EXPECT_TRUE(fields.title.isEmpty()) << c.name;
        // Nor is such a file replaced by a rewrite.
        QByteArray out;
        EXPECT_FALSE(Nfo::Compose(SampleFilm(), {}, c.bytes, out)) << c.name;
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
}

TEST(NfoFormat, TitlesListsAndLengths)
{
    // An English title needs a slash, a part in Cyrillic before it and a Latin one after it.
    // AC/DC: Live fails on the first part, Брат / Брат 2 on the second, and an empty half on
    // either side gives nothing.
    const struct
    {
        const char *title;
        const char *english;
    } titles[] = {
        {"Брат / Brother", "Brother"},
        {"Брат/Brother", "Brother"},
        {"Брат", ""},
        {"AC/DC: Live", ""},
        {"Брат / Брат 2", ""},
        {"Сталкер / Stalker (1979)", "Stalker (1979)"},
        {"/ Brother", ""},
        {"Брат /", ""},
    };
    for (const auto &t : titles)
        EXPECT_EQ(Nfo::EnglishTitle(QString::fromUtf8(t.title)), QString::fromUtf8(t.english))
            << t.title;
    // Commas and semicolons both separate; blanks around a piece are trimmed and empty pieces
    // dropped.
    EXPECT_EQ(Nfo::SplitList(QStringLiteral(" драма ,криминал;; триллер ,")),
              (QStringList{QStringLiteral("драма"), QStringLiteral("криминал"),
                           QStringLiteral("триллер")}));
    // Minutes are rounded with half a minute going up, so 29 s gives 0 and 30 s gives 1. Four
    // parts begin with days: 1:02:00:00 is 26 hours, or 1560 minutes. A bare number, letters or a
    // negative part count as no length, 0.
    const struct
    {
        const char *time;
        int minutes;
    } lengths[] = {{"01:39:31", 100}, {"00:00:29", 0}, {"00:00:30", 1}, {"1:02:00:00", 1560},
                   {"", 0},           {"90", 0},       {"aa:bb:cc", 0}, {"-1:00:00", 0}};
    for (const auto &l : lengths)
        EXPECT_EQ(Nfo::RuntimeMinutes(QString::fromLatin1(l.time)), l.minutes) << l.time;
}
} // namespace
