#include "platform/VideoDecoder.h"
#include "OpenDmlFilm.h"
#include "VideoOracle.h"

#include "TestFiles.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

using namespace VideoOracle;

namespace
{

struct Film
{
    const char *name;
    bool ownIndex; // taken by the own-index path
    // Made OpenDML first (OpenDmlFilm): video frames per RIFF part, 0 for the
    // film as it is, and whether idx1 stays for the first part.
    int framesPerPart = 0;
    bool keepIdx1 = true;
};

const Film kFilms[] = {
    {"mpeg4_mp3.avi", true},      {"mjpeg.avi", true},     {"rawvideo.avi", false},
    {"msmpeg4_2audio.avi", true}, {"h264.avi", true},      {"gst_mjpeg.avi", true},
    {"фильм.avi", true},          {"mpeg4_bframes.avi", true},
    {"mpeg4_packed.avi", true},   {"h264_opengop.avi", true},
    // OpenDML: three parts with audio between the frames and idx1 beside
    // the super index; B-frames across parts without idx1; H.264 in two
    // parts; two audio streams, each with its own super index.
    {"mpeg4_mp3.avi", true, 40, true},
    {"mpeg4_bframes.avi", true, 30, false},
    {"h264.avi", true, 50, false},
    {"msmpeg4_2audio.avi", true, 25, true},
};

OpenDmlFilm::Film MakeOpenDml(const char *name, int framesPerPart, bool keepIdx1)
{
    OpenDmlFilm::Options options;
    options.framesPerPart = framesPerPart;
    options.keepIdx1 = keepIdx1;
    return OpenDmlFilm::Make(Bytes(AviPath(QString::fromUtf8(name))), options);
}

// The film of a table row as a file.
QString PathOf(const Film &film)
{
    if (film.framesPerPart == 0)
        return AviPath(QString::fromUtf8(film.name));
    const OpenDmlFilm::Film made = MakeOpenDml(film.name, film.framesPerPart, film.keepIdx1);
    EXPECT_GT(made.chunkIndexes.size(), 1u) << "the film fits one part";
    EXPECT_GT(made.videoFrames, made.firstPartFrames);
    const QString path = TestPath(QStringLiteral("opendml-%1").arg(QString::fromUtf8(film.name)));
    EXPECT_TRUE(Put(path, made.bytes));
    return path;
}

VideoDecoder::Limits Through(bool own)
{
    // Everything but the choice of path keeps its default, so a difference between the two
    // decoders can come only from that.
    VideoDecoder::Limits limits;
    limits.ownAviIndex = own;
    return limits;
}

// Every key frame, found by stepping as the screenshot set does.
std::vector<int64_t> KeyFramesOf(const VideoDecoder &decoder)
{
    std::vector<int64_t> keys;
    for (int64_t key = decoder.NextKeyFrame(0); key >= 0; key = decoder.NextKeyFrame(key + 1))
        keys.push_back(key);
    return keys;
}

// Both paths on one file: the same counts, key frames and codec, and every
// frame the same bytes, read in order and then from the end backwards (each
// step back seeks).
void ExpectSameFrames(const QString &path, bool ownAtOpen)
{
    VideoDecoder own(Through(true));
    VideoDecoder libav(Through(false));
    const Status ownOpened = own.Open(path);
    ASSERT_TRUE(ownOpened.IsOk()) << ownOpened.error.toStdString();
    const Status libavOpened = libav.Open(path);
    ASSERT_TRUE(libavOpened.IsOk()) << libavOpened.error.toStdString();
    EXPECT_EQ(own.ReadsOwnAviIndex(), ownAtOpen);
    EXPECT_FALSE(libav.ReadsOwnAviIndex());
    EXPECT_EQ(own.FrameCount(), libav.FrameCount());
    EXPECT_EQ(own.StatedFrameCount(), libav.StatedFrameCount());
    EXPECT_EQ(own.CodecName(), libav.CodecName());
    EXPECT_EQ(own.Width(), libav.Width());
    EXPECT_EQ(own.Height(), libav.Height());
    const int64_t count = libav.FrameCount();
    ASSERT_GT(count, 0);
    for (int64_t n = -1; n <= count; ++n)
    {
        EXPECT_EQ(own.NextKeyFrame(n), libav.NextKeyFrame(n)) << "after " << n;
        EXPECT_EQ(own.PrevKeyFrame(n), libav.PrevKeyFrame(n)) << "before " << n;
    }
    std::vector<int64_t> order;
    for (int64_t n = 0; n < count; ++n)
        order.push_back(n);
    for (int64_t n = count - 1; n >= 0; n -= 3)
        order.push_back(n);
    for (const int64_t n : order)
    {
        const QImage a = DecodedFrame(own, n);
        const QImage b = DecodedFrame(libav, n);
        ASSERT_EQ(a.isNull(), b.isNull()) << "frame " << n;
        EXPECT_TRUE(a == b) << "frame " << n << " differs";
    }
}

TEST(VideoDecoderAvi, OwnIndexGivesLibavformatsFramesOnEveryTestFilm)
{
    for (const Film &film : kFilms)
    {
        SCOPED_TRACE(film.name);
        SCOPED_TRACE(film.framesPerPart);
        ExpectSameFrames(PathOf(film), film.ownIndex);
    }
}

// The OpenDML films are what ffmpeg makes of them: their sources' packets
// and frames, across the parts too.
TEST(VideoDecoderAvi, FfmpegReadsTheOpenDmlFilmsAsTheirSources)
{
    for (const Film &film : kFilms)
    {
        if (film.framesPerPart == 0)
            continue;
        SCOPED_TRACE(film.name);
        const QString source = AviPath(QString::fromUtf8(film.name));
        const QString path = PathOf(film);
        const std::vector<bool> keys = FfprobeKeyFlags(source);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(FfprobeKeyFlags(path), keys);
        VideoDecoder d;
        ASSERT_TRUE(d.Open(source).IsOk());
        const int64_t last = int64_t(keys.size()) - 1;
        for (const int64_t n : {int64_t(film.framesPerPart) - 1, int64_t(film.framesPerPart), last})
        {
            const QImage theirs = FfmpegFrame(path, n, d.Width(), d.Height());
            EXPECT_FALSE(theirs.isNull()) << "frame " << n;
            EXPECT_TRUE(theirs == FfmpegFrame(source, n, d.Width(), d.Height())) << "frame " << n;
        }
    }
}

// One idx1 entry of the video stream, found by its place among them.
qsizetype VideoEntry(const QByteArray &bytes, int which)
{
    // The last occurrence is taken because the index follows the film data, where the same four
    // letters could turn up by chance.
    const qsizetype idx1 = bytes.lastIndexOf("idx1");
    EXPECT_GT(idx1, 0);
    int seen = 0;
    // Eight bytes of tag and size come first, then entries of 16 bytes: chunk name, flags, offset
    // at 8 and size at 12. Names starting with "00" belong to stream 0, and "dc" or "db" marks
    // them as video, so audio entries are not counted.
    for (qsizetype at = idx1 + 8; at + 16 <= bytes.size(); at += 16)
    {
        if (bytes.mid(at, 2) == "00" && (bytes.mid(at + 2, 2) == "dc" || bytes.mid(at + 2, 2) == "db"))
        {
            if (seen++ == which)
                return at;
        }
    }
    ADD_FAILURE() << "no entry " << which;
    return -1;
}

void PutU32(QByteArray &bytes, qsizetype at, quint32 v)
{
    // AVI numbers are stored lowest byte first.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (8 * i) & 0xFF);
}

quint32 U32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    // Copied because the position need not be aligned for a 32-bit read. The result matches PutU32
    // on a little-endian machine.
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

TEST(VideoDecoderAvi, ADamagedIndexGoesToLibavformat)
{
    const QByteArray film = Bytes(AviPath("mpeg4_mp3.avi"));
    struct Case
    {
        const char *what;
        int entry;
        bool ownAtOpen; // a damage met at open leaves the own path at once
        void (*damage)(QByteArray &bytes, qsizetype entry);
    };
    const Case cases[] = {
        {"an entry in the middle points 4 bytes late", 17, true,
         [](QByteArray &b, qsizetype e) { PutU32(b, e + 8, U32(b, e + 8) + 4); }},
        {"an entry in the middle states the wrong size", 30, true,
         [](QByteArray &b, qsizetype e) { PutU32(b, e + 12, U32(b, e + 12) - 1); }},
        {"an entry points past the movie list", 40, false,
         [](QByteArray &b, qsizetype e) { PutU32(b, e + 8, 0x7FFFFFF0u); }},
        {"the first entry names no chunk", 0, false,
         [](QByteArray &b, qsizetype e) { PutU32(b, e + 8, U32(b, e + 8) + 2); }},
        {"the first frame's chunk is not where its entry says", 0, false,
         [](QByteArray &b, qsizetype e) { PutU32(b, e + 12, U32(b, e + 12) + 8); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray bytes = film;
        const qsizetype entry = VideoEntry(bytes, c.entry);
        ASSERT_GT(entry, 0);
        c.damage(bytes, entry);
        const QString path = TestPath(QStringLiteral("damaged.avi"));
        ASSERT_TRUE(Put(path, bytes));
        ExpectSameFrames(path, c.ownAtOpen);
        VideoDecoder d;
        ASSERT_TRUE(d.Open(path).IsOk());
        EXPECT_EQ(d.ReadsOwnAviIndex(), c.ownAtOpen);
        for (int64_t n = 0; n < d.FrameCount(); ++n)
            DecodedFrame(d, n); // what libavformat makes of the damage is compared above
        EXPECT_FALSE(d.ReadsOwnAviIndex()); // stepping met the damage
    }
}

void PutU64(QByteArray &bytes, qsizetype at, quint64 v)
{
    PutU32(bytes, at, quint32(v));
    PutU32(bytes, at + 4, quint32(v >> 32));
}

// Every frame of a film, by a decoder of the given path.
std::vector<QImage> AllFrames(const QString &path, bool own)
{
    VideoDecoder d(Through(own));
    const Status opened = d.Open(path);
    EXPECT_TRUE(opened.IsOk()) << opened.error.toStdString();
    std::vector<QImage> frames;
    for (int64_t n = 0; n < d.FrameCount(); ++n)
        frames.push_back(DecodedFrame(d, n));
    return frames;
}

TEST(VideoDecoderAvi, ADamagedOpenDmlIndexGoesToLibavformat)
{
    // Offsets into the index chunks: the super index's entries begin 24 bytes
    // into its data, 16 bytes each (offset, size, duration); a standard
    // index's 24 bytes in, 8 bytes each (offset from its base, size).
    struct Case
    {
        const char *what;
        bool ownAtOpen; // a damage met at open leaves the own path at once
        void (*damage)(QByteArray &bytes, const OpenDmlFilm::Film &film);
    };
    const Case cases[] = {
        {"a super index entry points past the file", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             PutU64(b, f.superIndex + 8 + 24 + 16, quint64(b.size()) + 4096);
         }},
        {"the super index counts more entries than it holds", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             PutU32(b, f.superIndex + 12, 0x7FFFFFFFu);
         }},
        {"a standard index counts more entries than its chunk holds", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             PutU32(b, f.chunkIndexes[1] + 12, 0x7FFFFFFFu);
         }},
        {"a frame's entry points past the file", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             PutU32(b, f.chunkIndexes[1] + 8 + 24 + 8 * 5, 0x7FFFFFF0u);
         }},
        {"a standard index names another stream's chunks", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             b.replace(f.chunkIndexes[1] + 16, 4, "01wb");
         }},
        {"the super index points at another stream's index chunk", false,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             b.replace(f.chunkIndexes[1], 4, "ix01");
         }},
        {"a frame's entry in the middle points 4 bytes late", true,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             const qsizetype e = f.chunkIndexes[1] + 8 + 24 + 8 * 7;
             PutU32(b, e, U32(b, e) + 4);
         }},
        {"a frame's entry in the middle states the wrong size", true,
         [](QByteArray &b, const OpenDmlFilm::Film &f) {
             const qsizetype e = f.chunkIndexes[2] + 8 + 24 + 8 * 3 + 4;
             PutU32(b, e, U32(b, e) - 1);
         }},
    };
    for (const bool keepIdx1 : {true, false})
    {
        const OpenDmlFilm::Film film = MakeOpenDml("mpeg4_mp3.avi", 40, keepIdx1);
        ASSERT_EQ(film.chunkIndexes.size(), 3u);
        const QString whole = TestPath(QStringLiteral("opendml.avi"));
        ASSERT_TRUE(Put(whole, film.bytes));
        VideoDecoder reference(Through(false));
        ASSERT_TRUE(reference.Open(whole).IsOk());
        const std::vector<QImage> right = AllFrames(whole, false);
        ASSERT_EQ(right.size(), 100u);
        for (const Case &c : cases)
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(keepIdx1 ? "with idx1" : "without idx1");
            QByteArray bytes = film.bytes;
            c.damage(bytes, film);
            const QString path = TestPath(QStringLiteral("damaged.avi"));
            ASSERT_TRUE(Put(path, bytes));
            VideoDecoder d;
            const Status opened = d.Open(path);
            ASSERT_TRUE(opened.IsOk()) << opened.error.toStdString();
            EXPECT_EQ(d.ReadsOwnAviIndex(), c.ownAtOpen);
            EXPECT_EQ(d.FrameCount(), int64_t(right.size()));
            EXPECT_EQ(KeyFramesOf(d), KeyFramesOf(reference));
            // In order, then backwards (each step back seeks).
            for (int64_t n = 0; n < int64_t(right.size()); ++n)
                ASSERT_TRUE(DecodedFrame(d, n) == right[size_t(n)]) << "frame " << n;
            EXPECT_FALSE(d.ReadsOwnAviIndex()); // stepping met the damage
            EXPECT_EQ(d.FrameCount(), int64_t(right.size()));
            for (int64_t n = int64_t(right.size()) - 1; n >= 0; n -= 3)
                ASSERT_TRUE(DecodedFrame(d, n) == right[size_t(n)]) << "frame " << n;
        }
    }
}

// A one-shot request, as `tvk frame` makes it: a fresh decoder per frame,
// which decodes nothing before the key frame it seeks to. Streams that
// reorder (B-frames, Xvid's packed ones, an H.264 B-pyramid with open
// groups, whose leading frames the decoder drops after a seek) give
// ffmpeg's frame N exactly, at the ends and around every key frame.
TEST(VideoDecoderAvi, OneShotFramesOfReorderingStreamsAreFfmpegsFrames)
{
    for (const char *name :
         {"mpeg4_bframes.avi", "mpeg4_packed.avi", "h264.avi", "h264_opengop.avi"})
    {
        SCOPED_TRACE(name);
        const QString path = AviPath(QString::fromUtf8(name));
        VideoDecoder probe;
        ASSERT_TRUE(probe.Open(path).IsOk());
        ASSERT_TRUE(probe.ReadsOwnAviIndex());
        const int64_t last = probe.FrameCount() - 1;
        std::vector<int64_t> frames = {0, 1, last - 1, last};
        const std::vector<int64_t> keys = KeyFramesOf(probe);
        for (size_t k = 1; k < keys.size(); ++k)
        {
            const int64_t key = keys[k];
            for (const int64_t n : {key - 1, key, key + 1, key + 2})
                frames.push_back(n);
        }
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        const std::vector<QImage> theirs =
            FfmpegFrames(path, frames, probe.Width(), probe.Height());
        ASSERT_EQ(theirs.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            VideoDecoder d;
            ASSERT_TRUE(d.Open(path).IsOk());
            const QImage ours = DecodedFrame(d, frames[i]);
            ASSERT_FALSE(ours.isNull()) << "frame " << frames[i];
            EXPECT_EQ(Psnr(ours, theirs[i]), 1000) << "frame " << frames[i];
        }
    }
}

// The frame source decodes nothing to open a file by the own index: a
// damaged chunk among the first frames is met only by a request that needs
// it, and a frame from a later group comes without libavformat.
TEST(VideoDecoderAvi, OpeningDecodesNoFrame)
{
    QByteArray bytes = Bytes(AviPath("mpeg4_bframes.avi"));
    const qsizetype entry = VideoEntry(bytes, 1);
    ASSERT_GT(entry, 0);
    PutU32(bytes, entry + 8, U32(bytes, entry + 8) + 4);
    const QString path = TestPath(QStringLiteral("damaged.avi"));
    ASSERT_TRUE(Put(path, bytes));
    const std::vector<QImage> right = AllFrames(AviPath("mpeg4_bframes.avi"), false);
    ASSERT_EQ(right.size(), 100u);

    VideoDecoder d;
    ASSERT_TRUE(d.Open(path).IsOk());
    EXPECT_TRUE(d.ReadsOwnAviIndex());
    EXPECT_TRUE(DecodedFrame(d, 60) == right[60]);
    EXPECT_TRUE(d.ReadsOwnAviIndex());
    EXPECT_TRUE(DecodedFrame(d, 2) == right[2]);
    EXPECT_FALSE(d.ReadsOwnAviIndex());
}

// A decoder let go while a film is open closes the file it read by the own
// index (a window stepping through films opens one per film).
TEST(VideoDecoderAvi, ADecoderLetGoWhileOpenClosesItsFile)
{
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();
    };
    const qsizetype before = openFiles();
    for (int i = 0; i < 20; ++i)
    {
        VideoDecoder d;
        ASSERT_TRUE(d.Open(AviPath("mpeg4_bframes.avi")).IsOk());
        ASSERT_TRUE(d.ReadsOwnAviIndex());
        ASSERT_FALSE(DecodedFrame(d, 3).isNull());
    }
    EXPECT_EQ(openFiles(), before);
}

} // namespace
