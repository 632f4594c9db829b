/*
 * Checks ReadGcstar, which turns a GCstar film collection into an IncomingFilms. The first two
 * tests share one XML sample, the second after swapping its picture paths; the third uses input
 * that must be refused. A detail that cannot be used is left out and named in `notes` or
 * `unknownFields` while the read succeeds. A wrong kind of file or broken XML fails the whole read
 * and leaves no films.
 */
#include "ExchangeTestUtil.h"

#include "exchange/GcstarFormat.h"

namespace
{

// Items as GCstar files have them: lists as rows in one item, as attributes
// (the older form) in the other; a picture relative to the file.
QByteArray GcstarXml()
{
    // Item 1 spreads one film over attributes and child elements, item 2 puts its lists into
    // attributes, and item 3 has no title, so only two films come out.
    return R"GCS(<?xml version="1.0" encoding="UTF-8"?>
<collection type="GCfilms" items="3" version="1.7.0">
 <information>
  <maxId>3</maxId>
 </information>
 <histories><history name="genre"><value>Drama</value></history></histories>
 <item id="1" title="The Piano" date="1993" time="121 min" director="Jane Campion" country="New Zealand"
  image="./.films_pictures/1.jpg" webPage="https://www.imdb.com/title/tt0107822/" rating="8"
  borrower="Tom" lendDate="02/03/2024" added="01/02/2024" seen="1" format="DVD" place="14" video="XviD"
  trailer="/films/piano.avi" original="">
  <synopsis>A mute pianist &amp; her daughter.</synopsis>
  <genre><line><col>Drama</col></line><line><col>Romance</col></line></genre>
  <actors><line><col>Holly Hunter</col><col>Ada McGrath</col></line><line><col>Harvey Keitel</col><col></col></line></actors>
  <comment>Second copy.</comment>
  <audio><line><col>English</col><col>DTS</col></line></audio>
 </item>
 <item id="2" title="X-Men" date="14/07/2000" time="1h 44m" genre="Action, Science Fiction" country="USA"
  actors="Famke Janssen (Jean Grey), Hugh Jackman (Logan)" borrower="none" rating="0" image="">
  <synopsis></synopsis>
 </item>
 <item id="3" title="" date="2001"/>
</collection>
)GCS";
}

TEST(GcstarImport, AttributesAndRowsBothWays)
{
    const QByteArray cover = JpegOf(Qt::yellow, QSize(30, 40));
    // Has to lie in the same folder tree as films.gcs, because the sample names the picture
    // relative to that file.
    WriteTestFile(QStringLiteral("gc/.films_pictures/1.jpg"), cover);
    const QString file = WriteTestFile(QStringLiteral("gc/films.gcs"), GcstarXml());
    IncomingFilms films;
    ASSERT_TRUE(ReadGcstar(file, films));
    ASSERT_EQ(films.films.size(), 2);
    const Film &piano = films.films[0].film;
    EXPECT_EQ(piano.MovieName, QStringLiteral("The Piano"));
    EXPECT_EQ(piano.Year, QStringLiteral("1993"));
    // 121 minutes are two hours and one minute.
    EXPECT_EQ(piano.Time, QStringLiteral("02:01:00"));
    EXPECT_EQ(piano.Regisser, QStringLiteral("Jane Campion"));
    EXPECT_EQ(piano.Country, QStringLiteral("New Zealand"));
    EXPECT_EQ(piano.Janr, QStringLiteral("Drama, Romance"));
    // The second actor's role column is empty, so the name is written without parentheses.
    EXPECT_EQ(piano.Role, QStringLiteral("Holly Hunter (Ada McGrath), Harvey Keitel"));
    EXPECT_EQ(piano.User, QStringLiteral("Tom"));
    EXPECT_EQ(piano.CDN, QStringLiteral("14"));
    EXPECT_EQ(piano.Video, QStringLiteral("XviD"));
    EXPECT_EQ(piano.FileName, QStringLiteral("/films/piano.avi"));
    // Synopsis and comment are joined with a blank line between them. The reference line comes
    // last, its id taken from the webPage address and its rating used as it stands, already out of
    // ten.
    EXPECT_EQ(piano.Annotation,
              QStringLiteral("A mute pianist & her daughter.\r\n\r\nSecond copy.\r\n"
                             "IMDb: tt0107822, rating 8/10"));
    EXPECT_EQ(piano.cover, cover);
    const Film &xmen = films.films[1].film;
    EXPECT_EQ(xmen.Year, QStringLiteral("2000")); // dd/mm/yyyy
    EXPECT_EQ(xmen.Time, QStringLiteral("01:44:00"));
    EXPECT_EQ(xmen.Janr, QStringLiteral("Action, Science Fiction"));
    EXPECT_EQ(xmen.Role, QStringLiteral("Famke Janssen (Jean Grey), Hugh Jackman (Logan)"));
    EXPECT_EQ(xmen.User, QString()); // "none" is nobody
    // An empty synopsis, no web page and a rating of 0 leave nothing to write, not even a
    // reference line.
    EXPECT_EQ(xmen.Annotation, QString());
    // One of these is a child element and the other an attribute. "audio" comes first although
    // "format" stands earlier in the sample, so the list does not follow the file's order.
    EXPECT_EQ(films.unknownFields,
              (QStringList{QStringLiteral("audio"), QStringLiteral("format")}));
    EXPECT_TRUE(films.notes.contains(QStringLiteral("item 3: no title; left out")));
}

TEST(GcstarImport, PicturesThatAreNoPicturesOrMissingAreLeftOut)
{
    QByteArray xml = GcstarXml();
    // Needs a file that exists but holds no image; if it were absent, the note would be the "not
    // found" one expected for item 2.
    xml.replace("./.films_pictures/1.jpg", "/etc/hostname");
    // Only item 2 has an empty image attribute, so this changes that item alone.
    xml.replace("image=\"\"", "image=\"missing.jpg\"");
    const QString file = WriteTestFile(QStringLiteral("gc2/films.gcs"), xml);
    IncomingFilms films;
    ASSERT_TRUE(ReadGcstar(file, films));
    ASSERT_EQ(films.films.size(), 2);
    EXPECT_TRUE(films.films[0].film.cover.isEmpty());
    EXPECT_TRUE(
        films.notes.contains(QStringLiteral("item 1: \"/etc/hostname\" is no picture; left out")))
        << films.notes.join(u'\n').toStdString();
    EXPECT_TRUE(films.notes.contains(
        QStringLiteral("item 2: picture \"missing.jpg\" is not found; left out")));
}

TEST(GcstarImport, HostileAndForeignFilesAreRefused)
{
    // `message` is a fragment of the expected error, enough to tell which check refused the file.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    // The elements are never closed, so the nesting limit has to stop the reader before it meets
    // the end of the data; otherwise the error would be about the cut-off document.
    QByteArray deep =
        "<?xml version=\"1.0\"?><collection type=\"GCfilms\"><item title=\"a\"><synopsis>";
    for (int i = 0; i < 50; ++i)
        deep += "<line>";
    // An entity declaration is enough for refusal, even for a harmless one-letter value. For "cut"
    // and "junk" only the word "line" is compared, not the parser's own wording. The junk bytes
    // start with a zero, so their length of 13 is given; measured as a C string they would be
    // empty.
    const Case cases[] = {
        {"books", "<?xml version=\"1.0\"?><collection type=\"GCbooks\" items=\"0\"/>",
         "not GCfilms"},
        {"tellico", "<?xml version=\"1.0\"?><tellico/>", "not a GCstar file"},
        {"entity",
         "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><collection type=\"GCfilms\">"
         "<item title=\"&e;\"/></collection>",
         "declares entities"},
        {"deep", deep, "nest deeper"},
        {"cut", "<?xml version=\"1.0\"?><collection type=\"GCfilms\"><item title=\"a\">", "line"},
        {"junk", QByteArray("\x00\x01\x02\xFF\xFE garbage", 13), "line"},
        {"empty", "", "Premature end of document"},
    };
    const QString catalog = NewCatalog(QStringLiteral("gchostile.mdb"));
    for (const Case &c : cases)
    {
        const QString file =
            WriteTestFile(QStringLiteral("%1.gcs").arg(QLatin1String(c.name)), c.bytes);
        IncomingFilms films;
        const Status status = ReadGcstar(file, films);
        ASSERT_FALSE(status) << c.name;
        EXPECT_TRUE(status.error.contains(QDir::toNativeSeparators(file)))
            << status.error.toStdString();
        EXPECT_TRUE(status.error.contains(QString::fromLatin1(c.message)))
            << c.name << ": " << status.error.toStdString();
        // "cut" and "deep" break off inside an item that already has a title, and even that film
        // must not be handed on.
        EXPECT_TRUE(films.films.isEmpty()) << c.name;
    }
    EXPECT_TRUE(StoredFilms(catalog).isEmpty());
}

} // namespace
