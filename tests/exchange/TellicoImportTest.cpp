/*
 * These tests build Tellico documents in memory, write them out as plain XML or as zip archives,
 * and read them back through ReadTellico into an IncomingFilms. The first test follows the films
 * further, through ImportFilms into a new catalogue and back out of the stored file, loan
 * included. The others cover covers kept in a zip, a table of files that must be refused with a
 * message fitting the fault, and how the first bytes choose between XML and zip. One sample
 * document serves nearly all of them, so a change to it shifts the expectations in several tests.
 */
#include "ExchangeTestUtil.h"

#include "exchange/TellicoFormat.h"
#include "storage/Loans.h"

#include <QBuffer>
#include <QImage>

namespace
{

// A Tellico document as the format's files have it: fields declared, plural
// wrappers, a table field, a custom field, images and loans beside the
// collection. `images` goes inside <collection> in place of the marker.
QByteArray TellicoXml(const QByteArray &images)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tellico PUBLIC '-//Robby Stephenson/DTD Tellico V11.0//EN' 'http://periapsis.org/tellico/dtd/v11/tellico.dtd'>
<tellico xmlns="http://periapsis.org/tellico/" syntaxVersion="11">
 <collection title="My Videos" type="3">
  <fields>
   <field name="title" title="Title" category="General" type="1" flags="8" format="1"/>
   <field name="genre" title="Genre" category="General" type="1" flags="7" format="0"/>
   <field name="nationality" title="Nationality" category="General" type="1" flags="7" format="0"/>
   <field name="cast" title="Cast" category="Cast" type="8" flags="7" format="2">
    <prop name="columns">2</prop>
   </field>
   <field name="widescreen" title="Widescreen" category="Features" type="4" flags="0" format="4"/>
   <field name="shelf" title="Shelf Place" category="Personal" type="1" flags="0" format="0"/>
  </fields>
  <entry id="1">
   <title>Blade Runner</title>
   <year>1982</year>
   <genres><genre>Science Fiction</genre><genre>Thriller</genre></genres>
   <nationalitys><nationality>USA</nationality><nationality>Hong Kong</nationality></nationalitys>
   <casts>
    <cast><column>Harrison Ford</column><column>Rick Deckard</column></cast>
    <cast><column>Rutger Hauer</column><column>Roy Batty</column></cast>
   </casts>
   <directors><director>Ridley Scott</director></directors>
   <running-time>117</running-time>
   <plot>A blade runner must pursue replicants.</plot>
   <rating>5</rating>
   <imdb>https://www.imdb.com/title/tt0083658/</imdb>
   <medium>DVD</medium>
   <widescreen>true</widescreen>
   <shelf>B2</shelf>
   <loaned>true</loaned>
   <cover>cover1.jpeg</cover>
   <cdate calendar="gregorian"><year>2020</year><month>1</month><day>2</day></cdate>
  </entry>
  <entry id="2">
   <title>Солярис</title>
   <year>1972</year>
   <comments>Русское название &amp; пометка</comments>
  </entry>
  <entry id="3"><year>1999</year></entry>
@IMAGES@
 </collection>
 <borrowers>
  <borrower name="Ann Lee" uid="b1">
   <loan uid="l1" entryRef="1" loanDate="2024-03-01" dueDate="">soon back</loan>
  </borrower>
 </borrowers>
 <filters><filter name="f" match="any"><rule field="title" function="contains" pattern="a"/></filter></filters>
</tellico>
)";
    // An empty `images` leaves just a blank line here, so entry 1 then names a cover that the
    // document does not hold.
    xml.replace("@IMAGES@", images);
    return xml;
}

// Of the three entries, the third has a year but no title, so two films and one note are expected.
TEST(TellicoImport, PlainXmlEntriesBecomeFilmsFieldByField)
{
    // The picture is a JPEG already, so the same bytes are expected in the film and later in the
    // catalogue, not a re-encoded copy.
    const QByteArray cover = JpegOf(Qt::blue, QSize(40, 60));
    const QByteArray images =
        "<images><image format=\"JPEG\" id=\"cover1.jpeg\" width=\"40\" height=\"60\">" +
        cover.toBase64() + "</image></images>";
    const QString file = WriteTestFile(QStringLiteral("videos.xml"), TellicoXml(images));
    IncomingFilms films;
    ASSERT_TRUE(ReadTellico(file, films));
    // This has to be an ASSERT, because the lines below index both films.
    ASSERT_EQ(films.films.size(), 2);
    const Film &br = films.films[0].film;
    EXPECT_EQ(br.MovieName, QStringLiteral("Blade Runner"));
    EXPECT_EQ(br.Year, QStringLiteral("1982"));
    EXPECT_EQ(br.Janr, QStringLiteral("Science Fiction, Thriller"));
    EXPECT_EQ(br.Country, QStringLiteral("USA, Hong Kong"));
    // Each table row becomes "first column (second column)", and the rows are joined with commas.
    EXPECT_EQ(br.Role, QStringLiteral("Harrison Ford (Rick Deckard), Rutger Hauer (Roy Batty)"));
    EXPECT_EQ(br.Regisser, QStringLiteral("Ridley Scott"));
    // The running time is in minutes: 117 is 1 hour 57 minutes, and 117 * 60 gives the 7020
    // seconds expected in TimeMS.
    EXPECT_EQ(br.Time, QStringLiteral("01:57:00"));
    EXPECT_EQ(br.TimeMS, QStringLiteral("7020"));
    // The plot comes first, then a line with what has no field of its own: the id cut out of the
    // IMDb address, and the rating, where Tellico's 5 becomes 10 out of 10.
    EXPECT_EQ(
        br.Annotation,
        QStringLiteral("A blade runner must pursue replicants.\r\nIMDb: tt0083658, rating 10/10"));
    // The name comes from the borrower whose loan has entryRef 1, since the entry itself only says
    // that it is loaned.
    EXPECT_EQ(br.User, QStringLiteral("Ann Lee"));
    EXPECT_EQ(br.cover, cover);
    const Film &solaris = films.films[1].film;
    EXPECT_EQ(solaris.MovieName, QStringLiteral("Солярис"));
    // This entry has comments and no plot, so the comments alone make up the annotation, with the
    // XML escape resolved.
    EXPECT_EQ(solaris.Annotation, QStringLiteral("Русское название & пометка"));
    // Declared fields are reported by their title and the undeclared one by its element name. The
    // comparison is exact: the order counts, and <loaned> and <cdate> must not turn up in the
    // list.
    EXPECT_EQ(films.unknownFields,
              (QStringList{QStringLiteral("Shelf Place"), QStringLiteral("Widescreen"),
                           QStringLiteral("medium")}));
    EXPECT_TRUE(films.notes.contains(QStringLiteral("entry 3: no title; left out")));

    const QString catalog = NewCatalog(QStringLiteral("tellico.mdb"));
    auto db = OpenedDatabase(catalog, false);
    ExchangeSummary summary;
    ASSERT_TRUE(ImportFilms(*db, films, {}, summary));
    EXPECT_EQ(summary.added, 2);
    // Letting go of the database first means the checks below look at what reached the file, not
    // at the state of this handle.
    db.reset();
    const Film stored = StoredFilm(catalog, QStringLiteral("Blade Runner"));
    EXPECT_EQ(stored.Role, br.Role);
    EXPECT_EQ(stored.cover, cover);
    EXPECT_EQ(stored.User, QStringLiteral("Ann Lee"));
    // The written borrower is an open loan of the catalogue's own.
    auto reread = OpenedDatabase(catalog, true);
    // A successful read may still find no open loan, so the status and the optional are checked
    // separately before the loan is used.
    std::optional<Loan> loan;
    ASSERT_TRUE(ReadOpenLoan(*reread, stored.key, loan));
    ASSERT_TRUE(loan.has_value());
    EXPECT_EQ(loan->borrower, QStringLiteral("Ann Lee"));
    EXPECT_TRUE(loan->IsOpen());
}

// The <image> element is empty here, so the pixels can only come from the archive's images folder.
// The id ends in .jpeg while the bytes are PNG, so the name cannot be relied on for the format.
TEST(TellicoImport, ZipWithImagesFolderAndPngCover)
{
    QImage png(8, 6, QImage::Format_RGB32);
    png.fill(Qt::green);
    QByteArray pngBytes;
    // The buffer writes straight into pngBytes. A device has no file name to infer a format from,
    // hence the explicit "PNG" in save().
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    const QByteArray images =
        "<images><image format=\"PNG\" id=\"cover1.jpeg\" width=\"8\" height=\"6\"/></images>";
    const QString file =
        MakeZip(QStringLiteral("videos.tc"), {{QStringLiteral("tellico.xml"), TellicoXml(images)},
                                              {QStringLiteral("images/cover1.jpeg"), pngBytes}});
    IncomingFilms films;
    ASSERT_TRUE(ReadTellico(file, films));
    ASSERT_EQ(films.films.size(), 2);
    const QByteArray cover = films.films[0].film.cover;
    ASSERT_TRUE(cover.startsWith("\xFF\xD8\xFF")); // kept as JPEG, as the catalogue keeps pictures
    QImage decoded;
    // Decoding shows that a whole picture follows the JPEG signature, and the unequal sides would
    // reveal swapped dimensions.
    ASSERT_TRUE(decoded.loadFromData(cover));
    EXPECT_EQ(decoded.size(), QSize(8, 6));
}

// Each hostile file is refused with a message naming it, and nothing is stored.
TEST(TellicoImport, HostileFilesAreRefusedAndNothingIsStored)
{
    const QByteArray good = TellicoXml("");
    // Each level repeats the one below ten times, so &c; stands for 10 * 10 * 10 = 1000 letters.
    // That is a small text, and the expected message is about the declarations, not the size.
    QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE tellico [\n <!ENTITY a \"aaaaaaaaaa\">\n"
        " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
        "<tellico><collection type=\"3\"><entry "
        "id=\"1\"><title>&c;</title></entry></collection></tellico>\n";
    // The entity's content would be a local file; the expected refusal is again for declaring an
    // entity at all.
    QByteArray external = "<?xml version=\"1.0\"?>\n<!DOCTYPE tellico [ <!ENTITY x SYSTEM "
                          "\"file:///etc/passwd\"> ]>\n"
                          "<tellico><collection type=\"3\"><entry "
                          "id=\"1\"><title>&x;</title></entry></collection></tellico>\n";
    // The DOCTYPE only points to an external DTD and declares nothing itself, so &x; has no
    // definition within the document.
    QByteArray undeclared =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE tellico SYSTEM \"http://example.invalid/t.dtd\">\n"
        "<tellico><collection type=\"3\"><entry "
        "id=\"1\"><title>&x;</title></entry></collection></tellico>\n";
    // The 100 <x> elements open inside four others, far beyond the limit of 32. They are never
    // closed either, so the depth must be reported before the parser reaches the mismatched
    // </title>.
    QByteArray deep =
        "<?xml version=\"1.0\"?>\n<tellico><collection type=\"3\"><entry id=\"1\"><title>";
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    deep += "</title></entry></collection></tellico>";
    // The declaration says UTF-8, but 0xD1 opens a two-byte sequence and 0xEE cannot continue it.
    QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tellico><collection "
                        "type=\"3\"><entry id=\"1\"><title>"
                        "\xD1\xEE\xEB\xFF\xF0\xE8\xF1</title></entry></collection></tellico>\n";
    // Only the collection has type="3" in the sample, so the replacement leaves the field
    // declarations as they were.
    QByteArray books = good;
    books.replace("type=\"3\"", "type=\"2\"");
    // The bytes follow a fixed formula, so each run sees the same junk. It begins 7, 138, 13,
    // which is neither "<?xml" nor a zip signature.
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + 7) & 0xFF);
    // With this prefix the junk is taken for XML, so the refusal has to come from the parser,
    // whose message gives a line.
    QByteArray xmlJunk = "<?xml" + junk;
    QByteArray notTellico = "<?xml version=\"1.0\"?>\n<collection type=\"GCfilms\"></collection>\n";

    struct Case
    {
        const char *name;
        QString file;
        // A fragment that the error text must contain, not the whole message.
        const char *message;
    };
    // 64 << 20 is 64 MiB of a single letter, which deflate shrinks to a tiny fraction of its size.
    const QByteArray bomb(64 << 20, 'a');
    // The bomb, traversal and absolute archives carry a valid tellico.xml, so it is the other
    // member that must get them refused. In noxml the valid document merely has the wrong name.
    const QList<Case> cases = {
        {"laughs", WriteTestFile(QStringLiteral("laughs.xml"), laughs), "declares entities"},
        {"external", WriteTestFile(QStringLiteral("external.xml"), external), "declares entities"},
        {"undeclared", WriteTestFile(QStringLiteral("undeclared.xml"), undeclared), "x"},
        {"deep", WriteTestFile(QStringLiteral("deep.xml"), deep), "nest deeper than 32"},
        {"cp1251", WriteTestFile(QStringLiteral("cp1251.xml"), cp1251), "incorrectly encoded"},
        {"books", WriteTestFile(QStringLiteral("books.xml"), books),
         "type 2, not a video collection"},
        {"junk", WriteTestFile(QStringLiteral("junk.tc"), junk),
         "neither a Tellico zip file nor Tellico XML"},
        {"xmljunk", WriteTestFile(QStringLiteral("xmljunk.xml"), xmlJunk), "line"},
        {"gcstar", WriteTestFile(QStringLiteral("gcstar.xml"), notTellico), "not a Tellico file"},
        {"bomb",
         MakeZip(QStringLiteral("bomb.tc"),
                 {{QStringLiteral("tellico.xml"), good}, {QStringLiteral("images/a.jpeg"), bomb}}),
         "refused as a zip bomb"},
        {"traversal",
         MakeZip(QStringLiteral("traversal.tc"),
                 {{QStringLiteral("tellico.xml"), good}, {QStringLiteral("../../evil.jpeg"), "x"}}),
         "points outside the archive"},
        {"absolute",
         MakeZip(QStringLiteral("absolute.tc"),
                 {{QStringLiteral("tellico.xml"), good}, {QStringLiteral("/tmp/evil.jpeg"), "x"}}),
         "points outside the archive"},
        {"noxml", MakeZip(QStringLiteral("noxml.tc"), {{QStringLiteral("other.xml"), good}}),
         "holds no tellico.xml"},
    };
    // An entry marked encrypted (the flag bit set in both of its headers).
    QByteArray encrypted = ReadTestFile(
        MakeZip(QStringLiteral("plain.tc"), {{QStringLiteral("tellico.xml"), good}}, false));
    for (const QByteArray &sig : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")})
    {
        // The general purpose flags sit at offset 6 in a local header and at offset 8 in a central
        // directory header, and bit 0 marks encryption. The third signature byte tells the two
        // apart: 3 for local, 1 for central. The member's data stays unchanged.
        const qsizetype at = encrypted.indexOf(sig);
        ASSERT_GE(at, 0);
        encrypted[at + (sig[2] == 3 ? 6 : 8)] = char(encrypted[at + (sig[2] == 3 ? 6 : 8)] | 1);
    }
    QList<Case> all = cases;
    all.append(
        {"encrypted", WriteTestFile(QStringLiteral("encrypted.tc"), encrypted), "encrypted"});

    const QString catalog = NewCatalog(QStringLiteral("hostile.mdb"));
    for (const Case &c : all)
    {
        // A fresh object for each case keeps one file's result from showing up in the next.
        IncomingFilms films;
        const Status status = ReadTellico(c.file, films);
        ASSERT_FALSE(status) << c.name;
        // The message shows the path with the platform's separators, so the expected path is
        // converted before comparing.
        EXPECT_TRUE(status.error.contains(QDir::toNativeSeparators(c.file)))
            << c.name << ": " << status.error.toStdString();
        EXPECT_TRUE(status.error.contains(QString::fromLatin1(c.message)))
            << c.name << ": " << status.error.toStdString();
        // A refusal must leave no partial result, even where the archive's tellico.xml could have
        // been read in full.
        EXPECT_TRUE(films.films.isEmpty()) << c.name;
    }
    EXPECT_TRUE(StoredFilms(catalog).isEmpty());
}

} // namespace

namespace
{

// Tellico reads "<?xml" as XML whatever the name, anything else as a zip;
// the DTD also allows the loans inside the collection.
TEST(TellicoImport, TheFirstBytesDecideAndLoansMayStandInsideTheCollection)
{
    QByteArray xml = TellicoXml("");
    const qsizetype loans = xml.indexOf(" <borrowers>");
    // Both ends are found before anything is removed, and the end includes the line break, so the
    // block moves as whole lines.
    const qsizetype end = xml.indexOf("</borrowers>") + int(strlen("</borrowers>\n"));
    const QByteArray borrowers = xml.mid(loans, end - loans);
    xml.remove(loans, end - loans);
    xml.replace(" </collection>", borrowers + " </collection>");
    // The content is plain XML under the extension that the other tests give to zip files.
    const QString named = WriteTestFile(QStringLiteral("inside.tc"), xml);
    IncomingFilms films;
    ASSERT_TRUE(ReadTellico(named, films));
    ASSERT_FALSE(films.films.isEmpty());
    EXPECT_EQ(films.films[0].film.User, QStringLiteral("Ann Lee"));

    // The byte order mark puts three bytes ahead of "<?xml", so the file is not recognised as XML
    // in spite of its name.
    const QString marked = WriteTestFile(QStringLiteral("marked.xml"), "\xEF\xBB\xBF" + xml);
    const Status status = ReadTellico(marked, films);
    ASSERT_FALSE(status);
    EXPECT_TRUE(
        status.error.contains(QStringLiteral("neither a Tellico zip file nor Tellico XML")));
}

} // namespace
