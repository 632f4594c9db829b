/*
 * Checks how cAVIFrameExtract opens AVI files, decodes and draws their frames and finds key
 * frames. A test names a file with setFilename, then asks for frames by number, counted from 0, as
 * an image, a picture of a given size, a DIB or a drawing into a target. FrameImage serves as the
 * yardstick for the other three. VideoDecoder is used directly where the number of frames really
 * present matters. Several tests also make sure that no message was put to the user on the way.
 */
#include "media/cAVIFrameExtract.h"
#include "media/FrameDib.h"
#include "media/clsAVIInfo.h"

#include "FrameSourceFiles.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

// Each test gets an extractor of its own with nothing open, which some tests rely on for their
// first calls.
struct Frames : testing::Test
{
    cAVIFrameExtract frames;
};

TEST_F(Frames, FilenameOpensAndEmptyCloses)
{
    EXPECT_TRUE(frames.setFilename(Avi("mpeg4_mp3.avi")).IsOk());
    EXPECT_TRUE(frames.IsOpen());
    EXPECT_EQ(frames.filename(), Avi("mpeg4_mp3.avi"));
    EXPECT_EQ(frames.AVIStreamLength(), 101); // as the header counts them

    // The second file is opened without closing the first. Its frames are 640 wide and those of
    // mpeg4_mp3.avi 320, so a picture still coming from the first file would be noticed.
    EXPECT_TRUE(frames.setFilename(Avi("h264.avi")).IsOk());
    EXPECT_TRUE(frames.IsOpen());
    EXPECT_EQ(frames.FrameImage(0).width(), 640);

    EXPECT_TRUE(frames.setFilename(QString()).IsOk());
    EXPECT_FALSE(frames.IsOpen());
    // Closing keeps the name of the last file, so filename() does not tell whether one is open;
    // IsOpen() does.
    EXPECT_EQ(frames.filename(), Avi("h264.avi"));
    EXPECT_TRUE(frames.FrameImage(0).isNull());
    (void)frames.setFilename(QString()); // closing twice
    EXPECT_FALSE(frames.IsOpen());
    EXPECT_EQ(frames.filename(), Avi("h264.avi"));
    EXPECT_TRUE(TestDialogs().asked.isEmpty());

    cAVIFrameExtract fresh;
    EXPECT_TRUE(fresh.setFilename(QString()).IsOk());
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_TRUE(fresh.filename().isEmpty());
}

// Opening says what went wrong by message number and shows nothing itself.
TEST_F(Frames, AFailedOpenNamesMessage10Or9)
{
    const QString text = TestPath("notes.avi");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just words\r\n");
    // Closing writes the buffered words to disk before the extractor reads the file.
    f.close();
    // A missing file and one that is no AVI get the same message number, with the path as the
    // detail.
    for (const QString &path : {TestPath("missing.avi"), text})
    {
        const Status status = frames.setFilename(path);
        EXPECT_FALSE(status.IsOk());
        EXPECT_EQ(status.message, 10);
        EXPECT_EQ(status.error, path);
        EXPECT_FALSE(frames.IsOpen());
    }
    // Message 9 is kept apart for a file whose codec is unknown.
    const Status codec = frames.setFilename(UnknownCodecFile());
    EXPECT_FALSE(codec.IsOk());
    EXPECT_EQ(codec.message, 9);
    EXPECT_FALSE(frames.IsOpen());
    // An open that failed must leave the object fit to open a good file afterwards.
    EXPECT_TRUE(frames.setFilename(Avi("mjpeg.avi")).IsOk());
    EXPECT_TRUE(frames.IsOpen());
    EXPECT_TRUE(frames.OpenVideo().IsOk()) << "reopening the same file";
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST_F(Frames, DrawFrameAtItsOwnSizeCopiesTheFrame)
{
    EXPECT_TRUE(frames.setFilename(Avi("rawvideo.avi")));
    const QImage frame = frames.FrameImage(4);
    ASSERT_EQ(frame.size(), QSize(160, 120));
    QImage target(200, 150, QImage::Format_RGB888);
    target.fill(Qt::magenta);
    // A width and height of -1 mean the frame's own size. The 160 x 120 frame then covers x 10 to
    // 169 and y 20 to 139, well inside the target, so nothing is clipped.
    frames.DrawFrame(target, 4, 10, 20, -1, -1, false);
    EXPECT_EQ(target.copy(10, 20, 160, 120), frame);
    // The pixels just left of and just above the corner catch a drawing that is off by one.
    EXPECT_EQ(target.pixelColor(9, 20), QColor(Qt::magenta));
    EXPECT_EQ(target.pixelColor(10, 19), QColor(Qt::magenta));
    EXPECT_EQ(target.pixelColor(199, 149), QColor(Qt::magenta));
}

TEST_F(Frames, DrawFrameStretchesWithoutKeepingAspect)
{
    EXPECT_TRUE(frames.setFilename(Avi("rawvideo.avi")));
    QImage target(300, 100, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    frames.DrawFrame(target, 2, 5, 6, 280, 40);
    const QImage expected = frames.FrameImage(2)
                                .scaled(280, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    // Counts pixels whose green differs by more than 40 from Qt's own smooth scaling. An exact
    // comparison would fail, as the two scale with different filters.
    int far = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
        {
            // The drawing covers x 5 to 284 and y 6 to 45. Outside it a single changed pixel ends
            // the test, which also avoids thousands of repeated failures.
            const bool inside = x >= 5 && x < 285 && y >= 6 && y < 46;
            const QColor got = target.pixelColor(x, y);
            if (!inside)
                ASSERT_EQ(got, QColor(Qt::magenta)) << x << "," << y;
            else if (std::abs(got.green() - expected.pixelColor(x - 5, y - 6).green()) > 40)
                ++far;
        }
    // Fewer than 1120 of the 11200 pixels may be far off. A picture fitted into the area with its
    // aspect kept would leave much of it magenta and go beyond that.
    EXPECT_LT(far, 280 * 40 / 10); // edges differ between the two filters
}

TEST_F(Frames, UndecodableFramesDrawNothing)
{
    QImage target(64, 64, QImage::Format_RGB888);
    target.fill(Qt::cyan);
    const QImage before = target;
    frames.DrawFrame(target, 0, 0, 0, 64, 64); // nothing open
    EXPECT_TRUE(frames.setFilename(Avi("mjpeg.avi")));
    // Numbering starts at 0, so the length itself is the first number past the end. One comparison
    // below covers this call, the negative number and the call with nothing open.
    frames.DrawFrame(target, frames.AVIStreamLength(), 0, 0, 64, 64);
    frames.DrawFrame(target, -3, 0, 0, -1, -1);
    EXPECT_EQ(target, before);
    EXPECT_TRUE(frames.FramePicture(9999, 64, 64).isNull());
    EXPECT_TRUE(frames.FrameDIB(9999).isEmpty());
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST_F(Frames, FramePictureHasTheAskedSize)
{
    EXPECT_TRUE(frames.setFilename(Avi("mjpeg.avi")));
    const QImage own = frames.FramePicture(7, -1, -1, -1);
    EXPECT_EQ(own.size(), QSize(320, 240));
    // Converted first because QImage's == takes pictures of different formats as different.
    EXPECT_EQ(own.convertToFormat(QImage::Format_RGB888), frames.FrameImage(7));
    const QImage small = frames.FramePicture(7, 224, 100, -1);
    EXPECT_EQ(small.size(), QSize(224, 100));
    // Left unfilled, since the drawing covers all of it.
    QImage drawn(224, 100, QImage::Format_RGB32);
    frames.DrawFrame(drawn, 7, 0, 0, 224, 100);
    EXPECT_EQ(small, drawn);
}

TEST_F(Frames, FrameDibIsBottomUpBgrWithItsHeader)
{
    EXPECT_TRUE(frames.setFilename(Avi("h264.avi")));
    const QImage image = frames.FrameImage(31);
    const QByteArray dib = frames.FrameDIB(31);
    // DIB rows are padded to a multiple of 4 bytes. Here 640 * 3 = 1920 already is one, so the
    // whole is 40 + 1920 * 360 = 691240 bytes.
    const int stride = (640 * 3 + 3) / 4 * 4;
    ASSERT_EQ(dib.size(), 40 + stride * 360);
    EXPECT_EQ(DibWidth(dib), 640);
    EXPECT_EQ(DibHeight(dib), 360);
    EXPECT_EQ(DibBitCount(dib), 24);
    EXPECT_EQ(DibImageSize(dib), uint32_t(stride * 360));
    EXPECT_EQ(ImageFromDib(dib), image);
    // The first row stored is the bottom row of the picture, blue first.
    const uchar *first = reinterpret_cast<const uchar *>(dib.constData()) + 40;
    // Row 359 is the last of 360. The image stores red, green, blue and the DIB the reverse, hence
    // the crossed indices 0 and 2 below.
    const uchar *bottom = image.constScanLine(359);
    EXPECT_EQ(first[0], bottom[2]);
    EXPECT_EQ(first[1], bottom[1]);
    EXPECT_EQ(first[2], bottom[0]);
}

// ffmpeg's muxer counts one frame more than it writes: the slider's end (the
// header's last frame) shows the last frame there is, not a blank preview.
TEST_F(Frames, FramesTheHeaderCountsButTheFileLacksShowTheLastOne)
{
    clsAVIInfo reader;
    ASSERT_TRUE(reader.ReadFile(Avi("mpeg4_mp3.avi")));
    ASSERT_EQ(reader.numFrames(), 101);
    EXPECT_TRUE(frames.setFilename(Avi("mpeg4_mp3.avi")));
    EXPECT_EQ(frames.AVIStreamLength(), 101);
    const QImage last = frames.FrameImage(99);
    ASSERT_FALSE(last.isNull());
    // The last two real frames must differ, or the checks below could not tell frame 99 from an
    // earlier one.
    EXPECT_NE(frames.FrameImage(98), last);
    // Number 100 is within the header's count of 101, but the frames in the file end at 99. Image,
    // DIB, picture and drawing must all fall back to that one.
    EXPECT_EQ(frames.FrameImage(100), last);
    EXPECT_EQ(ImageFromDib(frames.FrameDIB(100)), last);
    EXPECT_EQ(frames.FramePicture(100, -1, -1).convertToFormat(QImage::Format_RGB888), last);
    QImage target(320, 240, QImage::Format_RGB888);
    target.fill(Qt::magenta);
    frames.DrawFrame(target, 100, 0, 0, -1, -1);
    EXPECT_EQ(target, last);
    // Past the header's count there is still nothing.
    EXPECT_TRUE(frames.FrameImage(101).isNull());
    EXPECT_TRUE(frames.FrameDIB(101).isEmpty());

    // A file cut in half: the frames it lost show the last one it kept.
    QFile in(Avi("mpeg4_mp3.avi"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    const QString cut = TestPath("cut.avi");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole.left(whole.size() / 2));
    out.close();
    EXPECT_TRUE(frames.setFilename(cut));
    ASSERT_TRUE(frames.IsOpen());
    VideoDecoder direct;
    ASSERT_TRUE(direct.Open(cut).IsOk());
    const int64_t kept = direct.FrameCount();
    // The bounds prove that the cut took effect and that kept - 5 is still a valid frame number.
    ASSERT_GT(kept, 30);
    ASSERT_LT(kept, 100);
    // The header is at the front of the file and survives the cut, so the length reported does not
    // shrink.
    EXPECT_EQ(frames.AVIStreamLength(), 101);
    EXPECT_EQ(frames.FrameImage(100), DecodedFrame(direct, kept - 1));
    // A frame that is still there must come out as itself and not as the last one.
    EXPECT_EQ(frames.FrameImage(int32_t(kept) - 5), DecodedFrame(direct, kept - 5));

    // Where header and index agree nothing changes.
    EXPECT_TRUE(frames.setFilename(Avi("mjpeg.avi")));
    EXPECT_EQ(frames.AVIStreamLength(), 50);
    EXPECT_TRUE(frames.FrameImage(50).isNull());
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST_F(Frames, KeyFrameSearch)
{
    // With nothing open the search forward gives 0 and the search backward -1. The 0 is also the
    // number of a real key frame, so a caller has to compare it with the position asked for.
    EXPECT_EQ(frames.AVIStreamNearestNextKeyFrame(5), 0);
    EXPECT_EQ(frames.AVIStreamNearestPrevKeyFrame(5), -1);
    EXPECT_TRUE(
        frames.setFilename(Avi("msmpeg4_2audio.avi"))); // a key frame every 30 frames, 76 in all
    struct Case
    {
        // Key frames are at 0, 30 and 60, and a position on one finds itself both ways. From 31
        // the next is 60 and the previous 30; from 61 there is no next, hence 0. Positions outside
        // the film are accepted: 500 still finds 60 backward, -10 finds 0 forward.
        int32_t position, next, prev;
    } const cases[] = {
        {0, 0, 0},    {1, 30, 0},  {29, 30, 0}, {30, 30, 30}, {31, 60, 30},
        {60, 60, 60}, {61, 0, 60}, {75, 0, 60}, {500, 0, 60}, {-10, 0, -1},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(frames.AVIStreamNearestNextKeyFrame(c.position), c.next) << c.position;
        EXPECT_EQ(frames.AVIStreamNearestPrevKeyFrame(c.position), c.prev) << c.position;
    }
}

} // namespace
