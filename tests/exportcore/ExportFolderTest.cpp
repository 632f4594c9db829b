#include "ExportFixture.h"
#include "FullDisk.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlExport.h"
#include "platform/Jpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

namespace
{

QByteArray Picture()
{
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255));
    QByteArray bytes;
    int64_t size = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, size, 95));
    return bytes;
}

HtmlExportRequest Request(TestCatalog &catalog, const QString &folder)
{
    HtmlExportRequest r;
    r.folder = folder;
    r.films = catalog.All();
    r.boxes = AllBoxes(true);
    r.recordCount = catalog.rs->RecordCount();
    return r;
}

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// A new export removes what the last one wrote and nothing else: the user's
// files stay, links are removed themselves or left, never followed.
TEST(ExportFolder, OnlyTheOldExportIsRemoved)
{
    const QString html = TestPath(QStringLiteral("html"));
    const QString outside = TestPath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + "/deep"));
    ASSERT_TRUE(WriteBytes(outside + "/keep.jpg", "outside picture"));
    ASSERT_TRUE(WriteBytes(outside + "/deep/tvk1.htm", "outside page"));
    const QByteArray picture = Picture();
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, picture}, {22, picture}},
                         {{0, QStringLiteral("B")}, {20, picture}}});

    const HtmlExportResult first = WriteHtmlExport(Request(catalog, html));
    ASSERT_TRUE(first.status) << S(first.status.error);
    const QStringList oldPictures = Entries(html + "/PIX");
    ASSERT_EQ(oldPictures.size(), 3);

    // The user's own things, and an old page whose picture link is hostile.
    ASSERT_TRUE(WriteBytes(html + "/notes.txt", "mine"));
    ASSERT_TRUE(WriteBytes(html + "/tvk_notes.htm", "mine too"));
    ASSERT_TRUE(WriteBytes(html + "/PIX/holiday.jpg", "my picture"));
    ASSERT_TRUE(QFile::link(outside, html + "/outside-link"));
    ASSERT_TRUE(QFile::link(outside + "/deep/tvk1.htm", html + "/tvk7.htm"));
    ASSERT_TRUE(WriteBytes(html + "/tvk8.htm",
                          "<img src='PIX/../../outside/keep.jpg'><img src='PIX\\holiday2.jpg'>"));
    ASSERT_TRUE(WriteBytes(html + "/PIX/holiday2.jpg", "named by an old page"));
    ASSERT_TRUE(QFile::link(outside + "/keep.jpg", html + "/PIX/holiday3.jpg"));
    ASSERT_TRUE(WriteBytes(html + "/tvk9.htm", "<img src='PIX/holiday3.jpg'>"));

    catalog.rs->MoveFirst();
    const HtmlExportResult second = WriteHtmlExport(Request(catalog, html));
    ASSERT_TRUE(second.status) << S(second.status.error);

    QStringList expected = {"PIX", "notes.txt", "outside-link", "tvk1.htm", "tvk_notes.htm"};
    EXPECT_EQ(S(Entries(html).join(',')), S(expected.join(',')));
    QStringList pix = Entries(html + "/PIX");
    for (const QString &old : oldPictures)
        EXPECT_FALSE(pix.contains(old)) << S(old);
    EXPECT_TRUE(pix.contains("holiday.jpg"));
    EXPECT_FALSE(pix.contains("holiday2.jpg"));
    EXPECT_FALSE(pix.contains("holiday3.jpg"));
    EXPECT_EQ(pix.size(), 4);
    EXPECT_EQ(FileBytes(html + "/PIX/holiday.jpg"), "my picture");
    EXPECT_TRUE(QFileInfo(html + "/outside-link").isSymLink());
    EXPECT_EQ(FileBytes(outside + "/keep.jpg"), "outside picture");
    EXPECT_EQ(FileBytes(outside + "/deep/tvk1.htm"), "outside page");
    EXPECT_EQ(Entries(outside), (QStringList{"deep", "keep.jpg"}));
}

TEST(ExportFolder, ALinkInPlaceOfThePictureFolderIsNotWrittenThrough)
{
    const QString html = TestPath(QStringLiteral("html"));
    const QString outside = TestPath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(html));
    ASSERT_TRUE(QFile::link(outside, html + "/PIX"));
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, Picture()}}});
    const HtmlExportResult result = WriteHtmlExport(Request(catalog, html));
    ASSERT_TRUE(result.status) << S(result.status.error);
    EXPECT_FALSE(QFileInfo(html + "/PIX").isSymLink());
    EXPECT_EQ(Entries(html + "/PIX").size(), 1);
    EXPECT_TRUE(Entries(outside).isEmpty());
}

TEST(ExportFolder, AFolderThatCannotBeMadeIsAFailure)
{
    const QString file = TestPath(QStringLiteral("html"));
    ASSERT_TRUE(WriteBytes(file, "a file, not a folder"));
    TestCatalog catalog({{{0, QStringLiteral("A")}}});
    const HtmlExportResult result = WriteHtmlExport(Request(catalog, file + "/sub"));
    EXPECT_FALSE(result.status);
    EXPECT_TRUE(result.status.error.contains(QStringLiteral("html/sub"))) << S(result.status.error);
    EXPECT_TRUE(result.pages.isEmpty());
}

// A disk that fills up while the pictures are written stops the export with
// the system's reason; nothing half-written is left under a picture's name.
TEST(ExportFolder, AWriteThatFailsIsReported)
{
    const QString html = TestPath(QStringLiteral("html"));
    const QByteArray picture = Picture();
    ASSERT_GT(picture.size(), 40000);
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, picture}}});
    const HtmlExportRequest request = Request(catalog, html);

    HtmlExportResult result;
    Status text;
    {
        const FileSizeLimit limit(20000);
        result = WriteHtmlExport(request);
        text = WriteExportFile(TestPath("big.txt"), QByteArray(30000, 'x'), true);
    }

    EXPECT_FALSE(result.status);
    EXPECT_TRUE(result.status.error.contains(QStringLiteral("PIX/"))) << S(result.status.error);
    EXPECT_TRUE(result.pages.isEmpty());
    EXPECT_TRUE(Entries(html + "/PIX").isEmpty());
    EXPECT_FALSE(text);
    EXPECT_FALSE(QFileInfo::exists(TestPath("big.txt")));
}

TEST(ExportFolder, ATextFileReplacesTheOldOneWhole)
{
    const QString path = TestPath(QStringLiteral("films.txt"));
    ASSERT_TRUE(WriteBytes(path, "old"));
    ASSERT_TRUE(WriteExportFile(path, "new text\r\n", true));
    EXPECT_EQ(FileBytes(path), "new text\r\n");
    const Status missing = WriteExportFile(TestPath("no/such/folder/f.txt"), "x", true);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("f.txt")));
}

// The export's many files are written without a flush each: a picture only
// under a name nothing has yet, a page in place of what is there (a link is
// replaced itself, its target stays), a failure leaving nothing behind.
TEST(ExportFolder, UnflushedFilesAreWrittenWholeOrNotAtAll)
{
    const QString html = TestPath(QStringLiteral("html"));
    const QString outside = TestPath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(QDir().mkpath(html));
    ASSERT_TRUE(WriteBytes(outside, "outside"));
    ASSERT_TRUE(WriteBytes(html + "/old.jpg", "old picture"));
    ASSERT_TRUE(QFile::link(outside, html + "/link.jpg"));
    ASSERT_TRUE(QFile::link(html + "/nowhere", html + "/dangling.jpg"));
    const struct
    {
        const char *name;
        bool taken;
        QByteArray left;
    } pictures[] = {
        {"new.jpg", false, "new bytes"},
        {"old.jpg", true, "old picture"},
        {"link.jpg", true, "outside"},
        {"dangling.jpg", true, ""},
    };
    for (const auto &c : pictures)
    {
        bool taken = !c.taken;
        const Status written = WriteNewExportFile(html + '/' + c.name, "new bytes", &taken);
        EXPECT_EQ(bool(written), !c.taken) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(FileBytes(html + '/' + c.name), c.left) << c.name;
    }
    EXPECT_TRUE(QFileInfo(html + "/dangling.jpg").isSymLink());
    EXPECT_EQ(FileBytes(outside), "outside");
    bool taken = true;
    const Status missing = WriteNewExportFile(html + "/no/such/folder.jpg", "x", &taken);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("folder.jpg"))) << S(missing.error);

    ASSERT_TRUE(WriteBytes(html + "/tvk1.htm", "old page"));
    ASSERT_TRUE(QFile::setPermissions(html + "/tvk1.htm", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(outside, html + "/tvk2.htm"));
    for (const char *page : {"tvk1.htm", "tvk2.htm", "tvk3.htm"})
        ASSERT_TRUE(WriteExportFile(html + '/' + page, "new page", false)) << page;
    for (const char *page : {"tvk1.htm", "tvk2.htm", "tvk3.htm"})
    {
        EXPECT_EQ(FileBytes(html + '/' + page), "new page") << page;
        EXPECT_FALSE(QFileInfo(html + '/' + page).isSymLink()) << page;
    }
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(html + "/tvk1.htm").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FileBytes(outside), "outside");

    // A write cut short by the file size limit: reported, nothing left, no temporary.
    const QByteArray big(40000, 'x');
    Status picture;
    Status page;
    {
        const FileSizeLimit limit(20000);
        picture = WriteNewExportFile(html + "/big.jpg", big);
        page = WriteExportFile(html + "/tvk1.htm", big, false);
    }
    EXPECT_FALSE(picture);
    EXPECT_TRUE(picture.error.contains(QStringLiteral("big.jpg"))) << S(picture.error);
    EXPECT_FALSE(page);
    EXPECT_EQ(FileBytes(html + "/tvk1.htm"), "new page");
    EXPECT_EQ(Entries(html), (QStringList{"dangling.jpg", "link.jpg", "new.jpg", "old.jpg",
                                          "tvk1.htm", "tvk2.htm", "tvk3.htm"}));
}
