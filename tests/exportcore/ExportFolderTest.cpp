/*
 * Runs the HTML export and the single-file writers on real folders and checks what is left on disk
 * afterwards. Request turns a test catalogue into an export request, Picture and Grain supply JPEG
 * bytes, and Entries and Snapshot list a folder. Several tests export twice into one folder,
 * because the second run has to clear the pages and pictures of the first and spare everything
 * else. Failures come from a file size limit or a full disk, so order matters: the old state is
 * built first, then the room is taken away, then the remains are compared.
 */
#include "ExportFixture.h"
#include "FullDisk.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlExport.h"
#include "platform/Jpeg.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <map>

#include <sys/stat.h>

namespace
{

// Gives a JPEG at quality 95 whose colours change from pixel to pixel, so it compresses badly;
// AWriteThatFailsIsReported relies on getting more than 40000 bytes. The check inside is an EXPECT
// because the fatal ASSERT macros need a function that returns void.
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
    // QDir::System makes QDir list links whose target is gone, and Hidden shows dot files, so a
    // leftover temporary or a dangling link can't go unnoticed. Sorting lets callers compare with
    // a fixed list; capitals come first, so "PIX" stands before "notes.txt".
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
    // This link has a page's name, so the export removes it, while the page it points to has to
    // survive in the outside folder.
    ASSERT_TRUE(QFile::link(outside + "/deep/tvk1.htm", html + "/tvk7.htm"));
    // The first address climbs from html/PIX to the folder above html and down to
    // outside/keep.jpg, a file that exists, so an export that followed it would delete the file
    // there. The second uses a backslash and still counts as a picture in PIX, so holiday2.jpg
    // goes.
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
    // Three new pictures and holiday.jpg. The new pictures get names that differ from the old
    // ones, which is why no old name may be found here.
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
    // A plain file stands where the parent folder would be, so html/sub can't be created under it.
    // The error has to name the path, and no page may be reported.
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
    // The export codes the picture again and may write fewer bytes than are stored. More than
    // 40000 stored bytes leave a margin over the limit of 20000.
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
    // The target doesn't exist, so a test for existence that follows links would call this name
    // free.
    ASSERT_TRUE(QFile::link(html + "/nowhere", html + "/dangling.jpg"));
    const struct
    {
        const char *name;
        // Here taken is whether the name was already in use, and left is what reading that name
        // gives afterwards, through the link where there is one. The dangling link gives nothing
        // to read.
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
        // Starts as the opposite of the expected value, so the check below fails unless the writer
        // sets it.
        bool taken = !c.taken;
        const Status written = WriteNewExportFile(html + '/' + c.name, "new bytes", &taken);
        EXPECT_EQ(bool(written), !c.taken) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(FileBytes(html + '/' + c.name), c.left) << c.name;
    }
    EXPECT_TRUE(QFileInfo(html + "/dangling.jpg").isSymLink());
    EXPECT_EQ(FileBytes(outside), "outside");
    // A missing folder is a different failure from a name in use, so taken must come back false; a
    // caller can then tell when another name would help.
    bool taken = true;
    const Status missing = WriteNewExportFile(html + "/no/such/folder.jpg", "x", &taken);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("folder.jpg"))) << S(missing.error);

    ASSERT_TRUE(WriteBytes(html + "/tvk1.htm", "old page"));
    // The replacement has to carry this mode over: read and write for the owner alone, checked as
    // 0600 below.
    ASSERT_TRUE(QFile::setPermissions(html + "/tvk1.htm", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(outside, html + "/tvk2.htm"));
    for (const char *page : {"tvk1.htm", "tvk2.htm", "tvk3.htm"})
        ASSERT_TRUE(WriteExportFile(html + '/' + page, "new page", false)) << page;
    for (const char *page : {"tvk1.htm", "tvk2.htm", "tvk3.htm"})
    {
        EXPECT_EQ(FileBytes(html + '/' + page), "new page") << page;
        EXPECT_FALSE(QFileInfo(html + '/' + page).isSymLink()) << page;
    }
    // The word struct is needed because the function stat hides the type of that name. The mask
    // 0777 drops the file type bits and leaves the permissions.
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

namespace
{

// A grainy picture whose JPEG size grows with its area, `seed` making it its own.
QByteArray Grain(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    // Start value of a xorshift generator. The state must not be 0, because 0 stays 0 under all
    // three steps; the seeds used here, up to 2026, neither reach 0 nor wrap around. The same seed
    // gives the same picture on each run.
    uint32_t x = 2463534242u + uint32_t(seed) * 7919u;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // A pixel takes the low three bytes of the state, so neighbours have nothing in common
            // and JPEG can't shrink them much. A picture of 320 by 240 has 50 times the pixels of
            // one of 48 by 32, which puts the first above the 20000-byte limit and the second
            // below it.
            image.setPixel(c, r, qRgb(int(x & 255), int((x >> 8) & 255), int((x >> 16) & 255)));
        }
    QByteArray bytes;
    int64_t size = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, size, 90));
    return bytes;
}

// `count` films with four pictures each, films from `bigFrom` on with large
// ones, every annotation `annotation` characters long.
std::vector<FilmCells> PictureFilms(int count, int bigFrom, int annotation, int seed)
{
    std::vector<FilmCells> films;
    for (int i = 0; i < count; ++i)
    {
        const bool big = i >= bigFrom;
        FilmCells film = {{0, QStringLiteral("Film %1").arg(i)},
                          {17, QString(annotation, QLatin1Char('a' + i % 26))}};
        // Adding i * 4 + field keeps the seeds apart: with seed 1, film 0 uses 20 to 23 and film 1
        // uses 24 to 27. The failed export test passes 1, 1000 and 2000, so its three catalogues
        // share no seed either.
        for (int field : {19, 20, 21, 22})
            film[field] =
                big ? Grain(320, 240, seed + i * 4 + field) : Grain(48, 32, seed + i * 4 + field);
        films.push_back(film);
    }
    return films;
}

// Every entry under `folder` with its bytes ("<folder>" for a folder, "-> " and
// the target for a link).
std::map<QString, QByteArray> Snapshot(const QString &folder)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        const QFileInfo info(path);
        // Cuts off the folder and the slash after it, so the folder must be passed without a
        // trailing slash.
        const QString name = path.mid(folder.size() + 1);
        // Links are asked about first, because isDir follows a link and would report a linked
        // folder as a plain one.
        if (info.isSymLink())
            entries[name] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            entries[name] = "<folder>";
        else
            entries[name] = FileBytes(path);
    }
    return entries;
}

// The pictures the pages name, as "PIX/" + name.
QStringList NamedPictures(const QStringList &pages)
{
    QStringList names;
    // A page writes each picture twice, in A HREF and in IMG SRC; matching the latter counts it
    // once. Reading as Latin-1 is enough, as the picture names are ASCII.
    const QRegularExpression ref(QStringLiteral("<IMG SRC='(PIX/[^']+)'"));
    for (const QString &page : pages)
        for (auto it = ref.globalMatch(QString::fromLatin1(FileBytes(page))); it.hasNext();)
            names << it.next().captured(1);
    names.sort();
    return names;
}

// One way for a re-export to fail. The fields bigFrom and annotation shape the new films through
// PictureFilms and so decide whether a picture or the page is the first file that doesn't fit.
struct FailedExportCase
{
    const char *name;
    FullKind kind;
    // The new export: films from this one on have large pictures.
    int bigFrom;
    int annotation;
    // What the failure names.
    const char *failed;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// FailedExportCase; without it a failing case would be printed as raw bytes.
void PrintTo(const FailedExportCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedExport : public testing::TestWithParam<FailedExportCase>
{
};

} // namespace

// A re-export that fails part-way (a picture, or the page after all its
// pictures) leaves the export before it byte for byte, the user's file beside
// it too, and nothing of its own; the next export that succeeds leaves exactly
// its own pages and pictures.
TEST_P(FailedExport, LeavesTheExportBeforeWhole)
{
    const FailedExportCase &c = GetParam();
    // Two catalogues are open at once, hence the two file names. The old films are all small, so
    // every file of the old export stays under the limit.
    TestCatalog before(PictureFilms(6, 6, 10, 1), QStringLiteral("before.mdb"));
    TestCatalog after(PictureFilms(6, c.bigFrom, c.annotation, 1000), QStringLiteral("after.mdb"));
    std::map<QString, QByteArray> old;
    QString html;
    FullDiskCase disk;
    disk.limit = 20000;
    disk.prepare = [&](const QString &folder) {
        html = folder + QStringLiteral("/html");
        const HtmlExportResult first = WriteHtmlExport(Request(before, html));
        ASSERT_TRUE(first.status) << S(first.status.error);
        ASSERT_EQ(first.pictures, 24);
        ASSERT_TRUE(WriteBytes(html + "/notes.txt", "mine"));
        old = Snapshot(html);
        for (const auto &[name, bytes] : old)
            ASSERT_LT(bytes.size(), qsizetype(disk.limit)) << S(name);
    };
    disk.writeAndCheck = [&](const QString &folder, const QString &expectedText) {
        const HtmlExportResult second = WriteHtmlExport(Request(after, html));
        EXPECT_FALSE(second.status);
        EXPECT_TRUE(second.status.error.contains(expectedText)) << S(second.status.error);
        EXPECT_TRUE(second.status.error.contains(QLatin1String(c.failed)))
            << S(second.status.error);
        EXPECT_TRUE(second.pages.isEmpty());
        EXPECT_EQ(second.pictures, 0);
        const std::map<QString, QByteArray> left = Snapshot(html);
        // The 24 pictures, PIX, tvk1.htm and notes.txt make 27. Equal sizes, with every old name
        // found again, mean that nothing was added either.
        ASSERT_EQ(left.size(), 27u);
        ASSERT_EQ(left.size(), old.size());
        for (const auto &[name, bytes] : old)
        {
            const auto found = left.find(name);
            ASSERT_NE(found, left.end()) << S(name);
            EXPECT_EQ(found->second, bytes) << S(name);
        }

        // With room again an export goes through and replaces the old one.
        const FileSizeLimit room(RLIM_INFINITY);
        QFile::remove(folder + QStringLiteral("/filler"));
        TestCatalog fewer(PictureFilms(2, 2, 10, 2000), QStringLiteral("fewer.mdb"));
        const HtmlExportResult third = WriteHtmlExport(Request(fewer, html));
        ASSERT_TRUE(third.status) << S(third.status.error);
        EXPECT_EQ(third.pages, QStringList{html + "/tvk1.htm"});
        EXPECT_EQ(third.pictures, 8);
        EXPECT_EQ(Entries(html), (QStringList{"PIX", "notes.txt", "tvk1.htm"}));
        EXPECT_EQ(FileBytes(html + "/notes.txt"), "mine");
        const QStringList named = NamedPictures(third.pages);
        ASSERT_EQ(named.size(), 8);
        QStringList pix;
        for (const QString &name : Entries(html + "/PIX"))
            pix << QStringLiteral("PIX/") + name;
        // Both lists are sorted, so equality shows two things at once: each picture named by the
        // page exists, and no file in PIX is unnamed.
        EXPECT_EQ(pix, named);
        EXPECT_EQ(Entries(folder), (QStringList{"html"}));
    };
    QString why;
    if (!RunOnFullDisk(c.kind, disk, &why))
        GTEST_SKIP() << S(why);
}

// In the first case all films are large. In the second, films 0 to 2 are small, so up to 12 good
// pictures may already be written when film 3 fails. In the third every picture fits, but six
// annotations of 6000 characters make 36000 bytes, so the page breaks the limit after all 24
// pictures.
INSTANTIATE_TEST_SUITE_P(
    ExportFolder, FailedExport,
    testing::Values(FailedExportCase{"PictureOnAFullDisk", FullKind::Tmpfs, 0, 10, "PIX/"},
                    FailedExportCase{"PictureOverTheSizeLimit", FullKind::SizeLimit, 3, 10, "PIX/"},
                    FailedExportCase{"PageOverTheSizeLimit", FullKind::SizeLimit, 6, 6000,
                                     "tvk1.htm"}),
    [](const testing::TestParamInfo<FailedExportCase> &info) { return info.param.name; });

// An export into a folder that was not there, failing, takes away what it made.
TEST(ExportFolder, AFirstExportThatFailsLeavesNoFolder)
{
    // Neither new nor html exists, so the export has to make both and, on failure, take both away
    // again, but not the test's own folder above them.
    const QString html = TestPath(QStringLiteral("new/html"));
    TestCatalog catalog(PictureFilms(2, 1, 10, 1));
    HtmlExportResult result;
    {
        const FileSizeLimit limit(20000);
        result = WriteHtmlExport(Request(catalog, html));
    }
    EXPECT_FALSE(result.status);
    EXPECT_TRUE(result.status.error.contains(TooLargeText())) << S(result.status.error);
    EXPECT_FALSE(QFileInfo::exists(html));
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("new"))));
    EXPECT_TRUE(QFileInfo(TestHome()).isDir());
}

// A killed export leaves pictures that no page names; the next export removes
// those of its own naming and no other file.
TEST(ExportFolder, PicturesOfAKilledExportGoWithTheNextOne)
{
    const QString html = TestPath(QStringLiteral("html"));
    const QByteArray picture = Picture();
    TestCatalog catalog({{{0, QStringLiteral("A")}, {19, picture}}});
    ASSERT_TRUE(WriteHtmlExport(Request(catalog, html)).status);
    // Twenty digits and .jpg are the form of the export's own names, so these two are removed
    // although no page names them. The later 2027.jpg has four digits and stays as a user's file.
    const QStringList orphans = {"20270104050000123456.jpg", "20270104050000123457.jpg"};
    for (const QString &name : orphans)
        ASSERT_TRUE(WriteBytes(html + "/PIX/" + name, picture));
    ASSERT_TRUE(WriteBytes(html + "/PIX/2027.jpg", "my picture"));

    catalog.rs->MoveFirst();
    const HtmlExportResult second = WriteHtmlExport(Request(catalog, html));
    ASSERT_TRUE(second.status) << S(second.status.error);
    const QStringList pix = Entries(html + "/PIX");
    for (const QString &name : orphans)
        EXPECT_FALSE(pix.contains(name)) << S(name);
    EXPECT_TRUE(pix.contains("2027.jpg"));
    EXPECT_EQ(pix.size(), 2) << S(pix.join(','));
    const QByteArray page = FileBytes(html + "/tvk1.htm");
    for (const QString &name : pix)
    {
        if (name == "2027.jpg")
            continue;
        EXPECT_TRUE(page.contains(name.toLatin1())) << S(name);
    }
}
