#include "VideoOracle.h"
#include "platform/VideoDecoder.h"

#include "StatusValues.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

using namespace VideoOracle;

namespace
{

// ffmpeg with `args`; with `toPipe` the film is written to standard output
// (into `pipedTo`), where the muxer cannot go back to write Cues.
bool Ffmpeg(const QStringList &args, const QString &pipedTo = {})
{
    QProcess p;
    if (!pipedTo.isEmpty())
        p.setStandardOutputFile(pipedTo);
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Film
{
    const char *what;
    const char *name;
    QStringList codec;
    QStringList extra;
    bool own;           // read by the own cluster walk
    bool piped = false; // written without Cues
};

// A 6 s test picture at 25 frames a second, a key frame every 40 frames,
// with a sound track between the video blocks.
QString MakeFilm(const Film &film)
{
    const QString path = TestPath(QString::fromLatin1(film.name));
    if (QFile::exists(path))
        return path;
    QStringList args =
        QStringList{"-f", "lavfi", "-i", "testsrc2=size=192x144:rate=25:duration=6",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=6:sample_rate=48000"} +
        film.codec + QStringList{"-g", "40", "-pix_fmt", "yuv420p", "-c:a", "libopus", "-ac", "1"} +
        film.extra;
    if (film.piped)
        return Ffmpeg(args + QStringList{"-f", "matroska", "pipe:1"}, path) ? path : QString();
    return Ffmpeg(args + QStringList{path}) ? path : QString();
}

QStringList X264(int bFrames)
{
    return {"-c:v", "libx264", "-preset", "veryfast", "-bf", QString::number(bFrames)};
}

const Film kFilms[] = {
    {"H.264 with B-frames", "bframes.mkv", X264(3), {}, true},
    {"H.264 without B-frames", "nob.mkv", X264(0), {}, true},
    {"HEVC with B-frames",
     "hevc.mkv",
     {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "bframes=2:log-level=error"},
     {},
     true},
    {"VP9 in WebM",
     "vp9.webm",
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"},
     {},
     true},
    {"no Cues", "nocues.mkv", X264(2), {}, true, true},
    // Left to libavformat: two video tracks, and a codec not taken.
    {"two video tracks",
     "twovideo.mkv",
     X264(2),
     {"-map", "0:v", "-map", "0:v", "-map", "1:a"},
     false},
    {"MPEG-4 part 2", "mpeg4.mkv", {"-c:v", "mpeg4", "-q:v", "5"}, {}, false},
};

class MkvFilm : public testing::TestWithParam<Film>
{
};

void PrintTo(const Film &film, std::ostream *os)
{
    *os << film.name;
}

std::string FilmName(const testing::TestParamInfo<Film> &info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

VideoDecoder::Limits OwnIndex(bool own)
{
    VideoDecoder::Limits limits;
    limits.ownMkvIndex = own;
    return limits;
}

// The start, the middle and the end, each a key frame and the frames around
// one, and frames deep in a group.
std::vector<int64_t> FramesToCheck(int64_t count)
{
    std::vector<int64_t> ns = {
        0,          1,         2,        39, 40, 41, 79, count / 2 - 1, count / 2, count / 2 + 17,
        count - 41, count - 2, count - 1};
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    return ns;
}

// Own reading and libavformat's give the same frames, and each frame is the
// one ffmpeg numbers so.
TEST_P(MkvFilm, FramesAreFfmpegsFramesOnEitherPath)
{
    const Film &film = GetParam();
    SCOPED_TRACE(film.what);
    const QString path = MakeFilm(film);
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make " << film.name;
    VideoDecoder own(OwnIndex(true));
    VideoDecoder libav(OwnIndex(false));
    const Status ownOpened = own.Open(path);
    ASSERT_TRUE(ownOpened.IsOk()) << ownOpened.error.toStdString();
    ASSERT_TRUE(libav.Open(path).IsOk());
    EXPECT_EQ(own.ReadsOwnAviIndex(), film.own);
    EXPECT_FALSE(libav.ReadsOwnAviIndex());
    EXPECT_EQ(own.BytesRead() == 0, film.own); // libavformat read nothing
    EXPECT_EQ(own.FrameCount(), libav.FrameCount());
    if (film.own)
    {
        EXPECT_EQ(own.FrameCount(), 150);
    }
    EXPECT_EQ(own.CodecName(), libav.CodecName());
    EXPECT_EQ(own.Width(), libav.Width());
    EXPECT_EQ(own.Height(), libav.Height());
    EXPECT_EQ(own.SampleAspect(), libav.SampleAspect());
    const int64_t count = own.FrameCount();
    ASSERT_GT(count, 80);
    const std::vector<int64_t> ns = FramesToCheck(count);
    const std::vector<QImage> theirs = FfmpegFrames(path, ns, own.Width(), own.Height());
    ASSERT_EQ(theirs.size(), ns.size());
    // Each asked for on its own and then in a run from the end backwards.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t k = 0; k < ns.size(); ++k)
        {
            const size_t i = pass == 0 ? k : ns.size() - 1 - k;
            VideoDecoder fresh(OwnIndex(true));
            VideoDecoder &d = pass == 0 ? fresh : own;
            if (pass == 0)
            {
                ASSERT_TRUE(fresh.Open(path).IsOk());
            }
            const QImage ours = DecodedFrame(d, ns[i]);
            ASSERT_FALSE(ours.isNull()) << "frame " << ns[i];
            EXPECT_EQ(Psnr(ours, theirs[i]), 1000) << "frame " << ns[i] << " differs";
            EXPECT_TRUE(ours == DecodedFrame(libav, ns[i])) << "frame " << ns[i];
        }
    }
    // Stepping on from a frame decodes the next one.
    for (int64_t n = count / 2; n < count / 2 + 45 && n < count; ++n)
    {
        const QImage a = DecodedFrame(own, n);
        ASSERT_FALSE(a.isNull()) << "frame " << n;
        EXPECT_TRUE(a == DecodedFrame(libav, n)) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, MkvFilm, testing::ValuesIn(kFilms), FilmName);

// A film whose walk would read more than allowed goes to libavformat, which
// gives the same frames; within the bound the walk reads it.
TEST(VideoDecoderMkv, AWalkBeyondItsBoundIsLeftToLibavformat)
{
    const QString path = MakeFilm(kFilms[0]);
    ASSERT_FALSE(path.isEmpty());
    const int64_t size = QFile(path).size();
    struct Case
    {
        int64_t most;
        bool own;
    };
    const Case cases[] = {{size / 4, false}, {64 * 1024, false}, {size + 64 * 1024, true}};
    VideoDecoder reference(OwnIndex(false));
    ASSERT_TRUE(reference.Open(path).IsOk());
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.most);
        VideoDecoder::Limits limits;
        limits.ownMkvWalkBytes = c.most;
        VideoDecoder d(limits);
        ASSERT_TRUE(d.Open(path).IsOk());
        EXPECT_EQ(d.ReadsOwnAviIndex(), c.own);
        for (const int64_t n : {int64_t(0), int64_t(77), d.FrameCount() - 1})
        {
            const QImage ours = DecodedFrame(d, n);
            ASSERT_FALSE(ours.isNull()) << "frame " << n;
            EXPECT_TRUE(ours == DecodedFrame(reference, n)) << "frame " << n;
        }
    }
}

// Offset of the first element with the 4-byte id `id` in `bytes`, or -1;
// the same bytes as a SeekID of the SeekHead are passed over.
qsizetype ElementAt(const QByteArray &bytes, const char (&id)[5])
{
    const QByteArray seekId("\x53\xAB\x84", 3);
    for (qsizetype at = bytes.indexOf(QByteArray(id, 4)); at >= 0;
         at = bytes.indexOf(QByteArray(id, 4), at + 1))
    {
        if (at < 3 || bytes.mid(at - 3, 3) != seekId)
            return at;
    }
    return -1;
}

// The length of the variable-length number whose first byte is `first`.
int SizeLength(char first)
{
    int length = 1;
    while (length < 8 && !(uint8_t(first) & (0x80 >> (length - 1))))
        ++length;
    return length;
}

// Elements that do not fit the file or their parent are refused by the own
// reading; the film goes to libavformat, which opens it or says why not.
TEST(VideoDecoderMkv, DamagedElementsAreNotReadByTheOwnPath)
{
    const Film film{"plain", "elements.mkv", X264(2), {"-an"}, true};
    const QString made = MakeFilm(film);
    ASSERT_FALSE(made.isEmpty());
    QFile in(made);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    const qsizetype tracks = ElementAt(good, "\x16\x54\xAE\x6B");
    const qsizetype cluster = ElementAt(good, "\x1F\x43\xB6\x75");
    ASSERT_GT(tracks, 0);
    ASSERT_GT(cluster, tracks);
    // The first cluster: its size, its Timestamp, then the first SimpleBlock.
    const int clusterSizeLength = SizeLength(good[cluster + 4]);
    qsizetype timestamp = cluster + 4 + clusterSizeLength;
    if (uint8_t(good[timestamp]) == 0xBF) // a CRC-32 first
        timestamp += 2 + (uint8_t(good[timestamp + 1]) & 0x7F);
    ASSERT_EQ(uint8_t(good[timestamp]), 0xE7);
    const qsizetype block = timestamp + 2 + (uint8_t(good[timestamp + 1]) & 0x7F);
    ASSERT_EQ(uint8_t(good[block]), 0xA3);
    const int blockSizeLength = SizeLength(good[block + 1]);
    const qsizetype blockBody = block + 1 + blockSizeLength;
    ASSERT_EQ(uint8_t(good[blockBody]), 0x81); // track 1

    struct Case
    {
        const char *what;
        qsizetype at;
        QByteArray bytes; // put there
    };
    // Sizes are rewritten in their own length: 1 then ones, "larger than any parent".
    auto larger = [&](qsizetype sizeAt) {
        const int length = SizeLength(good[sizeAt]);
        QByteArray b(length, '\xFF');
        b[0] = char(0x80 >> (length - 1) | ((0x80 >> (length - 1)) - 1));
        b[length - 1] = '\xF0';
        return b;
    };
    const Case cases[] = {
        {"Tracks larger than the segment", tracks + 4, larger(tracks + 4)},
        {"a cluster larger than the segment", cluster + 4, larger(cluster + 4)},
        {"a block larger than its cluster", block + 1, larger(block + 1)},
        {"an id of no valid length", timestamp, QByteArray(1, '\0')},
        {"a laced video block", blockBody + 3, QByteArray(1, char(good[blockBody + 3] | 0x06))},
        {"a cluster of unknown size", cluster + 4,
         QByteArray(clusterSizeLength, '\xFF')
             .replace(0, 1, QByteArray(1, char(0xFF >> (clusterSizeLength - 1))))},
    };
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(made).IsOk());
    EXPECT_TRUE(reference.ReadsOwnAviIndex());
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_EQ(bytes.size(), good.size());
        const QString path = TestPath(QStringLiteral("damaged.mkv"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        VideoDecoder d;
        const Status opened = d.Open(path);
        EXPECT_FALSE(d.ReadsOwnAviIndex());
        if (opened)
            (void)DecodedFrame(d, d.FrameCount() / 2);
        else
            EXPECT_FALSE(opened.error.isEmpty());
    }
}

} // namespace
