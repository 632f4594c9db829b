/*
 * Exports small catalogues to HTML and checks the pages themselves: their lines, page split, cell
 * order, character handling and pictures. Films or a hand-made list fills a catalogue, Request
 * turns it into an export request, and the result is read back in one of two ways: Lines gives the
 * raw bytes line by line, while ReadBack gives rows, links and images as parsed data. Where the
 * stored bytes can't serve as the expected picture, Recoded makes it, since the export decodes a
 * stored picture and codes it again.
 */
#include "ExportFixture.h"
#include "exportcore/HtmlExport.h"
#include "exportcore/HtmlText.h"
#include "platform/Jpeg.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStringEncoder>

namespace
{

// One flat colour, which keeps its bytes when the export decodes it and codes it again at the
// default quality; EveryLineOfAPageWithAllBoxesTicked and PicturesAreWrittenOnlyWhenTheyDecode
// compare the written file with it directly. A patterned picture or another quality needs Recoded
// instead.
QByteArray Jpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    int64_t size = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, size, 80));
    return bytes;
}

// The picture as the export writes it: `stored` decoded and coded again at `quality`.
QByteArray Recoded(const QByteArray &stored, int quality)
{
    QImage image;
    EXPECT_TRUE(DecodeJpegBuffer(image, stored));
    QByteArray bytes;
    int64_t size = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, size, quality));
    return bytes;
}

QString ExportFolder()
{
    return TestPath(QStringLiteral("html"));
}

// Sets distinct headers CH1 to CH17, so a page shows which caption landed in which column; index 0
// stays unset. Apart from the main caption, the other captions and the picture quality keep what a
// new request holds.
HtmlExportRequest Request(TestCatalog &catalog, const ExportBoxes &boxes)
{
    HtmlExportRequest r;
    r.folder = ExportFolder();
    r.films = catalog.All();
    r.boxes = boxes;
    for (int k = 1; k <= 17; ++k)
        r.captions.columnHeaders[size_t(k)] = QStringLiteral("CH%1").arg(k);
    r.captions.mainCaption = QStringLiteral("Tavro Video Catalog: /films/tvk.mdb");
    r.recordCount = catalog.rs->RecordCount();
    return r;
}

// Splits a page into lines and insists on CRLF throughout. A page of two lines splits at the line
// feeds into three pieces, the last one empty; that one is dropped, and the carriage return is cut
// from the others. A lone line feed inside a page fails the check.
QList<QByteArray> Lines(const QByteArray &page)
{
    EXPECT_TRUE(page.endsWith("\r\n"));
    QList<QByteArray> lines = page.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines)
    {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        line.chop(1);
    }
    return lines;
}

// Names count from 1 but records from 0, so Film 4 is record 3.
std::vector<FilmCells> Films(int n)
{
    std::vector<FilmCells> films;
    for (int i = 1; i <= n; ++i)
        films.push_back({{0, QStringLiteral("Film %1").arg(i)}});
    return films;
}

} // namespace

TEST(HtmlExport, PagesOfThirtyWithTheirRanges)
{
    // The field films is how many are exported, while the 200 passed below is the size of the
    // whole catalogue; the two are independent. The page count rounds up: 31 films give 2 pages,
    // the second with the range 31-31. With 0 films there are no pages, so the inner loop doesn't
    // run.
    const struct
    {
        int films;
        int pages;
        std::vector<QByteArray> navigation;
    } cases[] = {
        {30, 1, {"1<br>1-30 / 200"}},
        {31, 2,
         {"1, <a href='tvk2.htm'><b>2</b></a><br>1-30 / 200",
          "<a href='tvk1.htm'><b>1</b></a>, 2<br>31-31 / 200"}},
        {60, 2,
         {"1, <a href='tvk2.htm'><b>2</b></a><br>1-30 / 200",
          "<a href='tvk1.htm'><b>1</b></a>, 2<br>31-60 / 200"}},
        {61, 3,
         {"1, <a href='tvk2.htm'><b>2</b></a>, <a href='tvk3.htm'><b>3</b></a><br>1-30 / 200",
          "<a href='tvk1.htm'><b>1</b></a>, 2, <a href='tvk3.htm'><b>3</b></a><br>31-60 / 200",
          "<a href='tvk1.htm'><b>1</b></a>, <a href='tvk2.htm'><b>2</b></a>, 3<br>61-61 / 200"}},
        {1, 1, {"1<br>1-1 / 200"}},
        {0, 0, {}},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(HtmlPageCount(c.films), c.pages) << c.films;
        for (int p = 1; p <= c.pages; ++p)
            EXPECT_EQ(HtmlNavigation(p, c.pages, c.films, 200), c.navigation[size_t(p - 1)])
                << c.films << " films, page " << p;
    }
}

TEST(HtmlExport, ThirtyOneFilmsGiveTwoPagesTheSecondWithTheLastFilm)
{
    TestCatalog catalog(Films(31));
    const HtmlExportResult result = WriteHtmlExport(Request(catalog, AllBoxes(false)));
    ASSERT_TRUE(result.status) << S(result.status.error);
    ASSERT_EQ(result.pages, (QStringList{ExportFolder() + "/tvk1.htm", ExportFolder() + "/tvk2.htm"}));
    const QByteArray second = FileBytes(result.pages[1]);
    // The header's tr tag ends the line of the table tag, so a line holding just a tr tag is a
    // film: 1 on the second page and 30 on the first.
    EXPECT_EQ(Lines(second).count("<tr>"), 1);
    EXPECT_TRUE(second.contains("<p align=center><a href='tvk1.htm'><b>1</b></a>, 2<br>31-31 / 31</p><br>"));
    EXPECT_EQ(Lines(FileBytes(result.pages[0])).count("<tr>"), 30);
}

TEST(HtmlExport, EveryLineOfAPageWithAllBoxesTicked)
{
    const QByteArray cover = Jpeg(64, 48);
    // Field 4 is left out to get an empty cell, and field 5 holds a value that must not appear:
    // the page has neither a CH6 header nor an "x" cell. For the other text fields up to 16 the
    // header number is one higher, so field 6 stands under CH7 and field 16 under CH17.
    TestCatalog catalog({{{0, QStringLiteral("Полёт")},
                          {1, QStringLiteral("L1")},
                          {2, QStringLiteral("драма")},
                          {3, QStringLiteral("1979")},
                          {5, QStringLiteral("x")},
                          {6, QStringLiteral("Петров")},
                          {7, QStringLiteral("Иванов, Сидоров")},
                          {8, QStringLiteral("01:30:00")},
                          {9, QStringLiteral("640 x 480")},
                          {10, QStringLiteral("MP3")},
                          {11, QStringLiteral("25")},
                          {12, qlonglong(700000)},
                          {13, QStringLiteral("1")},
                          {14, QStringLiteral("XviD")},
                          {15, QStringLiteral("polet.avi")},
                          {16, QStringLiteral("Сосед")},
                          {17, QStringLiteral("Описание")},
                          {22, cover}}});
    HtmlExportRequest r = Request(catalog, AllBoxes(true));
    r.captions.LblScrShot = QStringLiteral("Кадр");
    const HtmlExportResult result = WriteHtmlExport(r);
    ASSERT_TRUE(result.status) << S(result.status.error);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pictures, 1);
    const QStringList pictures = QDir(ExportFolder() + "/PIX").entryList(QDir::Files);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{20}\\.jpg$")).match(pictures[0]).hasMatch());
    EXPECT_EQ(FileBytes(ExportFolder() + "/PIX/" + pictures[0]), cover);

    const QByteArray pix = "PIX/" + pictures[0].toLatin1();
    // Expected text is written in UTF-8 and turned into the page's encoding here. The encode call
    // gives an object that still refers to the encoder, so the QByteArray must be built before the
    // lambda returns.
    const auto cp = [](const char *utf8) {
        QStringEncoder encoder("windows-1251");
        return QByteArray(encoder.encode(QString::fromUtf8(utf8)));
    };
    // The order is fixed: pictures come first, then the texts, then the due date and the
    // description. An empty field gives a non-breaking space, so a row keeps its number of cells.
    const QList<QByteArray> expected = {
        "<html><body bgcolor=A0A0A5>",
        "<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>",
        "Tavro Video Catalog: /films/tvk.mdb<br>",
        "<p align=center>1<br>1-1 / 1</p><br>",
        "<table bgcolor=b0b0b0 border=1 width=100% cellpadding=2 cellspacing=0><tr>",
        cp("<td><b>Кадр 1</b></td>"),
        cp("<td><b>Кадр 2</b></td>"),
        cp("<td><b>Кадр 3</b></td>"),
        cp("<td><b>Обложка</b></td>"),
        "<td width=300 nowrap><b>CH1</b></td>",
        "<td width=200 nowrap><b>CH2</b></td>",
        "<td nowrap><b>CH3</b></td>",
        "<td nowrap><b>CH4</b></td>",
        "<td nowrap><b>CH5</b></td>",
        "<td width=200 nowrap><b>CH7</b></td>",
        "<td width=500 nowrap><b>CH8</b></td>",
        "<td nowrap><b>CH9&nbsp; &nbsp; </b></td>",
        "<td nowrap><b>CH10&nbsp; &nbsp; &nbsp; </b></td>",
        "<td width=300 nowrap><b>CH11</b></td>",
        "<td nowrap><b>CH12&nbsp; &nbsp; &nbsp;</b></td>",
        "<td nowrap><b>CH13</b></td>",
        "<td nowrap><b>CH14</b></td>",
        "<td width=300 nowrap><b>CH15</b></td>",
        "<td nowrap><b>CH16</b></td>",
        "<td nowrap><b>CH17</b></td>",
        cp("<td nowrap><b>Вернуть до</b></td>"),
        cp("<td width=2000 nowrap><b>Описание</b></td>"),
        "<tr>",
        "<td>&nbsp;</td>",
        "<td>&nbsp;</td>",
        "<td>&nbsp;</td>",
        "<td><A HREF='" + pix + "'><IMG SRC='" + pix + "' BORDER=0 width=100 height=60></A></td>",
        cp("<td>Полёт</td>"),
        "<td>L1</td>",
        cp("<td>драма</td>"),
        "<td>1979</td>",
        "<td>&nbsp;</td>",
        cp("<td>Петров</td>"),
        cp("<td><FONT SIZE=-1>Иванов, Сидоров</font></td>"),
        "<td>01:30:00</td>",
        "<td>640 x 480</td>",
        "<td>MP3</td>",
        "<td>25</td>",
        "<td>700000</td>",
        "<td>1</td>",
        "<td>XviD</td>",
        "<td>polet.avi</td>",
        cp("<td>Сосед</td>"),
        "<td>&nbsp;</td>", // lent without a due date
        cp("<td><FONT SIZE=-1>Описание</font></td>"),
        "</tr>",
        "</table>",
        "<p align='center'>1<br>1-1 / 1</p><br>",
        "</body></html>",
    };
    const QList<QByteArray> lines = Lines(FileBytes(result.pages[0]));
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The page is windows-1251 as it declares.
    EXPECT_TRUE(FileBytes(result.pages[0]).contains("\xcf\xee\xeb\xb8\xf2"));
}

TEST(HtmlExport, WithEveryBoxClearedRowsAreEmpty)
{
    TestCatalog catalog(Films(2));
    const HtmlExportResult result = WriteHtmlExport(Request(catalog, AllBoxes(false)));
    ASSERT_TRUE(result.status);
    // Films still get their rows when no column is ticked: two films, two pairs of opening and
    // closing tr tags, and the navigation still counts 1-2 / 2. The navigation above the table and
    // the one below it differ in the quotes around center.
    const QList<QByteArray> expected = {
        "<html><body bgcolor=A0A0A5>",
        "<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>",
        "Tavro Video Catalog: /films/tvk.mdb<br>",
        "<p align=center>1<br>1-2 / 2</p><br>",
        "<table bgcolor=b0b0b0 border=1 width=100% cellpadding=2 cellspacing=0><tr>",
        "<tr>",
        "</tr>",
        "<tr>",
        "</tr>",
        "</table>",
        "<p align='center'>1<br>1-2 / 2</p><br>",
        "</body></html>",
    };
    EXPECT_EQ(Lines(FileBytes(result.pages[0])), expected);
}

TEST(HtmlExport, TheSelectedFilmsInListOrderOrTheCurrentOne)
{
    TestCatalog catalog(Films(5));
    ExportBoxes boxes = AllBoxes(false);
    boxes[SettingsState::ChName] = true;
    HtmlExportRequest r = Request(catalog, boxes);
    // Records 3, 0 and 4 are Film 4, Film 1 and Film 5, and the page keeps this order. The range
    // 1-3 counts the exported films; the 5 after it is the whole catalogue.
    r.films.recNos = {3, 0, 4};
    ASSERT_TRUE(WriteHtmlExport(r).status);
    QVariantList page = ReadBack("html", {ExportFolder() + "/tvk1.htm"}).toList();
    QVariantList rows = page[0].toMap()["rows"].toList();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toList(), QVariantList{"Film 4"});
    EXPECT_EQ(rows[2].toList(), QVariantList{"Film 1"});
    EXPECT_EQ(rows[3].toList(), QVariantList{"Film 5"});
    EXPECT_TRUE(page[0].toMap()["text"].toString().contains("1-3 / 5"));

    // One selected film is the current record, which is not moved.
    catalog.rs->MoveFirst();
    // Two steps from the first record put the cursor on record 2, which is Film 3. With moveToEach
    // false the export reads where the cursor stands, so the test sets both the cursor and recNos
    // to the same film.
    catalog.rs->Move(2);
    r.films.recNos = {2};
    r.films.moveToEach = false;
    ASSERT_TRUE(WriteHtmlExport(r).status);
    page = ReadBack("html", {ExportFolder() + "/tvk1.htm"}).toList();
    rows = page[0].toMap()["rows"].toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toList(), QVariantList{"Film 3"});
}

TEST(HtmlExport, NoFilmWritesNoPageAndRemovesNothing)
{
    TestCatalog catalog(Films(3));
    ASSERT_TRUE(QDir().mkpath(ExportFolder()));
    ASSERT_TRUE(WriteBytes(ExportFolder() + "/tvk1.htm", "old"));
    HtmlExportRequest r = Request(catalog, AllBoxes(true));
    // An empty selection counts as success, yet old pages must not be cleared: tvk1.htm has a
    // page's name and would be replaced by an export that has films.
    r.films.recNos.clear();
    const HtmlExportResult result = WriteHtmlExport(r);
    EXPECT_TRUE(result.status);
    EXPECT_TRUE(result.pages.isEmpty());
    EXPECT_EQ(FileBytes(ExportFolder() + "/tvk1.htm"), "old");
}

// What a browser shows is exactly the stored text, whatever characters it holds.
TEST(HtmlExport, ABrowserShowsTheFieldTextsExactly)
{
    // Each title tries one way a text could go wrong: tags and a closing table, entities already
    // in the text (browsers accept nbsp even without its semicolon), both kinds of quotes,
    // Cyrillic that windows-1251 holds, and characters it doesn't, among them an emoji beyond 16
    // bits.
    const QStringList titles = {
        QStringLiteral("<script>alert('x')</script>"),
        QStringLiteral("Tom & Jerry &amp; &#65; &nbsp"),
        QStringLiteral("\"Quoted\" and 'single' <b>bold</b>"),
        QStringLiteral("Полёт над гнездом кукушки, № 1"),
        QString::fromUtf8("千と千尋の神隠し"),
        QString::fromUtf8("Film 🎬 with an emoji — and a dash"),
        QStringLiteral("</td></tr></table><img src=x onerror=alert(1)>"),
    };
    std::vector<FilmCells> films;
    for (const QString &title : titles)
        films.push_back({{0, title}, {17, title + QStringLiteral("\r\nsecond \"line\"")}});
    TestCatalog catalog(films);
    ExportBoxes boxes = AllBoxes(false);
    boxes[SettingsState::ChName] = true;
    boxes[SettingsState::ChAnnot] = true;
    HtmlExportRequest r = Request(catalog, boxes);
    r.captions.mainCaption = QStringLiteral("Tavro Video Catalog: /home/<me>/&films.mdb");
    r.captions.columnHeaders[1] = QStringLiteral("<Название>");
    r.captions.LblOverView = QString::fromUtf8("Описание ✓");
    ASSERT_TRUE(WriteHtmlExport(r).status);
    const QVariantMap page =
        ReadBack("html", {ExportFolder() + "/tvk1.htm"}).toList()[0].toMap();
    EXPECT_EQ(page["charset"].toString(), QStringLiteral("windows-1251"));
    EXPECT_EQ(page["scripts"].toInt(), 0);
    EXPECT_TRUE(page["images"].toList().isEmpty());
    EXPECT_TRUE(page["text"].toString().contains(r.captions.mainCaption + QStringLiteral("\r\n")));
    const QVariantList rows = page["rows"].toList();
    ASSERT_EQ(rows.size(), titles.size() + 1);
    EXPECT_EQ(rows[0].toList(), (QVariantList{QStringLiteral("<Название>"), r.captions.LblOverView}));
    for (qsizetype i = 0; i < titles.size(); ++i)
    {
        const QVariantList cells = rows[i + 1].toList();
        ASSERT_EQ(cells.size(), 2) << S(titles[i]);
        EXPECT_EQ(cells[0].toString(), titles[i]);
        EXPECT_EQ(cells[1].toString(), titles[i] + QStringLiteral("\r\nsecond \"line\""));
    }
}

TEST(HtmlExport, PicturesAreWrittenOnlyWhenTheyDecode)
{
    const QByteArray shot = Jpeg(320, 240);
    // Half a JPEG still begins like a whole one, so a look at its first bytes would accept it; the
    // export has to decode the picture to find out.
    QByteArray damaged = shot.left(shot.size() / 2);
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, shot}, {20, damaged}, {21, shot}},
                         {{0, QStringLiteral("B")}, {19, QByteArray("not a picture")}, {22, shot}}});
    ExportBoxes boxes = AllBoxes(false);
    for (auto box : {SettingsState::ChSS1, SettingsState::ChSS2, SettingsState::ChSS3,
                     SettingsState::ChFront})
        boxes[box] = true;
    const HtmlExportResult result = WriteHtmlExport(Request(catalog, boxes));
    ASSERT_TRUE(result.status) << S(result.status.error);
    // These are fields 19 and 21 of A and 22 of B. The damaged field 20 and the text in B's field
    // 19 are left out without failing the export.
    EXPECT_EQ(result.pictures, 3);
    const QStringList files = QDir(ExportFolder() + "/PIX").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 3);
    for (const QString &file : files)
        EXPECT_EQ(FileBytes(ExportFolder() + "/PIX/" + file), shot);
    const QVariantMap page =
        ReadBack("html", {ExportFolder() + "/tvk1.htm"}).toList()[0].toMap();
    // Every link and image goes to a picture written by this export, with "/".
    QStringList images;
    for (const QVariant &src : page["images"].toList())
        images << src.toString();
    QStringList links;
    for (const QVariant &href : page["links"].toList())
        links << href.toString();
    EXPECT_EQ(images, links);
    ASSERT_EQ(images.size(), 3);
    QStringList expected;
    for (const QString &file : files)
        expected << QStringLiteral("PIX/") + file;
    images.sort();
    EXPECT_EQ(images, expected);
    // Damaged and missing pictures get an empty cell, no broken image.
    const QVariantList rows = page["rows"].toList();
    // The character U+00A0 is what the non-breaking space entity becomes once parsed. The three
    // cells are A's damaged second picture, B's unreadable first and B's missing second.
    EXPECT_EQ(rows[1].toList()[1].toString(), QStringLiteral("\u00a0"));
    EXPECT_EQ(rows[2].toList()[0].toString(), QStringLiteral("\u00a0"));
    EXPECT_EQ(rows[2].toList()[1].toString(), QStringLiteral("\u00a0"));
}

// Every picture is written at the quality asked, not copied from the
// catalogue: a lower quality gives a smaller file of the same picture.
TEST(HtmlExport, PicturesAreWrittenAtTheQualityAsked)
{
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y / 3) & 255));
    QByteArray stored;
    int64_t storedSize = 0;
    // Stored at 90, between the 50 and the 100 asked for below, so the file sizes can be checked
    // in order: 5, 50, stored, 100.
    ASSERT_TRUE(EncodeJpegBuffer(image, stored, storedSize, 90));
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, stored}}});
    ExportBoxes boxes = AllBoxes(false);
    boxes[SettingsState::ChSS1] = true;

    std::vector<QByteArray> written;
    for (const int quality : {5, 50, 100})
    {
        QDir(ExportFolder()).removeRecursively();
        HtmlExportRequest r = Request(catalog, boxes);
        r.jpegQuality = quality;
        const HtmlExportResult result = WriteHtmlExport(r);
        ASSERT_TRUE(result.status) << S(result.status.error);
        const QStringList files = QDir(ExportFolder() + "/PIX").entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << quality;
        const QByteArray bytes = FileBytes(ExportFolder() + "/PIX/" + files[0]);
        EXPECT_NE(bytes, stored) << quality;
        EXPECT_EQ(bytes, Recoded(stored, quality)) << quality;
        QImage decoded;
        ASSERT_TRUE(DecodeJpegBuffer(decoded, bytes)) << quality;
        EXPECT_EQ(decoded.size(), image.size()) << quality;
        written.push_back(bytes);
    }
    // The entries 0, 1 and 2 belong to the qualities 5, 50 and 100. At 100 the file comes out
    // larger than the stored one, so a quality above the stored one is obeyed too.
    EXPECT_LT(written[0].size(), written[1].size());
    EXPECT_LT(written[1].size(), stored.size());
    EXPECT_LT(stored.size(), written[2].size());
}

// Pictures are read and checked well ahead of the page being written: over
// several pages, more films than are held ahead at once, every row still links
// to its own film's picture, and a damaged one leaves its own cell empty.
TEST(HtmlExport, EveryPictureStaysInItsFilmsRowAcrossPages)
{
    // With 30 films a page this makes 95 films on 4 pages, the last holding 5.
    const int count = 2 * kFilmsPerPage + 35;
    std::vector<FilmCells> films;
    std::vector<QByteArray> shots, covers;
    for (int i = 0; i < count; ++i)
    {
        QImage image(16, 16, QImage::Format_RGB888);
        image.fill(QColor(i * 37 % 256, i * 11 % 256, 255 - i));
        QByteArray shot;
        int64_t size = 0;
        ASSERT_TRUE(EncodeJpegBuffer(image, shot, size, 90));
        // Films 4, 13, 22 and so on up to 94 get half a picture, 11 in all; an empty entry in
        // shots stands for the empty cell expected there.
        if (i % 9 == 4)
            shot.chop(shot.size() / 2);
        // Stored at 90, written at the export's 80.
        shots.push_back(i % 9 == 4 ? QByteArray() : Recoded(shot, 80));
        // Every fourth film has a cover, 24 in all, with a width of 24 + i % 5: films 0, 4, 8 and
        // 12 get 24, 28, 27 and 26, so one cover differs from the next though their colour is the
        // same.
        const QByteArray cover = i % 4 == 0 ? Jpeg(24 + i % 5, 18) : QByteArray();
        covers.push_back(cover.isEmpty() ? cover : Recoded(cover, 80));
        FilmCells film = {{0, QStringLiteral("Film %1").arg(i)}, {19, shot}};
        if (!cover.isEmpty())
            film[22] = cover;
        films.push_back(film);
    }
    TestCatalog catalog(films);
    ExportBoxes boxes = AllBoxes(false);
    for (auto box : {SettingsState::ChSS1, SettingsState::ChFront, SettingsState::ChName})
        boxes[box] = true;
    HtmlExportRequest r = Request(catalog, boxes);
    r.jpegQuality = 80;
    const HtmlExportResult result = WriteHtmlExport(r);
    ASSERT_TRUE(result.status) << S(result.status.error);
    ASSERT_EQ(result.pages.size(), 4);

    // The backreference demands that the image shows the same file the link leads to.
    const QRegularExpression cell(QStringLiteral("^<td><A HREF='PIX/(\\d{20}\\.jpg)'><IMG SRC='PIX/\\1'"));
    // The picture a cell links to, or "" for an empty cell.
    const auto linked = [&](const QByteArray &line) {
        if (line == "<td>&nbsp;</td>")
            return QByteArray();
        const auto match = cell.match(QString::fromLatin1(line));
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        return match.hasMatch() ? FileBytes(ExportFolder() + "/PIX/" + match.captured(1))
                                : QByteArray("?");
    };
    int film = 0, written = 0;
    for (const QString &page : result.pages)
    {
        const QList<QByteArray> lines = Lines(FileBytes(page));
        // Each line with just a tr tag starts a film, and the three lines after it are the first
        // screenshot, the cover and the name. The film counter runs on across pages, so the order
        // is checked over the whole export.
        for (qsizetype at = lines.indexOf("<tr>"); at >= 0; at = lines.indexOf("<tr>", at + 1))
        {
            ASSERT_LT(film, count);
            EXPECT_EQ(linked(lines[at + 1]), shots[size_t(film)]) << "film " << film;
            EXPECT_EQ(linked(lines[at + 2]), covers[size_t(film)]) << "film " << film;
            EXPECT_EQ(lines[at + 3], "<td>Film " + QByteArray::number(film) + "</td>");
            // Adds 0, 1 or 2 for the film. In the end 84 intact shots and 24 covers make 108,
            // which has to match both the export's own count and the files in PIX.
            written += !shots[size_t(film)].isEmpty() + !covers[size_t(film)].isEmpty();
            ++film;
        }
    }
    EXPECT_EQ(film, count);
    EXPECT_EQ(result.pictures, written);
    EXPECT_EQ(QDir(ExportFolder() + "/PIX").entryList(QDir::Files).size(), written);

    // The current film alone: its pictures are read where the cursor stands.
    catalog.rs->MoveFirst();
    // Film 8 has an intact shot (8 % 9 is 8, not 4) and a cover (8 % 4 is 0), so both cells have a
    // picture to compare. Names count from 0 in this test, unlike in Films, so record 8 is Film 8.
    catalog.rs->Move(8);
    r.films.recNos = {8};
    r.films.moveToEach = false;
    const HtmlExportResult one = WriteHtmlExport(r);
    ASSERT_TRUE(one.status) << S(one.status.error);
    const QList<QByteArray> lines = Lines(FileBytes(one.pages[0]));
    const qsizetype row = lines.indexOf("<tr>");
    ASSERT_GE(row, 0);
    EXPECT_EQ(linked(lines[row + 1]), shots[8]);
    EXPECT_EQ(linked(lines[row + 2]), covers[8]);
    EXPECT_EQ(lines[row + 3], "<td>Film 8</td>");
    EXPECT_EQ(catalog.rs->Field(0).toString(), QStringLiteral("Film 8"));
}
