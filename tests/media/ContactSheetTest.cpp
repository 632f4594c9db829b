/*
 * Checks contact sheets from the choice of frames to the saved picture. The ContactSheetFrames
 * tests feed plain numbers to the functions that pick frames, write times and lay out tiles, so
 * they need no films. The ContactSheetTest fixture first has ffmpeg make small films with numbered
 * frames, then zeroes picture data in copies of one of them. Tests send those films through
 * MakeContactSheet, mostly by way of Sheet(), and compare the tiles with frames that ffmpeg
 * decodes itself. The last test drives VideoDecoder directly over the damaged film.
 */
#include "media/ContactSheet.h"
#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"
#include "platform/AtomicFile.h"
#include "platform/VideoDecoder.h"

#include "TestSupport.h"
#include "VideoOracle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

// Films whose frames carry their number, kept in the build folder between
// runs, as the other fixtures are.
QString Film(const QString &name)
{
    return QDir(QStringLiteral(TVK_TEST_BUILD_DIR "/sheet-films")).filePath(name);
}

// Runs ffmpeg to its end and reports success only for exit code 0 within two minutes. A missing
// program makes waitForFinished return false, so it counts as a failure too.
bool Ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// Makes `name` with ffmpeg from `args` (the output last) unless it is there;
// tests running side by side each write their own copy and rename it.
bool Made(const QString &name, const QStringList &args)
{
    // An existing film is taken as it is, whatever `args` says. After a change to the arguments of
    // a film, its old file must be deleted or its name changed, or the tests go on using the old
    // one.
    if (QFile::exists(Film(name)))
        return true;
    // An empty name yields the folder itself, which has to exist before ffmpeg writes into it.
    QDir().mkpath(Film(QString()));
    // The process number goes in front of the name, not after it, so the ending stays and ffmpeg
    // still picks the container from it.
    const QString part =
        Film(QStringLiteral("part%1-").arg(QCoreApplication::applicationPid()) + name);
    if (!Ffmpeg(args + QStringList{part}))
        return false;
    // QFile::rename does not overwrite, so it fails when another process has put the film there
    // meanwhile. That film serves as well, which is why the result depends on the file being there
    // and not on the rename.
    if (!QFile::rename(part, Film(name)))
        QFile::remove(part); // another run was first
    return QFile::exists(Film(name));
}

// 160 x 120 at 25 frames a second, the frame number drawn large.
QStringList Numbered(double seconds, const QString &sar = QStringLiteral("1"))
{
    // The length sets the frame count the tests rely on: 2 seconds give 50 frames, 3 give 75 and
    // 0.2 give 5. The number is drawn into the picture, so neighbouring frames differ enough to be
    // told apart.
    return {"-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1,setsar=%2,"
                           "drawtext=text='%{n}':fontsize=40:fontcolor=white:box=1:"
                           "boxcolor=black:x=10:y=10")
                .arg(seconds)
                .arg(sar)};
}

// One film to make: the file name, whose ending chooses the container, and the encoder options
// that follow the input on the ffmpeg command line.
struct Container
{
    const char *file;
    QStringList codec;
};

const std::vector<Container> &Containers()
{
    // `-g 12` keeps key frames at most 12 frames apart, so a film of 50 frames has several, and
    // most frames can be reached only by decoding onward from an earlier key frame.
    static const std::vector<Container> list = {
        {"mpeg4.avi", {"-c:v", "mpeg4", "-q:v", "3", "-g", "12"}},
        {"h264.mkv", {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "12"}},
        {"h264.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "12"}},
        {"mpeg4.mov", {"-c:v", "mpeg4", "-q:v", "3", "-g", "12"}},
        {"vp9.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-b:v", "800k", "-g", "12"}},
        {"mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "3", "-g", "12", "-f", "mpeg"}},
        {"h264.ts", {"-c:v", "libx264", "-preset", "veryfast", "-bf", "0", "-g", "12"}},
        {"theora.ogv", {"-c:v", "libtheora", "-q:v", "8", "-g", "12"}},
        {"wmv2.wmv", {"-c:v", "wmv2", "-q:v", "3", "-g", "12"}},
        {"flv1.flv", {"-c:v", "flv", "-q:v", "3", "-g", "12"}},
    };
    return list;
}

// The undamaged Motion JPEG film and its damaged copy, whose frames
// kFirstBad to kLastBad hold no picture data.
constexpr int kFirstBad = 20;
// Inclusive, like kFirstBad: 25 frames are lost, 20 to 44, and frame 45 is the first good one
// after them.
constexpr int kLastBad = 44;

// Zeroes the data of video chunks [from, to] of an AVI by its idx1 index;
// all of them when `to` is -1.
bool DamageAvi(const QString &from, const QString &to, int first, int last)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    // A little-endian 32-bit value of the file, 0 past its end.
    const auto le32 = [&bytes](qsizetype at) {
        // Goes from the highest byte down, shifting each time: the bytes 10 01 00 00 (hex) become
        // 0x110, or 272.
        quint32 value = 0;
        for (int k = 3; k >= 0; --k)
            value = (value << 8) | (at + k < bytes.size() ? uchar(bytes[at + k]) : 0u);
        return value;
    };
    // Offsets in the index count from the "movi" mark, so its position is the base for finding
    // chunks. The index follows the film data, so the last "idx1" is taken; the same four bytes
    // could turn up earlier inside picture data.
    const qsizetype movi = bytes.indexOf("movi");
    const qsizetype idx1 = bytes.lastIndexOf("idx1");
    if (movi < 0 || idx1 < 0)
        return false;
    const quint32 size = le32(idx1 + 4);
    int video = 0;
    // Index entries are 16 bytes: chunk id, flags, offset and length, four bytes each. The first
    // one starts after the "idx1" mark and its 4-byte size. An entry cut off by the end of the
    // index is not read.
    for (qsizetype e = idx1 + 8; e + 16 <= idx1 + 8 + qsizetype(size); e += 16)
    {
        if (bytes.mid(e, 4) != "00dc")
            continue;
        const qsizetype at = movi + le32(e + 8);
        const quint32 length = le32(e + 12);
        // The index entry must lead to a chunk with the same id that lies wholly inside the file.
        // Otherwise the offsets have another base, and zeroing there would destroy something other
        // than the picture.
        if (bytes.mid(at, 4) != "00dc" || at + 8 + length > bytes.size())
            return false;
        // Only the data after the 8-byte chunk header is cleared. The id, the length and the index
        // stay valid, so the film still opens and counts all its frames, while the chosen ones
        // have nothing to decode.
        if (video >= first && (last < 0 || video <= last))
            memset(bytes.data() + at + 8, 0, length);
        // Counts video chunks alone, so `first` and `last` are frame numbers even if the index
        // lists other chunks between them.
        ++video;
    }
    return WriteFileAtomically(to, bytes).IsOk(); // other runs may read it meanwhile
}

class ContactSheetTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the fixture. A failed ASSERT leaves the function, so the
    // films after it are not made.
    static void SetUpTestSuite()
    {
        for (const Container &c : Containers())
            ASSERT_TRUE(Made(c.file, Numbered(2) + c.codec)) << c.file;
        // Audio, a Cyrillic name, and pixels twice as wide as high.
        ASSERT_TRUE(
            Made(QStringLiteral("фильм.mkv"),
                 Numbered(2, QStringLiteral("2")) +
                     QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v",
                                 "libx264", "-preset", "veryfast", "-c:a", "aac", "-ac", "2"}));
        ASSERT_TRUE(Made("short.avi", Numbered(0.2) + QStringList{"-c:v", "mpeg4"}));
        ASSERT_TRUE(Made("mjpeg.avi", Numbered(3) + QStringList{"-c:v", "mjpeg", "-q:v", "3"}));
        // Both damaged copies are cut from mjpeg.avi, so it has to be made first. Motion JPEG
        // frames each stand alone, so losing some does not spoil the frames after them.
        ASSERT_TRUE(DamageAvi(Film("mjpeg.avi"), Film("damaged.avi"), kFirstBad, kLastBad));
        ASSERT_TRUE(DamageAvi(Film("mjpeg.avi"), Film("blank.avi"), 0, -1));
    }
};

SheetCaptions Captions()
{
    // Single letters make the header lines easy to compare in full. The sheet itself adds the
    // colon after a caption, and `%1` in the damage caption takes the number of lost tiles.
    SheetCaptions c;
    c.fileName = QStringLiteral("F");
    c.size = QStringLiteral("S");
    c.time = QStringLiteral("T");
    c.resolution = QStringLiteral("R");
    c.fps = QStringLiteral("P");
    c.video = QStringLiteral("V");
    c.audio = QStringLiteral("A");
    c.damaged = QStringLiteral("Lost: %1");
    return c;
}

// Four 160-pixel columns: the tiles are the frames at their own size.
constexpr int kNativeWidth = 4 * 160 + 5 * 2;

// Makes a sheet that is expected to succeed. A failure is recorded but does not stop the test,
// since a function that returns a value cannot use ASSERT; callers therefore check for a null
// image before going on.
ContactSheet Sheet(const QString &file, int columns, int rows, int width)
{
    SheetRequest r;
    r.file = file;
    r.columns = columns;
    r.rows = rows;
    r.width = width;
    ContactSheet sheet;
    const Status made = MakeContactSheet(r, Captions(), sheet);
    EXPECT_TRUE(made.IsOk()) << made.error.toStdString();
    return sheet;
}

// Every tile is ffmpeg's frame of its number, and nearer to it than to the
// frame beside it: the tile shows that exact frame, not one near it.
void ExpectTilesAreFrames(const QString &file, const ContactSheet &sheet, int64_t count)
{
    // The set drops duplicates and sorts, for neighbours may be wanted themselves: tiles 0 and 1
    // need 0, 1 and 2, not four frames. The sorted order is also what the binary search below
    // depends on.
    std::set<int64_t> wanted;
    // The last frame has no successor, so its predecessor is used: of 50 frames, 49 is compared
    // with 48. `count` must be at least 2 for a neighbour to exist.
    const auto beside = [count](int64_t n) { return n + 1 < count ? n + 1 : n - 1; };
    for (const int64_t n : sheet.frames)
        wanted.insert({n, beside(n)});
    const std::vector<int64_t> numbers(wanted.begin(), wanted.end());
    const std::vector<QImage> oracle = VideoOracle::FfmpegFrames(file, numbers, 160, 120);
    ASSERT_EQ(oracle.size(), numbers.size());
    const auto of = [&](int64_t n) {
        return oracle[size_t(std::lower_bound(numbers.begin(), numbers.end(), n) -
                             numbers.begin())];
    };
    for (size_t i = 0; i < sheet.frames.size(); ++i)
    {
        const int64_t n = sheet.frames[i];
        const QImage &tile = sheet.tiles[i];
        ASSERT_FALSE(tile.isNull()) << "tile " << i;
        // The oracle frames are 160 x 120, so the tiles must have that size too; callers get it by
        // asking for kNativeWidth with four columns.
        const double right = VideoOracle::Psnr(tile, of(n));
        EXPECT_GE(right, 40.0) << "tile " << i << " frame " << n;
        EXPECT_GT(right, VideoOracle::Psnr(tile, of(beside(n))) + 3.0)
            << "tile " << i << " frame " << n;
    }
}

} // namespace

TEST(ContactSheetFrames, EvenTimesAndShortFilms)
{
    // Each frame is the middle of an equal share of the film, (2i + 1) * count / (2 * tiles)
    // rounded down. For 50 frames and 3 tiles that is 50 / 6 = 8, 150 / 6 = 25 and 250 / 6 = 41. A
    // film with fewer frames than tiles gives each frame once.
    const struct
    {
        int64_t count;
        int tiles;
        std::vector<int64_t> frames;
    } cases[] = {
        {200, 4, {25, 75, 125, 175}},
        {16, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {5, 16, {0, 1, 2, 3, 4}},
        {1, 9, {0}},
        {0, 9, {}},
        {100, 0, {}},
        {50, 3, {8, 25, 41}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SheetFrames(c.count, c.tiles), c.frames) << c.count << " / " << c.tiles;

    // A 90-minute film: no frame drifts by rounding, and the last is short of the end.
    const int64_t count = 90 * 60 * 25;
    const std::vector<int64_t> frames = SheetFrames(count, 16);
    ASSERT_EQ(frames.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(frames[size_t(i)], (2 * i + 1) * count / 32) << i;
}

TEST(ContactSheetFrames, TimesAreHoursMinutesSeconds)
{
    // Part seconds are dropped, not rounded: frame 134999 at 25 a second is 5399.96 s and reads
    // 01:29:59. Frame 91525 is 3661 s, so 01:01:01. A rate of 0 gives zero time instead of a
    // division, and hours may pass two digits.
    const struct
    {
        int64_t frame;
        double fps;
        const char *text;
    } cases[] = {
        {0, 25, "00:00:00"},      {24, 25, "00:00:00"},
        {25, 25, "00:00:01"},     {91525, 25, "01:01:01"},
        {134999, 25, "01:29:59"}, {30000, 29.97, "00:16:41"},
        {500, 0, "00:00:00"},     {25 * 3600 * 100, 25, "100:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SheetTimeText(c.frame, c.fps).toStdString(), c.text) << c.frame;
}

TEST(ContactSheetFrames, LayoutKeepsTheAspectAndTheTilesApart)
{
    // Width 1600 with four tiles of 395 leaves 20 pixels for the five gaps, and 650 with tiles of
    // 160 leaves 10. Height is the tile width over the aspect: 264 / 2.35 gives 112. Five tiles in
    // four columns need a second row.
    const struct
    {
        int width, columns, tiles;
        double aspect;
        int tileWidth, tileHeight, rows;
    } cases[] = {
        {1600, 4, 16, 4.0 / 3, 395, 296, 4}, {1600, 4, 16, 16.0 / 9, 395, 222, 4},
        {650, 4, 5, 4.0 / 3, 160, 120, 2},   {800, 3, 6, 2.35, 264, 112, 2},
        {100, 1, 1, 0, 96, 72, 1}, // no aspect known: 4:3
    };
    for (const auto &c : cases)
    {
        const SheetGeometry g = SheetLayout(c.width, c.columns, c.tiles, c.aspect, 3, 20);
        EXPECT_EQ(g.tileWidth, c.tileWidth) << c.width;
        EXPECT_EQ(g.tileHeight, c.tileHeight) << c.width;
        EXPECT_EQ(g.rows, c.rows) << c.width;
        const QRect sheet(0, 0, g.width, g.height);
        EXPECT_EQ(g.width, c.width);
        for (int i = 0; i < c.tiles; ++i)
        {
            EXPECT_TRUE(sheet.contains(g.Tile(i))) << i;
            EXPECT_GE(g.Tile(i).top(), 3 * 20) << "below the header: " << i;
            // Comparing with the earlier tiles is enough to cover each pair once.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(g.Tile(i).intersects(g.Tile(j))) << i << " " << j;
        }
    }
}

TEST_F(ContactSheetTest, EveryContainerGivesTheExactFramesAtEvenTimes)
{
    for (const Container &c : Containers())
    {
        SCOPED_TRACE(c.file);
        const ContactSheet sheet = Sheet(Film(c.file), 4, 3, kNativeWidth);
        ASSERT_FALSE(sheet.image.isNull());
        // Two seconds are 50 frames, and 12 tiles ask for 2, 6, 10, 14 and so on up to 47. None is
        // a multiple of 12, so a decoder that stops at the nearest key frame would show the wrong
        // picture.
        EXPECT_EQ(sheet.frames, SheetFrames(50, 12));
        EXPECT_EQ(sheet.damaged, 0);
        EXPECT_EQ(sheet.geometry.tileWidth, 160);
        EXPECT_EQ(sheet.geometry.tileHeight, 120);
        EXPECT_EQ(sheet.image.width(), kNativeWidth);
        EXPECT_EQ(sheet.image.height(), sheet.geometry.height);
        ExpectTilesAreFrames(Film(c.file), sheet, 50);
        // The drawn tile is the frame, bar the time in its lower right corner.
        const QRect tile = sheet.geometry.Tile(5);
        // Only the upper 60 of the tile's 120 rows are compared, which leaves out the time drawn
        // at the bottom.
        const QImage drawn = sheet.image.copy(tile.x(), tile.y(), 160, 60);
        EXPECT_GE(VideoOracle::Psnr(drawn, sheet.tiles[5].copy(0, 0, 160, 60)), 40.0);
    }
}

TEST_F(ContactSheetTest, TilesKeepTheDisplayAspectAndTheHeaderTheCatalogueTexts)
{
    const QString file = Film(QStringLiteral("фильм.mkv"));
    const ContactSheet sheet = Sheet(file, 3, 2, 1000);
    ASSERT_FALSE(sheet.image.isNull());
    // Pixels twice as wide: 160 x 120 is shown as 320 x 120.
    EXPECT_EQ(sheet.geometry.tileHeight, qRound(sheet.geometry.tileWidth * 120 / 320.0));

    // The expected header is built from the same texts the catalogue uses, read afresh from the
    // film, so the two cannot drift apart unnoticed.
    clsAVIInfo reader;
    ASSERT_TRUE(reader.ReadFile(file));
    const TechnicalTexts t = MakeTechnicalTexts(reader);
    ASSERT_FALSE(t.m_sAudioFormat.isEmpty());
    const QStringList expected = {
        QStringLiteral("F: фильм.mkv"),
        QStringLiteral("S: %1    T: %2    R: %3    P: %4")
            .arg(t.m_sFileLen, t.m_sTime, t.m_sResolution, t.m_sFPS),
        QStringLiteral("V: ") + t.g_sVideo,
        QStringLiteral("A: ") + t.m_sAudioFormat,
    };
    EXPECT_EQ(sheet.header, expected);
    EXPECT_EQ(t.m_sResolution, QStringLiteral("160 x 120"));
}

TEST_F(ContactSheetTest, AFilmShorterThanTheGridShowsEveryFrame)
{
    const ContactSheet sheet = Sheet(Film("short.avi"), 4, 4, kNativeWidth);
    ASSERT_FALSE(sheet.image.isNull());
    EXPECT_EQ(sheet.frames, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    // Five frames in four columns fill two rows; the grid asked for four, and the empty ones are
    // left out.
    EXPECT_EQ(sheet.geometry.rows, 2);
    EXPECT_EQ(sheet.damaged, 0);
    ExpectTilesAreFrames(Film("short.avi"), sheet, 5);
}

TEST_F(ContactSheetTest, DamagedFramesLeaveGreyTilesAndAreCounted)
{
    const ContactSheet sheet = Sheet(Film("damaged.avi"), 4, 4, kNativeWidth);
    ASSERT_FALSE(sheet.image.isNull());
    const std::vector<int64_t> frames = SheetFrames(75, 16);
    ASSERT_EQ(sheet.frames, frames);
    std::vector<int64_t> good;
    int bad = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // Of the 16 frames picked from 75, six fall in the gap: 21, 25, 30, 35, 39 and 44. The
        // last of them sits right on the inclusive upper bound.
        const bool lost = frames[i] >= kFirstBad && frames[i] <= kLastBad;
        EXPECT_EQ(sheet.tiles[i].isNull(), lost) << "frame " << frames[i];
        const QRect tile = sheet.geometry.Tile(int(i));
        if (lost)
        {
            ++bad;
            // Five pixels in from the corner is inside the tile and away from the time at its
            // lower right.
            EXPECT_EQ(sheet.image.pixelColor(tile.topLeft() + QPoint(5, 5)), QColor(128, 128, 128));
        }
        else
            good.push_back(frames[i]);
    }
    // Without a lost tile the checks on grey and on the count would prove nothing.
    ASSERT_GT(bad, 0);
    EXPECT_EQ(sheet.damaged, bad);
    EXPECT_EQ(sheet.header.last(), QStringLiteral("Lost: %1").arg(bad));

    // The tiles around the gap are the frames of their numbers, not later ones.
    const std::vector<QImage> oracle = VideoOracle::FfmpegFrames(Film("mjpeg.avi"), good, 160, 120);
    ASSERT_EQ(oracle.size(), good.size());
    // Counts only tiles that have a picture, because the oracle holds the good frames alone, in
    // the same order.
    size_t k = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (!sheet.tiles[i].isNull())
        {
            EXPECT_GE(VideoOracle::Psnr(sheet.tiles[i], oracle[k++]), 40.0) << frames[i];
        }
    }
}

TEST_F(ContactSheetTest, NoSheetWithoutAnyFrameOrWithAWrongRequest)
{
    QFile text(TestPath("text.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a film at all");
    text.close();
    // The wrong grids and widths are tried on a good film, so only the request itself can be the
    // reason for refusing it. The first three have a valid request and fail because of the file.
    const struct
    {
        QString file;
        int columns, rows, width;
    } cases[] = {
        {Film("blank.avi"), 4, 4, 800},    // every frame damaged
        {TestPath("text.avi"), 4, 4, 800}, // not a film
        {Film("missing.avi"), 4, 4, 800},  // no file
        {Film("mpeg4.avi"), 0, 4, 800},    {Film("mpeg4.avi"), 4, 0, 800},
        {Film("mpeg4.avi"), 21, 20, 800},  {Film("mpeg4.avi"), 4, 4, 10},
        {Film("mpeg4.avi"), 4, 4, 20000},
    };
    for (const auto &c : cases)
    {
        SheetRequest r;
        r.file = c.file;
        r.columns = c.columns;
        r.rows = c.rows;
        r.width = c.width;
        ContactSheet sheet;
        EXPECT_FALSE(MakeContactSheet(r, Captions(), sheet).IsOk()) << c.file.toStdString();
        EXPECT_TRUE(sheet.image.isNull());
    }
}

TEST_F(ContactSheetTest, SavedAsPngOrJpegByTheName)
{
    const ContactSheet sheet = Sheet(Film("mpeg4.avi"), 2, 2, 400);
    ASSERT_FALSE(sheet.image.isNull());
    // The upper-case ending checks that the format is chosen without regard to case.
    for (const char *name : {"a.png", "b.JPG", "c.jpeg"})
    {
        const QString path = TestPath(QString::fromLatin1(name));
        ASSERT_TRUE(SaveSheetFile(sheet.image, path, 90).IsOk()) << name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(4);
        // The first bytes tell the real format whatever the name says: PNG files start with 89 50
        // 4E 47 and JPEG files with FF D8.
        EXPECT_EQ(head.startsWith("\x89PNG"), IsPngName(path)) << name;
        EXPECT_EQ(head.startsWith("\xff\xd8"), !IsPngName(path)) << name;
        const QImage back(path);
        EXPECT_EQ(back.size(), sheet.image.size()) << name;
    }
    // A missing folder is reported as a failure to save.
    EXPECT_FALSE(SaveSheetFile(sheet.image, TestPath("no/such/folder/x.png"), 90).IsOk());
}

// The frame source itself: a damaged stretch of an indexed film gives no
// frame, and the frames after it keep their numbers, asked for alone or in
// a walk through the gap.
TEST_F(ContactSheetTest, FramesAfterADamagedStretchKeepTheirNumbers)
{
    // Frames 19, 45 and 46: the last good one before the gap and the first two after it. The
    // oracle takes them from the undamaged film, where the numbers are the same.
    const std::vector<int64_t> around = {kFirstBad - 1, kLastBad + 1, kLastBad + 2};
    const std::vector<QImage> oracle =
        VideoOracle::FfmpegFrames(Film("mjpeg.avi"), around, 160, 120);
    ASSERT_EQ(oracle.size(), around.size());
    for (const bool walk : {false, true})
    {
        SCOPED_TRACE(walk ? "walk" : "alone");
        // A new decoder for each way, so that asking for frame 45 alone starts with no position
        // left over from another read.
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(Film("damaged.avi")).IsOk());
        QImage frame;
        // The walk asks for 19 to 46 in turn and meets 25 failures on the way; the other way
        // begins straight at 45. A decoder that skipped lost frames without counting them would
        // return a later picture for 45.
        for (int64_t n = walk ? kFirstBad - 1 : kLastBad + 1; n <= kLastBad + 2; ++n)
        {
            const Status got = decoder.Frame(n, frame);
            const auto at = std::find(around.begin(), around.end(), n);
            if (n >= kFirstBad && n <= kLastBad)
            {
                EXPECT_FALSE(got.IsOk()) << n;
                EXPECT_EQ(got.message, VideoDecoder::kCannotDecode) << n;
                continue;
            }
            ASSERT_TRUE(got.IsOk()) << n << " " << got.error.toStdString();
            ASSERT_NE(at, around.end());
            EXPECT_GE(VideoOracle::Psnr(frame, oracle[size_t(at - around.begin())]), 40.0) << n;
        }
    }
}
