#include "platform/VideoDecoder.h"
#include "VideoOracle.h"

#include "StatusValues.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>

using namespace VideoOracle;

namespace
{

// intraOnly also sets how strictly pictures are compared: true asks for pixels identical to
// ffmpeg's, false only for close ones. The id is separate from the file name because test names
// may not hold dots or Cyrillic letters.
struct Fixture
{
    const char *name;
    bool intraOnly;
    const char *id; // the test's name
};

const Fixture kFixtures[] = {
    {"mpeg4_mp3.avi", false, "Mpeg4"},   {"mjpeg.avi", true, "Mjpeg"},
    {"rawvideo.avi", true, "Raw"},       {"msmpeg4_2audio.avi", false, "MsMpeg4"},
    {"h264.avi", false, "H264"},         {"gst_mjpeg.avi", true, "GstMjpeg"},
    {"фильм.avi", true, "CyrillicName"}, {"mpeg4_bframes.avi", false, "Mpeg4BFrames"},
    {"mpeg4_packed.avi", false, "Mpeg4Packed"}, {"h264_opengop.avi", false, "H264OpenGop"},
};

// The other containers, by ffmpeg's muxers and two by GStreamer's.
const Fixture kContainers[] = {
    {"h264_aac.mkv", false, "Matroska"},   {"vp9_opus.webm", false, "WebM"},
    {"gst_vp8.mkv", false, "GstMatroska"}, {"h264_aac.mp4", false, "Mp4"},
    {"mpeg4_pcm.mov", false, "Mov"},       {"gst_mjpeg.mov", true, "GstMov"},
    {"mpeg2_ac3.vob", false, "Vob"},       {"mpeg1_mp2.mpg", false, "Mpg"},
    {"h264_mp2.ts", false, "Ts"},          {"mpeg2_ac3.m2ts", false, "M2ts"},
    {"theora_vorbis.ogv", false, "Ogg"},   {"wmv2_wmav2.wmv", false, "Asf"},
    {"flv1_mp3.flv", false, "Flv"},
};

class EachFixture : public testing::TestWithParam<Fixture>
{
protected:
    // The two tables live in different folders, and the ending tells which one to use.
    QString Path() const
    {
        const QString name = QString::fromUtf8(GetParam().name);
        if (name.endsWith(QLatin1String(".avi")))
            return AviPath(name);
        return QDir(QString::fromUtf8(TVK_CONTAINER_DIR)).filePath(name);
    }
};

std::string FixtureName(const testing::TestParamInfo<Fixture> &info)
{
    return info.param.id;
}

// Test listings show the file rather than the bytes of the case.
void PrintTo(const Fixture &fixture, std::ostream *os)
{
    *os << fixture.name;
}

// Frames worth comparing: the ends, both sides of the second key frame, the middle.
std::vector<int64_t> SampleFrames(const VideoDecoder &d)
{
    const int64_t last = d.FrameCount() - 1;
    const int64_t second = d.NextKeyFrame(1);
    const int64_t key = second > 0 ? second : last / 2;
    std::vector<int64_t> frames = {0, 1, key - 1, key, key + 1, last / 2 + 3, last};
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// The key frames as stepping finds them, first to last; stepping back from
// each one's predecessor must meet the one before it.
std::vector<int64_t> KeysByStepping(const VideoDecoder &d)
{
    std::vector<int64_t> keys;
    for (int64_t k = d.NextKeyFrame(0); k >= 0; k = d.NextKeyFrame(k + 1))
    {
        if (!keys.empty() && k <= keys.back())
        {
            ADD_FAILURE() << "key frame " << k << " after " << keys.back();
            break;
        }
        keys.push_back(k);
    }
    for (size_t i = keys.size(); i-- > 0;)
    {
        EXPECT_EQ(d.PrevKeyFrame(keys[i]), keys[i]);
        EXPECT_EQ(d.PrevKeyFrame(keys[i] - 1), i > 0 ? keys[i - 1] : -1) << "before " << keys[i];
    }
    return keys;
}

// An ASSERT here leaves only this function, so the caller goes on to its next frame.
void ExpectSameAsFfmpeg(const QImage &ours, const QString &path, int64_t n, bool exact)
{
    ASSERT_FALSE(ours.isNull()) << "frame " << n;
    ASSERT_EQ(ours.format(), QImage::Format_RGB888);
    // ffmpeg is asked for the decoder's own picture size, so that the two can be compared pixel by
    // pixel.
    const QImage theirs = FfmpegFrame(path, n, ours.width(), ours.height());
    ASSERT_FALSE(theirs.isNull()) << "ffmpeg gave no frame " << n;
    const double psnr = Psnr(ours, theirs);
    // Psnr is expected to give 1000 for two identical pictures. Below that, 45 dB leaves room for
    // small rounding differences.
    if (exact)
        EXPECT_EQ(psnr, 1000) << "frame " << n << " differs, PSNR " << psnr;
    else
        EXPECT_GE(psnr, 45) << "frame " << n;
}

TEST_P(EachFixture, CountAndKeyFramesMatchTheDemuxer)
{
    VideoDecoder d;
    const Status opened = d.Open(Path());
    ASSERT_TRUE(opened.IsOk()) << opened.error.toStdString();
    const std::vector<bool> flags = FfprobeKeyFlags(Path());
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(d.FrameCount(), int64_t(flags.size()));
    std::vector<int64_t> keys;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            keys.push_back(int64_t(i));
    EXPECT_EQ(KeysByStepping(d), keys);
    EXPECT_GT(d.Width(), 0);
    EXPECT_GT(d.Height(), 0);
    EXPECT_FALSE(d.CodecName().isEmpty());
}

TEST_P(EachFixture, FramesInOrderAreFfmpegsFrames)
{
    VideoDecoder d;
    ASSERT_TRUE(d.Open(Path()).IsOk());
    for (const int64_t n : SampleFrames(d))
        ExpectSameAsFfmpeg(DecodedFrame(d, n), Path(), n, GetParam().intraOnly);
}

TEST_P(EachFixture, FramesBackwardsAreFfmpegsFrames)
{
    VideoDecoder d;
    ASSERT_TRUE(d.Open(Path()).IsOk());
    std::vector<int64_t> frames = SampleFrames(d);
    std::reverse(frames.begin(), frames.end());
    for (const int64_t n : frames)
        ExpectSameAsFfmpeg(DecodedFrame(d, n), Path(), n, GetParam().intraOnly);
}

// Every frame reached by seeking is the very frame reached by stepping.
TEST_P(EachFixture, RandomAccessEqualsStepping)
{
    VideoDecoder stepping;
    ASSERT_TRUE(stepping.Open(Path()).IsOk());
    std::vector<QImage> all;
    for (int64_t n = 0; n < stepping.FrameCount(); ++n)
    {
        all.push_back(DecodedFrame(stepping, n));
        ASSERT_FALSE(all.back().isNull()) << "frame " << n;
    }
    EXPECT_TRUE(DecodedFrame(stepping, stepping.FrameCount()).isNull());

    VideoDecoder seeking;
    ASSERT_TRUE(seeking.Open(Path()).IsOk());
    std::vector<int64_t> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    order.resize(std::min<size_t>(order.size(), 25));
    for (const int64_t n : order)
        EXPECT_EQ(DecodedFrame(seeking, n), all[size_t(n)]) << "frame " << n;
    // Backwards every request seeks, leading frames of open groups included.
    for (int64_t n = int64_t(all.size()) - 1; n >= 0; --n)
        ASSERT_EQ(DecodedFrame(seeking, n), all[size_t(n)]) << "frame " << n;
}

// The prefixes keep the two tables apart in test names, such as
// Avi/EachFixture.RandomAccessEqualsStepping/Mpeg4.
INSTANTIATE_TEST_SUITE_P(Avi, EachFixture, testing::ValuesIn(kFixtures), FixtureName);
INSTANTIATE_TEST_SUITE_P(Container, EachFixture, testing::ValuesIn(kContainers), FixtureName);

TEST(VideoDecoder, EveryContainerFixtureIsInTheTable)
{
    // Guards the tables from the other side: a film added to the folder without a row would
    // otherwise go untested with no sign of it. The empty check catches a wrong folder, where the
    // loop would pass without looking at anything.
    const QStringList files = QDir(QString::fromUtf8(TVK_CONTAINER_DIR)).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files)
        EXPECT_TRUE(
            std::any_of(std::begin(kContainers), std::end(kContainers),
                        [&](const Fixture &f) { return file == QString::fromUtf8(f.name); }))
            << file.toStdString();
}

TEST(VideoDecoder, EveryFixtureFileIsInTheTable)
{
    // Only *.avi files are listed, so other files may lie in this folder without needing a row.
    const QStringList files =
        QDir(QString::fromUtf8(TVK_AVI_DIR)).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files)
        EXPECT_TRUE(std::any_of(std::begin(kFixtures), std::end(kFixtures), [&](const Fixture &f) {
            return file == QString::fromUtf8(f.name);
        })) << file.toStdString();
}

TEST(VideoDecoder, OutOfRangeAndClosedGiveNoFrame)
{
    VideoDecoder d;
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(DecodedFrame(d, 0).isNull());
    EXPECT_EQ(d.NextKeyFrame(0), -1);
    EXPECT_EQ(d.PrevKeyFrame(0), -1);
    ASSERT_TRUE(d.Open(AviPath("mpeg4_mp3.avi")).IsOk());
    // The header counts one frame more than the muxer wrote.
    EXPECT_EQ(d.FrameCount(), 100);
    EXPECT_EQ(d.StatedFrameCount(), 101);
    EXPECT_TRUE(DecodedFrame(d, -1).isNull());
    EXPECT_TRUE(DecodedFrame(d, d.FrameCount()).isNull());
    EXPECT_FALSE(DecodedFrame(d, d.FrameCount() - 1).isNull());
    EXPECT_EQ(d.NextKeyFrame(1), 25);
    EXPECT_EQ(d.PrevKeyFrame(49), 25);
    EXPECT_EQ(d.NextKeyFrame(d.FrameCount()), -1);
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_TRUE(DecodedFrame(d, 0).isNull());
    EXPECT_EQ(d.FrameCount(), 0);
    EXPECT_EQ(d.StatedFrameCount(), 0);
}

// The file object is destroyed on return, which flushes and closes the file before a decoder opens
// it.
QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray FixtureBytes(const char *name)
{
    QFile f(AviPath(QString::fromUtf8(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A file cut short has lost its index: frames and key frames come from the
// packets that are there, as ffprobe sees them.
TEST(VideoDecoder, TruncatedFileDecodesWhatIsThere)
{
    const QByteArray whole = FixtureBytes("mpeg4_mp3.avi");
    const QString path = WriteFile("cut.avi", whole.left(whole.size() / 2));
    VideoDecoder d;
    const Status opened = d.Open(path);
    ASSERT_TRUE(opened.IsOk()) << opened.error.toStdString();
    const std::vector<bool> flags = FfprobeKeyFlags(path);
    ASSERT_GT(flags.size(), 30u);
    EXPECT_EQ(d.FrameCount(), int64_t(flags.size()));
    std::vector<int64_t> keys;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            keys.push_back(int64_t(i));
    EXPECT_EQ(KeysByStepping(d), keys);
    for (const int64_t n : {int64_t(30), int64_t(5), d.FrameCount() - 2, int64_t(0)})
        ExpectSameAsFfmpeg(DecodedFrame(d, n), path, n, false);
    EXPECT_TRUE(DecodedFrame(d, d.FrameCount()).isNull());
}

// Pictures overwritten with noise in the middle of the file: every frame is
// answered (a picture or none), none crashes, the intact start still decodes.
TEST(VideoDecoder, DamagedPicturesDecodeOrGiveNothing)
{
    std::mt19937 random(5);
    for (const char *name : {"mpeg4_mp3.avi", "mjpeg.avi", "h264.avi", "mpeg4_bframes.avi"})
    {
        QByteArray bytes = FixtureBytes(name);
        for (qsizetype i = bytes.size() * 3 / 10; i < bytes.size() * 6 / 10; ++i)
            if (random() % 7 == 0)
                bytes[i] = char(random());
        const QString path = WriteFile(QStringLiteral("damaged.avi"), bytes);
        VideoDecoder d;
        ASSERT_TRUE(d.Open(path).IsOk()) << name;
        EXPECT_FALSE(DecodedFrame(d, 0).isNull()) << name;
        int decoded = 0;
        for (int64_t n = d.FrameCount() - 1; n >= 0; n -= 3)
            decoded += DecodedFrame(d, n).isNull() ? 0 : 1;
        for (int64_t n = 0; n < d.FrameCount(); ++n)
            decoded += DecodedFrame(d, n).isNull() ? 0 : 1;
        EXPECT_GT(decoded, 0) << name;
    }
}

TEST(VideoDecoder, NonVideoFilesDoNotOpen)
{
    std::mt19937 random(1);
    QByteArray garbage(64 * 1024, '\0');
    for (char &c : garbage)
        c = char(random());
    QByteArray riffGarbage = "RIFF\x10\0\0\0AVI LIST" + garbage;
    const QString paths[] = {
        WriteFile("garbage.avi", garbage),
        WriteFile("riffgarbage.avi", riffGarbage),
        WriteFile("text.avi", "This is a text file, not a film.\r\n"),
        WriteFile("empty.avi", {}),
        TestPath("missing.avi"),
    };
    for (const QString &path : paths)
    {
        VideoDecoder d;
        const Status opened = d.Open(path);
        EXPECT_EQ(opened.message, VideoDecoder::kCannotOpen) << path.toStdString();
        EXPECT_FALSE(d.IsOpen());
        EXPECT_FALSE(opened.error.isEmpty());
        EXPECT_TRUE(DecodedFrame(d, 0).isNull());
    }
}

// Playlists that name a real film must not get it read: the container list
// refuses them, and with the container allowed the nested open is refused.
TEST(VideoDecoder, PlaylistsCannotReachOtherFiles)
{
    const QByteArray film = AviPath("mjpeg.avi").toUtf8();
    const QString hls = WriteFile("hls.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" +
                                                 film + "\n#EXT-X-ENDLIST\n");
    // Relative and plain, so the concat reader's own safety rule lets it through.
    QFile::copy(AviPath("mjpeg.avi"), TestPath("part.avi"));
    const QString concat = WriteFile("concat.avi", "ffconcat version 1.0\nfile 'part.avi'\n");
    for (const QString &path : {hls, concat})
    {
        VideoDecoder strict;
        EXPECT_EQ(strict.Open(path).message, VideoDecoder::kCannotOpen);

        VideoDecoder::Limits open;
        open.formats = QStringLiteral("hls,concat,avi,mjpeg,mpegts");
        VideoDecoder loose(open);
        (void)loose.Open(path); // it may open or not; no frame comes out either way
        EXPECT_TRUE(DecodedFrame(loose, 0).isNull()) << path.toStdString();
    }
}

TEST(VideoDecoder, DeadlineAndPixelLimitHold)
{
    VideoDecoder::Limits hurry;
    hurry.deadline = std::chrono::milliseconds(0);
    VideoDecoder late(hurry);
    EXPECT_EQ(late.Open(AviPath("mpeg4_mp3.avi")).message, VideoDecoder::kCannotOpen);

    VideoDecoder::Limits small;
    small.maxPixels = 320 * 240 - 1;
    VideoDecoder tiny(small);
    (void)tiny.Open(AviPath("mjpeg.avi")); // refused at the open or at the frame
    EXPECT_TRUE(DecodedFrame(tiny, 0).isNull());
    small.maxPixels = 320 * 240;
    VideoDecoder fits(small);
    ASSERT_TRUE(fits.Open(AviPath("mjpeg.avi")).IsOk());
    EXPECT_FALSE(DecodedFrame(fits, 0).isNull());
}

// A frame that cannot be had is a failure with its reason, and the image
// handed in is emptied, not left holding an earlier frame.
TEST(VideoDecoder, AFrameThatCannotBeHadSaysWhy)
{
    VideoDecoder closed;
    VideoDecoder open;
    ASSERT_TRUE(open.Open(AviPath("mjpeg.avi")).IsOk());
    VideoDecoder::Limits small;
    small.maxPixels = 320 * 240 - 1;
    VideoDecoder tiny(small);
    (void)tiny.Open(AviPath("mjpeg.avi")); // refused at the open or at the frame
    struct Case
    {
        VideoDecoder &decoder;
        int64_t n;
        const char *why;
    } const cases[] = {
        {closed, 0, "no video is open"},
        {open, -1, "frames are numbered from 0"},
        {open, open.FrameCount(), "beyond the last frame"},
        {tiny, 0, tiny.IsOpen() ? "beyond the limit" : "no video is open"},
    };
    for (const Case &c : cases)
    {
        QImage image(8, 8, QImage::Format_RGB888);
        const Status status = c.decoder.Frame(c.n, image);
        EXPECT_FALSE(status.IsOk()) << c.why;
        EXPECT_EQ(status.message, VideoDecoder::kCannotDecode) << c.why;
        EXPECT_TRUE(status.error.contains(QLatin1String(c.why))) << status.error.toStdString();
        EXPECT_TRUE(image.isNull()) << c.why;
    }
    QImage image;
    EXPECT_TRUE(open.Frame(open.FrameCount() - 1, image).IsOk());
    EXPECT_FALSE(image.isNull());
}

// Pictures the decoder had to patch up (a garbled chunk: ffmpeg logs "Error
// at MB" and conceals) are no frames of the film: refused as undecodable,
// stepping or seeking, while every other frame is still ffmpeg's own.
TEST(VideoDecoder, FramesTheDecoderReportsDamagedAreRefused)
{
    VideoDecoder::Limits byLibav;
    byLibav.ownAviIndex = false;
    const struct
    {
        const char *what;
        QString source;
        VideoDecoder::Limits limits;
    } cases[] = {
        {"MPEG-4 AVI by its own index", AviPath("mpeg4_mp3.avi"), VideoDecoder::Limits()},
        {"MPEG-4 AVI by libavformat", AviPath("mpeg4_mp3.avi"), byLibav},
        {"H.264 Matroska", MakeH264Matroska(TestPath("h264.mkv")), VideoDecoder::Limits()},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.source.isEmpty());
        const QString ending = c.source.section(u'.', -1);
        const DamagedFilm film = DamageFilm(c.source, TestPath("damaged." + ending), 11);
        ASSERT_FALSE(film.path.isEmpty());
        ASSERT_EQ(film.garbled.size(), 2u);
        // ffmpeg itself finds the garbled key frame damaged, and no frame that
        // was left alone (noise in a P-frame can pass for a picture).
        ASSERT_FALSE(film.reported.empty());
        EXPECT_EQ(film.reported.back(), film.garbled[1]);
        for (const int64_t n : film.reported)
            ASSERT_NE(std::find(film.garbled.begin(), film.garbled.end(), n), film.garbled.end());
        const auto damaged = [&](int64_t n) {
            return std::find(film.reported.begin(), film.reported.end(), n) != film.reported.end();
        };

        VideoDecoder stepping(c.limits);
        ASSERT_TRUE(stepping.Open(film.path).IsOk());
        ASSERT_GT(stepping.FrameCount(), film.garbled.back() + 2);
        std::vector<int64_t> sound;
        std::vector<QImage> ours;
        for (int64_t n = 0; n < stepping.FrameCount(); ++n)
        {
            QImage image(4, 4, QImage::Format_RGB888);
            const Status status = stepping.Frame(n, image);
            if (damaged(n))
            {
                EXPECT_FALSE(status.IsOk()) << "frame " << n;
                EXPECT_EQ(status.message, VideoDecoder::kCannotDecode) << "frame " << n;
                EXPECT_TRUE(status.error.contains(QLatin1String("damaged")))
                    << status.error.toStdString();
                EXPECT_TRUE(image.isNull()) << "frame " << n;
                continue;
            }
            ASSERT_TRUE(status.IsOk()) << "frame " << n << ": " << status.error.toStdString();
            // A frame predicted from a damaged one holds whatever the concealment
            // guessed, which depends on the decoder's threads: not compared.
            const bool predicted =
                std::any_of(film.reported.begin(), film.reported.end(), [&](int64_t d) {
                    return d < n && stepping.PrevKeyFrame(d) == stepping.PrevKeyFrame(n);
                });
            if (predicted)
                continue;
            sound.push_back(n);
            ours.push_back(image);
        }
        const std::vector<QImage> theirs =
            FfmpegFrames(film.path, sound, stepping.Width(), stepping.Height());
        ASSERT_EQ(theirs.size(), sound.size());
        for (size_t i = 0; i < sound.size(); ++i)
            EXPECT_GE(Psnr(ours[i], theirs[i]), 45) << "frame " << sound[i];

        // Sought directly, last first, and asked twice, a damaged frame stays
        // refused; the frame after it decodes (its picture depends on what the
        // concealment had to work with, so it is not compared).
        VideoDecoder seeking(c.limits);
        ASSERT_TRUE(seeking.Open(film.path).IsOk());
        for (const int64_t n : {film.reported.back(), film.reported.front(), film.reported.front()})
        {
            EXPECT_TRUE(DecodedFrame(seeking, n).isNull()) << "frame " << n;
            EXPECT_FALSE(DecodedFrame(seeking, n + 1).isNull()) << "frame " << n + 1;
        }
    }
}

} // namespace
