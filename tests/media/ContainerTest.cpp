// Films in the containers other than AVI: the technical texts against
// ffprobe's view of the same file, the random screenshots against ffmpeg's
// decode of the same frames, and damaged or hostile files.
#include "TestSupport.h"
#include "VideoOracle.h"
#include "media/CodecNames.h"
#include "media/ContainerInfo.h"
#include "media/HeaderReaders.h"
#include "media/MediaState.h"
#include "media/ScreenshotPicker.h"
#include "media/TechnicalTexts.h"
#include "media/cAVIFrameExtract.h"
#include "media/clsAVIInfo.h"
#include "platform/ContainerProbe.h"
#include "platform/Rounding.h"
#include "platform/VideoDecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Each name becomes the parameter of the EachFilm tests, and its ending is reused for the damaged
// copies.
const char *const kFilms[] = {
    "h264_aac.mkv",      "vp9_opus.webm",  "gst_vp8.mkv",   "h264_aac.mp4", "mpeg4_pcm.mov",
    "gst_mjpeg.mov",     "mpeg2_ac3.vob",  "mpeg1_mp2.mpg", "h264_mp2.ts",  "mpeg2_ac3.m2ts",
    "theora_vorbis.ogv", "wmv2_wmav2.wmv", "flv1_mp3.flv",
};

QString Film(const char *name)
{
    return QDir(QStringLiteral(TVK_CONTAINER_DIR)).filePath(QString::fromUtf8(name));
}

QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A program that is missing or runs longer than a minute fails the test here, but the function
    // still returns what output there is. An ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return p.readAllStandardOutput();
}

QJsonObject Probe(const QString &path)
{
    // Counting packets makes ffprobe read the whole file and report nb_read_packets, the measure
    // for films that state no frame count. Output that is not JSON gives an empty object, and the
    // check for a video stream then fails.
    return QJsonDocument::fromJson(
               Run(QStringLiteral("ffprobe"), {"-v", "error", "-of", "json", "-count_packets",
                                               "-show_streams", "-show_format", path}))
        .object();
}

// Turns ffprobe's fractions into a number: "30000/1001" gives about 29.97, while "0/0" or a text
// without a slash gives 0.
double Rate(const QString &fraction)
{
    const QStringList parts = fraction.split(u'/');
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble()
                                                        : 0.0;
}

QString Write(const QString &name, const QByteArray &bytes)
{
    // An earlier file of the same name is overwritten. The file is closed on return, so the caller
    // can open the path at once.
    const QString path = TestPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Kilobits a second of stream `index` as its packets' bytes over the film's length.
double PacketKbps(const QString &path, int index)
{
    const QByteArray out =
        Run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", QString::number(index),
                                        "-show_entries", "packet=size", "-of", "csv=p=0", path});
    qint64 bytes = 0;
    for (const QByteArray &line : out.split('\n'))
        bytes += line.trimmed().toLongLong();
    const double seconds = Probe(path)[QStringLiteral("format")]
                               .toObject()[QStringLiteral("duration")]
                               .toString()
                               .toDouble();
    return seconds > 0 ? double(bytes) * 8 / seconds / 1000 : 0;
}

// "~128kbps" of an audio text, -1 when it holds none.
double TextKbps(const QString &text)
{
    const qsizetype from = text.lastIndexOf(QStringLiteral("(~"));
    const qsizetype to = text.lastIndexOf(QStringLiteral("kbps)"));
    return from >= 0 && to > from ? text.mid(from + 2, to - from - 2).toDouble() : -1;
}

// Carries nothing but the film's file name; the tests that share it keep no state between them.
class EachFilm : public testing::TestWithParam<const char *>
{
};
} // namespace

TEST_P(EachFilm, SevenTextsAgreeWithFfprobe)
{
    const QString path = Film(GetParam());
    clsAVIInfo r;
    QSignalSpy errors(&r, &clsAVIInfo::ReadError);
    ASSERT_TRUE(r.ReadFile(path));
    EXPECT_EQ(errors.count(), 0);
    const TechnicalTexts t = MakeTechnicalTexts(r);

    const QJsonObject probe = Probe(path);
    const QJsonObject format = probe[QStringLiteral("format")].toObject();
    QJsonObject video;
    QStringList audio;
    // A stream whose container states no rate: its bytes over the length, near enough.
    std::vector<std::pair<int, double>> measured;
    for (const QJsonValue &value : probe[QStringLiteral("streams")].toArray())
    {
        const QJsonObject s = value.toObject();
        const QString type = s[QStringLiteral("codec_type")].toString();
        if (type == QLatin1String("video") && video.isEmpty())
            video = s;
        else if (type == QLatin1String("audio"))
        {
            const qint64 kbps = s[QStringLiteral("bit_rate")].toString().toLongLong() / 1000;
            if (kbps == 0)
                measured.emplace_back(int(audio.size()),
                                      PacketKbps(path, s[QStringLiteral("index")].toInt()));
            audio << s[QStringLiteral("sample_rate")].toString() + u' ' +
                         ChannelsText(s[QStringLiteral("channels")].toInt()) + u' ' +
                         ContainerCodecName(s[QStringLiteral("codec_name")].toString()) +
                         QStringLiteral(" (~") + QString::number(kbps) + QStringLiteral("kbps)");
        }
    }
    ASSERT_FALSE(video.isEmpty());

    const qint64 seconds = RoundHalfEven(format[QStringLiteral("duration")].toString().toDouble());
    EXPECT_EQ(t.m_sTime, clsAVIInfo::FormatTime(seconds));
    EXPECT_EQ(t.m_sTimeMS, QString::number(seconds));
    const double rate = Rate(video[QStringLiteral("avg_frame_rate")].toString());
    EXPECT_NEAR(QString(t.m_sFPS).replace(u',', u'.').toDouble(), rate, 0.0005);
    EXPECT_EQ(t.m_sFileLen, QString::number(QFile(path).size() / 1024));
    EXPECT_EQ(t.m_sResolution, QString::number(video[QStringLiteral("width")].toInt()) +
                                   QStringLiteral(" x ") +
                                   QString::number(video[QStringLiteral("height")].toInt()));
    const QStringList ours =
        t.m_sAudioFormat.isEmpty() ? QStringList() : t.m_sAudioFormat.split(QStringLiteral(", "));
    ASSERT_EQ(ours.size(), audio.size()) << t.m_sAudioFormat.toStdString();
    for (const auto &[n, kbps] : measured)
    {
        SCOPED_TRACE(ours[n].toStdString());
        ASSERT_GT(kbps, 1);
        EXPECT_NEAR(TextKbps(ours[n]), kbps, kbps * 0.05 + 1);
        audio[n] = audio[n].left(audio[n].lastIndexOf(QStringLiteral("(~"))) +
                   ours[n].mid(ours[n].lastIndexOf(QStringLiteral("(~")));
    }
    EXPECT_EQ(t.m_sAudioFormat, audio.join(QStringLiteral(", ")));
    // The container's tag when it has a printable one, then the name, then FFmpeg's name.
    const QString tag = video[QStringLiteral("codec_tag_string")].toString();
    const QString codec = video[QStringLiteral("codec_name")].toString();
    if (!tag.contains(u'['))
    {
        EXPECT_TRUE(t.g_sVideo.startsWith(tag + QStringLiteral(" - "))) << t.g_sVideo.toStdString();
    }
    EXPECT_TRUE(t.g_sVideo.endsWith(QStringLiteral(" (") + codec + u')'))
        << t.g_sVideo.toStdString();
    EXPECT_LE(t.g_sVideo.size(), kVideoTextWidth);
    EXPECT_LE(t.m_sAudioFormat.size(), kAudioTextWidth);

    // Frames as stated, or made from the length and the rate within a frame
    // of what the file holds.
    const qint64 packets = video[QStringLiteral("nb_read_packets")].toString().toLongLong();
    const qint64 stated = video[QStringLiteral("nb_frames")].toString().toLongLong();
    EXPECT_EQ(r.FramesDerived(), stated == 0);
    if (stated > 0)
        EXPECT_EQ(r.numFrames(), stated);
    else
        EXPECT_NEAR(double(r.numFrames()), double(packets), 1.0);
    EXPECT_EQ(r.Container(), format[QStringLiteral("format_name")].toString());
}

// The three random screenshots as ComAutoScrShots takes them, and key-frame
// stepping, through the frame source the pages use.
TEST_P(EachFilm, RandomScreenshotsAreFfmpegsFramesAndKeyFramesStep)
{
    const QString path = Film(GetParam());
    cAVIFrameExtract frames;
    ASSERT_TRUE(frames.setFilename(path).IsOk());
    const int32_t count = frames.AVIStreamLength();
    ASSERT_GT(count, 50);
    ShotFrameSource film;
    film.nextKey = [&](int32_t p) { return frames.AVIStreamNearestNextKeyFrame(p); };
    film.prevKey = [&](int32_t p) { return frames.AVIStreamNearestPrevKeyFrame(p); };
    film.usable = [&](int32_t n) { return !frames.FrameImage(n).isNull(); };
    // Seed 1 draws the second and the third shot next to the same key frame.
    for (const uint32_t seed : {11u, 1u})
    {
        RandomSource random(seed);
        const auto shots = TakeRandomShotFrames(random, count, film);
        std::vector<QImage> pictures;
        for (const int32_t n : shots)
        {
            const QImage ours = frames.FrameImage(n);
            ASSERT_FALSE(ours.isNull()) << "frame " << n;
            const QImage theirs = VideoOracle::FfmpegFrame(path, n, ours.width(), ours.height());
            ASSERT_FALSE(theirs.isNull()) << "frame " << n;
            EXPECT_GE(VideoOracle::Psnr(ours, theirs), 40) << "frame " << n;
            pictures.push_back(ours);
        }
        // One key frame a second gives four or more: three different pictures.
        EXPECT_NE(pictures[0], pictures[1]) << "seed " << seed;
        EXPECT_NE(pictures[1], pictures[2]) << "seed " << seed;
        EXPECT_NE(pictures[0], pictures[2]) << "seed " << seed;
    }
    // One key frame a second: stepping forward and back meets each of them.
    std::vector<int32_t> forward;
    for (int32_t k = frames.AVIStreamNearestNextKeyFrame(0);;)
    {
        forward.push_back(k);
        const int32_t next = frames.AVIStreamNearestNextKeyFrame(k + 1);
        if (next <= k)
            break;
        k = next;
    }
    EXPECT_GE(forward.size(), 4u);
    EXPECT_EQ(forward.front(), 0);
    for (size_t i = forward.size() - 1; i > 0; --i)
        EXPECT_EQ(frames.AVIStreamNearestPrevKeyFrame(forward[i] - 1), forward[i - 1]);
}

// Applies to each TEST_P of EachFilm in the file, including the one that follows.
INSTANTIATE_TEST_SUITE_P(Containers, EachFilm, testing::ValuesIn(kFilms));

// Cut, bit-flipped and oversized copies of every container: no crash, no
// wait past the deadline, and what cannot be read fails as a non-film does.
TEST_P(EachFilm, DamagedCopiesFailOrReadWithinTheDeadline)
{
    const QByteArray whole = ReadAll(Film(GetParam()));
    std::mt19937 random(5);
    QByteArray flipped = whole;
    for (int i = 0; i < 200; ++i)
        flipped[qsizetype(random() % quint32(flipped.size()))] ^= char(1 << (random() % 8));
    const QString ending = QString::fromUtf8(GetParam()).section(u'.', -1);
    const QString copies[] = {
        Write(QStringLiteral("cut.") + ending, whole.left(whole.size() / 2)),
        Write(QStringLiteral("head.") + ending, whole.left(300)),
        Write(QStringLiteral("flipped.") + ending, flipped),
    };
    VideoDecoder::Limits limits;
    limits.deadline = std::chrono::milliseconds(3000);
    for (const QString &copy : copies)
    {
        QElapsedTimer clock;
        clock.start();
        clsAVIInfo r;
        if (r.ReadFile(copy))
        {
            EXPECT_LE(MakeTechnicalTexts(r).g_sVideo.size(), kVideoTextWidth);
        }
        cAVIFrameExtract frames(limits);
        (void)frames.setFilename(copy); // a damaged copy may be refused
        for (int i = 0; i < 3; ++i)
            frames.FrameImage(i * 40);
        // Open, and each frame, may each take the deadline; here none comes near.
        EXPECT_LT(clock.elapsed(), 4 * 3000 + 2000) << copy.toStdString();
    }
}

TEST(Containers, FilesNoAllowedDemuxerTakesFailAsNonFilms)
{
    // The film named in the playlists is real and readable, so if either list were followed, the
    // opening would succeed and the test would fail.
    const QString film = Film("h264_aac.mkv");
    // Each file has the ending of a film but other content, so the ending alone must not be enough
    // to get it accepted.
    const QString paths[] = {
        // A playlist naming a real film.
        Write(QStringLiteral("list.mkv"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" +
                                              film.toUtf8() + "\n#EXT-X-ENDLIST\n"),
        Write(QStringLiteral("concat.mp4"), "ffconcat version 1.0\nfile '" + film.toUtf8() + "'\n"),
        Write(QStringLiteral("zeros.mp4"), QByteArray(256 * 1024, '\0')),
        Write(QStringLiteral("image.mkv"),
              ReadAll(QStringLiteral(TVK_SOURCE_DIR) + QStringLiteral("/resources/splash.png"))),
    };
    for (const QString &path : paths)
    {
        clsAVIInfo r;
        QSignalSpy errors(&r, &clsAVIInfo::ReadError);
        EXPECT_FALSE(r.ReadFile(path)) << path.toStdString();
        // Exactly one error, and an ASSERT, because the next line takes the first entry of the
        // spy.
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Incorrect AVI header"));
        EXPECT_EQ(r.numFrames(), 0);
        // The decoder opens files by itself, so it has to refuse them too and not rely on
        // clsAVIInfo having done so.
        VideoDecoder d;
        EXPECT_EQ(d.Open(path).message, VideoDecoder::kCannotOpen) << path.toStdString();
    }
}

TEST(Containers, HugeClaimedSizesAreNoProblem)
{
    // The MP4's media box claims 2^62 bytes in its 64-bit size; the Matroska
    // segment claims the largest size EBML can write.
    QByteArray mp4 = ReadAll(Film("h264_aac.mp4"));
    const qsizetype mdat = mp4.indexOf("mdat") - 4;
    ASSERT_GT(mdat, 0);
    const QByteArray big =
        QByteArray::fromHex("00000001") + "mdat" + QByteArray::fromHex("4000000000000000");
    mp4 = mp4.left(mdat) + big + mp4.mid(mdat + 8);
    QByteArray mkv = ReadAll(Film("h264_aac.mkv"));
    const qsizetype segment = mkv.indexOf(QByteArray::fromHex("18538067"));
    ASSERT_GT(segment, 0);
    mkv.replace(segment + 4, 8, QByteArray::fromHex("01FFFFFFFFFFFFFE"));
    for (const QString &path :
         {Write(QStringLiteral("big.mp4"), mp4), Write(QStringLiteral("big.mkv"), mkv)})
    {
        QElapsedTimer clock;
        clock.start();
        clsAVIInfo r;
        (void)r.ReadFile(path); // either answer, as long as it comes in time
        if (r.HasVideo())
        {
            EXPECT_EQ(r.FileSize(), QFile(path).size());
        }
        VideoDecoder::Limits limits;
        limits.deadline = std::chrono::milliseconds(3000);
        cAVIFrameExtract frames(limits);
        (void)frames.setFilename(path); // refusing the file is as good
        frames.FrameImage(10);
        EXPECT_LT(clock.elapsed(), 8000) << path.toStdString();
    }
}

TEST(Containers, TextsKeepToTheirColumns)
{
    // Twelve audio tracks and a codec of a long unknown name.
    ProbedContainer probe;
    // The probe result is filled in by hand, so ValuesFromProbe is tested without a film or a
    // demuxer.
    probe.format = QStringLiteral("matroska,webm");
    probe.duration = 5400.4;
    probe.fileSize = 700 << 20;
    ProbedStream video;
    video.video = true;
    // The stream gets no tag here, so the text has to begin with one made from the codec's name:
    // its first four letters in capitals.
    video.codec = QStringLiteral("some_codec_with_a_very_long_name_indeed_longer_than_fifty");
    video.width = 1920;
    video.height = 800;
    video.frameRate = 24000.0 / 1001;
    probe.streams.push_back(video);
    for (int i = 0; i < 12; ++i)
    {
        ProbedStream a;
        a.codec = QStringLiteral("eac3");
        a.sampleRate = 48000;
        a.channels = 6;
        a.bitRate = 640000;
        probe.streams.push_back(a);
    }
    // The stream count is a field of its own and does not follow the vector, so it is set once all
    // 13 streams are in.
    probe.streamCount = int(probe.streams.size());
    AviInfoValues v;
    ValuesFromProbe(probe, QStringLiteral("film.mkv"), v);
    EXPECT_LE(v.VideoText.size(), kVideoTextWidth);
    EXPECT_TRUE(v.VideoText.startsWith(QStringLiteral("SOME - ")));
    EXPECT_LE(v.AllAudio.size(), kAudioTextWidth);
    // Whole stream descriptions only.
    EXPECT_TRUE(v.AllAudio.endsWith(QStringLiteral("(~640kbps)")));
    // One description has 26 characters and the separator two, so n of them take 28n - 2. Adding 2
    // to the column width and dividing by 28 gives the number that fits whole.
    EXPECT_EQ(v.AllAudio.count(QStringLiteral("48000 6Ch E-AC3 (~640kbps)")),
              (kAudioTextWidth + 2) / 28);
    // No count in Matroska: made from the length and the rate.
    EXPECT_TRUE(v.FramesDerived);
    // 5400.4 seconds at about 23.976 frames a second come to 129480.12, so 129480 frames. The
    // exact length is used, not the 5400 seconds shown as play length.
    EXPECT_EQ(v.numFrames, RoundHalfEven(5400.4 * 24000.0 / 1001));
    EXPECT_EQ(v.PlayLength, 5400);
    EXPECT_EQ(v.NumStreams, 13);
}

// The readers of Matroska and MP4 headers state what libavformat states.
TEST(Containers, HeaderReadersAgreeWithLibavformat)
{
    for (const char *name : {"h264_aac.mkv", "vp9_opus.webm", "gst_vp8.mkv", "h264_aac.mp4",
                             "mpeg4_pcm.mov", "gst_mjpeg.mov"})
    {
        SCOPED_TRACE(name);
        AviFileSource source(Film(name));
        ASSERT_TRUE(source.IsOpen());
        ProbedContainer ours;
        ASSERT_TRUE(LooksLikeMatroska(source) ? ReadMatroskaHeaders(source, ours)
                                              : ReadMp4Headers(source, ours));
        ProbedContainer theirs;
        ASSERT_TRUE(
            ProbeContainer(Film(name), QString::fromLatin1(kContainerFormats), 20000, theirs)
                .IsOk());
        EXPECT_EQ(ours.format, theirs.format);
        EXPECT_NEAR(ours.duration, theirs.duration, 0.0015);
        EXPECT_EQ(ours.fileSize, theirs.fileSize);
        EXPECT_EQ(ours.streamCount, theirs.streamCount);
        ASSERT_EQ(ours.streams.size(), theirs.streams.size());
        for (size_t i = 0; i < ours.streams.size(); ++i)
        {
            const ProbedStream &a = ours.streams[i];
            const ProbedStream &b = theirs.streams[i];
            EXPECT_EQ(a.video, b.video);
            EXPECT_EQ(a.codec, b.codec);
            EXPECT_EQ(a.tag, b.tag);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_NEAR(a.frameRate, b.frameRate, 1e-6 * b.frameRate);
            EXPECT_EQ(a.frames, b.frames);
            EXPECT_EQ(a.sampleRate, b.sampleRate);
            EXPECT_EQ(a.channels, b.channels);
            if (a.video || b.bitRate != 0)
            {
                EXPECT_EQ(a.bitRate / 1000, b.bitRate / 1000);
            }
            else
            {
                // Libavformat states none here; ours is the stream's bytes over its length.
                const double kbps = PacketKbps(Film(name), int(i));
                ASSERT_GT(kbps, 1);
                EXPECT_NEAR(double(a.bitRate) / 1000, kbps, kbps * 0.05 + 1);
            }
        }
    }
}

// Every cut of a Matroska and an MP4 header either reads or is refused, and
// no cut makes the readers look past the data (the sanitizer build checks).
TEST(Containers, HeaderReadersTakeEveryCutOfTheirHeaders)
{
    for (const char *name : {"h264_aac.mkv", "h264_aac.mp4"})
    {
        const QByteArray whole = ReadAll(Film(name));
        const bool mp4 = QByteArray(name).endsWith(".mp4");
        // The MP4's movie box is at its end: cut that part.
        const qsizetype from = mp4 ? whole.indexOf("moov") - 4 : 0;
        ASSERT_GE(from, 0);
        // The first cut leaves an empty Matroska file, or an MP4 that ends just before its movie
        // box. A step of 7 shares no factor with field sizes of 2, 4 or 8 bytes, so the cuts fall
        // at changing places inside the fields.
        for (qsizetype cut = from; cut < qMin(whole.size(), from + 6000); cut += 7)
        {
            AviMemorySource source(whole.left(cut));
            ProbedContainer probe;
            const bool read =
                mp4 ? ReadMp4Headers(source, probe) : ReadMatroskaHeaders(source, probe);
            // A reader may give up on a cut header, but saying yes means that it found at least
            // one stream.
            if (read)
            {
                EXPECT_FALSE(probe.streams.empty());
            }
        }
    }
}

// Inputs the fuzzer found (fuzz/FuzzHeaders.cpp), each a fault it showed the
// sanitizer build: a movie box whose sample sizes give a bit rate past what a
// 64-bit number holds.
TEST(Containers, HeaderReadersSurviveWhatTheFuzzerFound)
{
    const QString path = QStringLiteral(TVK_TEST_DATA_DIR "/found/mp4_bit_rate_overflow.mp4");
    // The bytes are read into memory first, so this part tests the header reader alone; the same
    // file then goes through clsAVIInfo by its path.
    AviMemorySource source(ReadAll(path));
    ProbedContainer probe;
    // Refusing the file is also a valid answer. If it is read, a sum that wrapped would show as a
    // negative or absurdly large bit rate.
    if (ReadMp4Headers(source, probe))
    {
        for (const ProbedStream &s : probe.streams)
        {
            EXPECT_GE(s.bitRate, 0);
            EXPECT_LT(s.bitRate, qint64(1e12));
        }
    }
    clsAVIInfo r;
    if (r.ReadFile(path))
    {
        // A huge bit rate would also lengthen the audio text, so the column width is checked on
        // the full path as well.
        EXPECT_LE(MakeTechnicalTexts(r).m_sAudioFormat.size(), kAudioTextWidth);
    }
}

// Matroska states no audio rate: Vorbis has a nominal one in its own header,
// Opus and AAC get their bytes over their length; none is "~0kbps".
TEST(Containers, MatroskaAudioRatesComeFromTheCodecOrTheBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QStringList audio;
        bool nominal; // Vorbis: the rate its header states
    } cases[] = {
        {"vorbis.mkv", {"-c:a", "libvorbis", "-q:a", "3"}, true},
        {"opus.mkv", {"-c:a", "libopus", "-b:a", "64k"}, false},
        {"aac.mka.mkv", {"-c:a", "aac", "-b:a", "96k"}, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc2=size=160x120:rate=10:duration=3", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=3:sample_rate=44100", "-c:v",
                                 "mpeg4"} +
                         c.audio + QStringList{path});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        // Libavformat itself knows no rate for the stream.
        const QJsonArray streams = Probe(path)[QStringLiteral("streams")].toArray();
        ASSERT_EQ(streams.size(), 2);
        ASSERT_EQ(streams[1].toObject()[QStringLiteral("bit_rate")].toString().toLongLong(), 0);
        double expected = PacketKbps(path, 1);
        if (c.nominal)
        {
            // The same stream in Ogg, where libavformat reads the nominal rate.
            const QString ogg = dir.filePath(QStringLiteral("vorbis.ogg"));
            QProcess remux;
            remux.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-i", path,
                                                   "-map", "0:a", "-c", "copy", ogg});
            ASSERT_TRUE(remux.waitForFinished(60000));
            expected = double(Probe(ogg)[QStringLiteral("streams")]
                                  .toArray()[0]
                                  .toObject()[QStringLiteral("bit_rate")]
                                  .toString()
                                  .toLongLong()) /
                       1000;
        }
        ASSERT_GT(expected, 1);
        clsAVIInfo r;
        ASSERT_TRUE(r.ReadFile(path));
        const QString text = MakeTechnicalTexts(r).m_sAudioFormat;
        EXPECT_FALSE(text.contains(QStringLiteral("~0kbps"))) << text.toStdString();
        if (c.nominal)
            EXPECT_EQ(TextKbps(text), std::floor(expected)) << text.toStdString();
        else
            EXPECT_NEAR(TextKbps(text), expected, expected * 0.05 + 1) << text.toStdString();
        EXPECT_EQ(r.KBytePerSec(), qint64(TextKbps(text)));
    }

    // A film whose first clusters alone are measured: far more video than is read.
    const QString longer = dir.filePath(QStringLiteral("long.mkv"));
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-v",      "error", "-y",
         "-f",       "lavfi",   "-i",    "testsrc2=size=640x480:rate=25:duration=40",
         "-f",       "lavfi",   "-i",    "sine=frequency=440:duration=40:sample_rate=48000",
         "-c:v",     "mpeg4",   "-q:v",  "2",
         "-c:a",     "libopus", "-b:a",  "96k",
         longer});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    ASSERT_GT(QFileInfo(longer).size(), qint64(12) << 20);
    const double kbps = PacketKbps(longer, 1);
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(longer));
    EXPECT_NEAR(double(r.KBytePerSec()), kbps, kbps * 0.05 + 1);
}
