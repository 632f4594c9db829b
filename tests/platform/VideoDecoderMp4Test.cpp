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

bool Ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A 6 s test picture at 25 frames a second, a key frame every 40 frames (so
// that groups do not start on whole seconds), encoded by `codec` with
// `extra` options into `name`.
QString MakeFilm(const char *name, const QStringList &codec, const QStringList &extra = {},
                 bool remux = false)
{
    const QString path = TestPath(QString::fromLatin1(name));
    if (QFile::exists(path))
        return path;
    if (remux)
    {
        // Remuxed from Matroska: an empty edit, then the film.
        const QString first = MakeFilm("remux-source.mkv", codec, extra);
        return !first.isEmpty() && Ffmpeg({"-i", first, "-c", "copy", path}) ? path : QString();
    }
    const QStringList args =
        QStringList{"-f", "lavfi", "-i", "testsrc2=size=192x144:rate=25:duration=6",
                    "-f", "lavfi", "-i", "sine=frequency=440:duration=6:sample_rate=48000"} +
        codec + QStringList{"-g", "40", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "1"} + extra +
        QStringList{path};
    return Ffmpeg(args) ? path : QString();
}

QStringList X264(int bFrames)
{
    return {"-c:v", "libx264", "-preset", "veryfast", "-bf", QString::number(bFrames)};
}

struct Film
{
    const char *what;
    const char *name;
    QStringList codec;
    QStringList extra;
    bool own; // read by the own sample tables
    bool remux = false;
};

const Film kFilms[] = {
    // ffmpeg writes an edit list that starts at the first frame shown.
    {"H.264 with B-frames, composition offsets and an edit list", "bframes.mp4", X264(3), {}, true},
    {"H.264 without B-frames", "nob.mp4", X264(0), {}, true},
    {"moov in front", "faststart.mp4", X264(2), {"-movflags", "+faststart"}, true},
    {"QuickTime file", "h264.mov", X264(2), {}, true},
    {"remuxed from Matroska", "remuxed.mp4", X264(3), {}, true, true},
    {"HEVC with B-frames",
     "hevc.mp4",
     {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "bframes=2:log-level=error",
      "-tag:v", "hvc1"},
     {},
     true},
    // Left to libavformat: fragments, and a codec not taken.
    {"fragmented", "fragments.mp4", X264(2), {"-movflags", "frag_keyframe+empty_moov"}, false},
    {"MPEG-4 part 2", "mpeg4.mp4", {"-c:v", "mpeg4", "-q:v", "5"}, {}, false},
};

class Mp4Film : public testing::TestWithParam<Film>
{
};

// Test listings show the film rather than the bytes of the case.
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
    limits.ownMp4Index = own;
    return limits;
}

// The start, the middle and the end, each a key frame and the frames around
// one, and frames deep in a group (where decoding runs longest).
std::vector<int64_t> FramesToCheck(int64_t count)
{
    std::vector<int64_t> ns = {
        0,          1,         2,        39, 40, 41, 79, count / 2 - 1, count / 2, count / 2 + 17,
        count - 41, count - 2, count - 1};
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    return ns;
}

// Own reading and libavformat's give the same count, key frames and frames,
// and each frame is the one ffmpeg numbers so.
TEST_P(Mp4Film, FramesAreFfmpegsFramesOnEitherPath)
{
    const Film &film = GetParam();
    SCOPED_TRACE(film.what);
    const QString path = MakeFilm(film.name, film.codec, film.extra, film.remux);
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make " << film.name;
    VideoDecoder own(OwnIndex(true));
    VideoDecoder libav(OwnIndex(false));
    const Status ownOpened = own.Open(path);
    ASSERT_TRUE(ownOpened.IsOk()) << ownOpened.error.toStdString();
    ASSERT_TRUE(libav.Open(path).IsOk());
    EXPECT_EQ(own.ReadsOwnAviIndex(), film.own);
    EXPECT_FALSE(libav.ReadsOwnAviIndex());
    EXPECT_EQ(own.BytesRead() == 0, film.own); // libavformat read nothing
    const int64_t count = libav.FrameCount();
    ASSERT_EQ(count, 150);
    EXPECT_EQ(own.FrameCount(), count);
    EXPECT_EQ(own.StatedFrameCount(), libav.StatedFrameCount());
    EXPECT_EQ(own.CodecName(), libav.CodecName());
    EXPECT_EQ(own.Width(), libav.Width());
    EXPECT_EQ(own.Height(), libav.Height());
    EXPECT_EQ(own.SampleAspect(), libav.SampleAspect());
    for (int64_t n = -1; n <= count; ++n)
    {
        EXPECT_EQ(own.NextKeyFrame(n), libav.NextKeyFrame(n)) << "after " << n;
        EXPECT_EQ(own.PrevKeyFrame(n), libav.PrevKeyFrame(n)) << "before " << n;
    }
    const std::vector<int64_t> ns = FramesToCheck(count);
    const std::vector<QImage> theirs = FfmpegFrames(path, ns, own.Width(), own.Height());
    ASSERT_EQ(theirs.size(), ns.size());
    // Each asked for on its own (a seek each time) and then in a run from
    // the end backwards, which seeks at every step.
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
    for (int64_t n = count / 2; n < count / 2 + 45; ++n)
    {
        const QImage a = DecodedFrame(own, n);
        ASSERT_FALSE(a.isNull()) << "frame " << n;
        EXPECT_TRUE(a == DecodedFrame(libav, n)) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, Mp4Film, testing::ValuesIn(kFilms), FilmName);

// An edit list that starts the film later than its first frame (a cut made
// without decoding) is left to libavformat, which shows the frames as
// ffmpeg does.
TEST(VideoDecoderMp4, AnEditListThatCutsFramesIsLeftToLibavformat)
{
    const QString whole = MakeFilm("whole.mp4", X264(2));
    ASSERT_FALSE(whole.isEmpty());
    const QString cut = TestPath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(Ffmpeg({"-ss", "1.3", "-i", whole, "-c", "copy", cut}));
    VideoDecoder d;
    ASSERT_TRUE(d.Open(cut).IsOk());
    EXPECT_FALSE(d.ReadsOwnAviIndex());
    // ffmpeg shows the frames from 1.3 s on: 117 of the 150 stored. The
    // frames of the first group are checked: they are where the cut lies.
    const std::vector<int64_t> ns = {0, 1, 2, 7, 8, 9};
    const std::vector<QImage> theirs = FfmpegFrames(cut, ns, d.Width(), d.Height());
    ASSERT_EQ(theirs.size(), ns.size());
    for (size_t i = 0; i < ns.size(); ++i)
    {
        const QImage ours = DecodedFrame(d, ns[i]);
        ASSERT_FALSE(ours.isNull()) << "frame " << ns[i];
        EXPECT_EQ(Psnr(ours, theirs[i]), 1000) << "frame " << ns[i];
    }
}

// Sample tables that name bytes past the end of the file are not read by
// the own path: the film still opens through libavformat.
TEST(VideoDecoderMp4, TablesBeyondTheFileAreLeftToLibavformat)
{
    const QString whole = MakeFilm("faststart.mp4", X264(2), {"-movflags", "+faststart"});
    ASSERT_FALSE(whole.isEmpty());
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = TestPath(QStringLiteral("short.mp4"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes.left(bytes.size() * 2 / 3)), bytes.size() * 2 / 3);
    out.close();
    VideoDecoder d;
    ASSERT_TRUE(d.Open(cut).IsOk());
    EXPECT_FALSE(d.ReadsOwnAviIndex());
    EXPECT_FALSE(DecodedFrame(d, 0).isNull());
}

} // namespace

namespace
{
// Offset of the first box of `type` in `bytes` (its size field), or -1.
qsizetype BoxAt(const QByteArray &bytes, const char *type)
{
    const qsizetype at = bytes.indexOf(type);
    return at < 4 ? -1 : at - 4;
}

void PutBe32(QByteArray &bytes, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i) & 0xFF);
}

// Sample tables that do not describe the file are refused by the own
// reading, whatever they claim; the film goes to libavformat, which opens
// it or says why it cannot, and nothing is read outside the tables.
TEST(VideoDecoderMp4, DamagedSampleTablesAreNotReadByTheOwnPath)
{
    const QString made = MakeFilm("tables.mp4", X264(2), {"-movflags", "+faststart"});
    ASSERT_FALSE(made.isEmpty());
    QFile in(made);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    struct Case
    {
        const char *what;
        const char *box;
        int field; // offset in the box of the 32-bit field changed
        uint32_t value;
    };
    const Case cases[] = {
        {"more sample sizes than the table holds", "stsz", 16, 0xFFFFFFF0u},
        {"a chunk past the end of the file", "stco", 16, 0x7FFFFFF0u},
        {"more chunk offsets than the table holds", "stco", 12, 0x40000000u},
        {"a chunk run starting at chunk 0", "stsc", 16, 0},
        {"a second sample description", "stsc", 24, 2},
        {"a sync sample 0", "stss", 16, 0},
        {"a sync sample past the last", "stss", 16, 100000},
        {"more times than samples", "stts", 16, 0x7FFFFFFFu},
        {"composition offsets for more samples", "ctts", 16, 0x7FFFFFFFu},
        {"two sample descriptions", "stsd", 12, 2},
        {"a moov larger than the file", "moov", 0, 0x7FFFFFF0u},
        {"an edit list of two edits", "elst", 12, 2},
        {"an edit starting later", "elst", 20, 5000},
        {"an edit at twice the rate", "elst", 24, 0x20000},
    };
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(made).IsOk());
    EXPECT_TRUE(reference.ReadsOwnAviIndex());
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        const qsizetype at = BoxAt(bytes, c.box);
        ASSERT_GE(at, 0) << c.box << " not found";
        PutBe32(bytes, at + c.field, c.value);
        const QString path = TestPath(QStringLiteral("damaged-%1.mp4").arg(QLatin1String(c.box)));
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
