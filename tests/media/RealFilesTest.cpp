/*
 * Reads AVI files with clsAVIInfo and compares the values and the texts built from them with
 * ffprobe's JSON, with fixed strings, or with the same film in another layout. Small helpers bring
 * ffprobe's fields into the form the reader uses, so that the tests can compare them directly.
 * Some films are fixtures under TVK_AVI_DIR; others are made by ffmpeg or rebuilt from a fixture
 * during the test. The ffprobe and ffmpeg programs must therefore be found when the tests run.
 */
#include "media/CodecNames.h"
#include "media/FourCC.h"
#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"
#include "platform/Rounding.h"
#include "OpenDmlFilm.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

// The real files of the fixture script against ffprobe's view of them.
namespace
{
// The last name has Cyrillic letters, so a path outside ASCII goes through the reader and ffprobe
// too.
const char *const kFiles[] = {"mpeg4_mp3.avi",      "mjpeg.avi", "rawvideo.avi",
                              "msmpeg4_2audio.avi", "h264.avi",  "gst_mjpeg.avi",
                              "фильм.avi"};

QString AviPath(const char *name)
{
    return QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

QJsonObject Probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
             QStringLiteral("json"), QStringLiteral("-show_streams"),
             QStringLiteral("-show_format"), path});
    // A failed wait is recorded but does not stop the test. Output that is not JSON gives an empty
    // object, and the caller then finds an empty streams array.
    EXPECT_TRUE(p.waitForFinished(30000));
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// ffprobe writes a NUL byte of a tag as "[0]".
QString Tag(const QJsonObject &stream)
{
    // For uncompressed video "[0][0][0][0]" becomes four NUL characters, the same form that
    // VideoCodec gives.
    QString tag = stream[QStringLiteral("codec_tag_string")].toString();
    return tag.replace(QStringLiteral("[0]"), QString(QChar(0)));
}

double Rate(const QString &fraction)
{
    // "25/1" gives 25 and "30000/1001" about 29.97; text that does not split into two parts gives
    // 0.
    const QStringList parts = fraction.split(u'/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

QString AudioDescription(const QJsonObject &s)
{
    const int channels = s[QStringLiteral("channels")].toInt();
    // ffprobe writes the tag as hexadecimal text such as "0x0055"; base 16 accepts the prefix.
    const quint16 tag =
        static_cast<quint16>(s[QStringLiteral("codec_tag")].toString().toUInt(nullptr, 16));
    // The rate arrives as text in bits a second. The whole division drops the rest, so 352800
    // becomes 352.
    const qint64 kbps = s[QStringLiteral("bit_rate")].toString().toLongLong() / 1000;
    return s[QStringLiteral("sample_rate")].toString() + u' ' + ChannelsText(channels) + u' ' +
           AudioTagName(tag) + QStringLiteral(" (~") + QString::number(kbps) +
           QStringLiteral("kbps)");
}
} // namespace

class RealFile : public testing::TestWithParam<const char *>
{
};

TEST_P(RealFile, AgreesWithFfprobe)
{
    const QString path = AviPath(GetParam());
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const QJsonObject probe = Probe(path);
    const QJsonArray streams = probe[QStringLiteral("streams")].toArray();
    // Without a stream the loop below would compare nothing and the test could still pass.
    ASSERT_FALSE(streams.isEmpty());

    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(path));
    EXPECT_EQ(r.FileSize(),
              probe[QStringLiteral("format")][QStringLiteral("size")].toString().toLongLong());
    EXPECT_EQ(r.NumStreams(), streams.size());

    // Descriptions are gathered in stream order, because AllAudio is compared with them joined in
    // that order.
    QStringList audio;
    QJsonObject lastAudio;
    for (const QJsonValue &v : streams)
    {
        const QJsonObject s = v.toObject();
        if (s[QStringLiteral("codec_type")].toString() == QStringLiteral("video"))
        {
            EXPECT_EQ(r.Width(), s[QStringLiteral("width")].toInt());
            EXPECT_EQ(r.Height(), s[QStringLiteral("height")].toInt());
            const qint64 frames = s[QStringLiteral("nb_frames")].toString().toLongLong();
            const double rate = Rate(s[QStringLiteral("r_frame_rate")].toString());
            EXPECT_EQ(r.numFrames(), frames);
            // The main header holds the frame time in whole microseconds.
            const double usec = std::round(1e6 / rate);
            // At 25 frames a second the frame time is exactly 40000 microseconds. At 30000/1001 it
            // is rounded from 33366.67 to 33367, which gives back about 29.9697 instead of
            // 29.9700; the next check leaves room for that difference.
            EXPECT_DOUBLE_EQ(r.FrameRate(), 1e6 / usec);
            EXPECT_NEAR(r.FrameRate(), rate, 1e-3);
            // The length is in whole seconds and follows from the rounded frame time: 100 frames
            // of 40000 microseconds make 4.
            EXPECT_EQ(r.PlayLength(), RoundHalfEven(usec / 1e6 * frames));
            EXPECT_EQ(r.VideoCodec2(), Tag(s));
            EXPECT_EQ(r.VideoCodec(), Tag(s));
            // This value does not come from ffprobe; it is the depth expected of every fixture.
            EXPECT_EQ(r.BitDepth(), 24);
        }
        else if (s[QStringLiteral("codec_type")].toString() == QStringLiteral("audio"))
        {
            audio << AudioDescription(s);
            // Overwritten at each audio stream: with two of them, the single values for sample
            // rate and channels are expected to be those of the last one.
            lastAudio = s;
        }
    }
    EXPECT_TRUE(r.HasVideo());
    EXPECT_EQ(r.HasAudio(), !audio.isEmpty());
    EXPECT_EQ(r.AllAudio(), audio.join(QStringLiteral(", ")));
    if (!audio.isEmpty())
    {
        EXPECT_EQ(r.SamplesPerSec(),
                  lastAudio[QStringLiteral("sample_rate")].toString().toLongLong());
        EXPECT_EQ(r.Channels(), ChannelsText(lastAudio[QStringLiteral("channels")].toInt()));
    }

    // A missing title gives an empty string at the end of this chain, so a file without one must
    // also give an empty text for INAM.
    const QString title =
        probe[QStringLiteral("format")][QStringLiteral("tags")][QStringLiteral("title")].toString();
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), title);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The offset points at the letters "movi" themselves, not at the LIST header 8 bytes before
    // them. The index offset points at the chunk's id.
    EXPECT_EQ(bytes.mid(r.MovieOffset(), 4), QByteArray("movi"));
    EXPECT_EQ(bytes.mid(r.IndexOffset(), 4), QByteArray("idx1"));
    EXPECT_GT(r.PadBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFile, testing::ValuesIn(kFiles));

TEST(RealFiles, TechnicalTextsOfTheMpeg4File)
{
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(AviPath("mpeg4_mp3.avi")));
    const TechnicalTexts t = MakeTechnicalTexts(r);
    EXPECT_EQ(t.g_sVideo, QStringLiteral("XVID - XviD open source MPEG-4 (XVID)"));
    EXPECT_EQ(t.m_sResolution, QStringLiteral("320 x 240"));
    EXPECT_EQ(t.m_sFPS, QStringLiteral("25"));
    EXPECT_EQ(t.m_sTime, QStringLiteral("00:00:04"));
    // The length is given in whole units of 1024 bytes, with the rest dropped.
    EXPECT_EQ(t.m_sFileLen, QString::number(QFile(AviPath("mpeg4_mp3.avi")).size() / 1024));
    EXPECT_EQ(t.m_sAudioFormat, QStringLiteral("44100 Stereo MPEG Layer-3 (~128kbps)"));
    // ffmpeg names its own software in the INFO list.
    EXPECT_TRUE(
        r.QueryInfo(FourCCToLong(QStringLiteral("ISFT"))).startsWith(QStringLiteral("Lavf")));
}

TEST(RealFiles, TwoAudioStreamsAndATitle)
{
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(AviPath("msmpeg4_2audio.avi")));
    EXPECT_EQ(VideoText(r), QStringLiteral("DIV3 - DivX ;-) MPEG-4 Low-Motion (DIV3)"));
    // One separator means two streams, so neither description may contain a comma and a space
    // itself.
    EXPECT_EQ(r.AllAudio().count(QStringLiteral(", ")), 1);
    EXPECT_TRUE(r.AllAudio().startsWith(QStringLiteral("22050 Mono Microsoft PCM (~352kbps), ")));
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), QStringLiteral("Test Title"));
}

TEST(RealFiles, UncompressedVideo)
{
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(AviPath("rawvideo.avi")));
    // The codec is four NUL characters, not an empty string; CodecToName has to recognise that
    // form.
    EXPECT_EQ(r.VideoCodec(), QString(4, QChar(0)));
    EXPECT_EQ(CodecToName(r.VideoCodec()), QStringLiteral("Uncompressed"));
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.AllAudio(), QString());
}

// A film split into OpenDML parts reads as the film it was made from: avih
// counts the first part only, dmlh every frame; only the file's size and the
// places of the movi list and idx1 differ.
TEST(RealFiles, OpenDmlPartsReadAsTheWholeFilm)
{
    for (const char *name : {"mpeg4_mp3.avi", "msmpeg4_2audio.avi"})
    {
        // Both layouts must give the same film values; only the check on the index's place depends
        // on idx1 being there.
        for (const bool keepIdx1 : {true, false})
        {
            SCOPED_TRACE(name);
            SCOPED_TRACE(keepIdx1);
            QFile source(AviPath(name));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            OpenDmlFilm::Options options;
            // The parts must be shorter than the film, or the first part's count would equal the
            // total and the test could not tell which one was read.
            options.framesPerPart = 30;
            options.keepIdx1 = keepIdx1;
            const OpenDmlFilm::Film film = OpenDmlFilm::Make(source.readAll(), options);
            ASSERT_FALSE(film.bytes.isEmpty());
            const QString path = TestPath(QStringLiteral("opendml.avi"));
            QFile out(path);
            // The same path is used in all four rounds, so the previous film has to be cut off.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(film.bytes), film.bytes.size());
            // Closing writes out what is still buffered before the reader opens the file by its
            // path.
            out.close();

            clsAVIInfo whole, parts;
            ASSERT_TRUE(whole.ReadFile(AviPath(name)));
            ASSERT_TRUE(parts.ReadFile(path));
            EXPECT_EQ(parts.numFrames(), film.videoFrames);
            // Makes sure that the film really was split and that the count is not the one in the
            // main header.
            EXPECT_NE(parts.numFrames(), film.firstPartFrames);
            EXPECT_EQ(parts.numFrames(), whole.numFrames());
            EXPECT_EQ(parts.PlayLength(), whole.PlayLength());
            EXPECT_EQ(parts.FrameRate(), whole.FrameRate());
            EXPECT_EQ(parts.Width(), whole.Width());
            EXPECT_EQ(parts.Height(), whole.Height());
            EXPECT_EQ(parts.NumStreams(), whole.NumStreams());
            EXPECT_EQ(parts.VideoCodec(), whole.VideoCodec());
            EXPECT_EQ(parts.VideoCodec2(), whole.VideoCodec2());
            EXPECT_EQ(parts.AllAudio(), whole.AllAudio());
            // Stops here on a difference, since the loop below uses one index for both lists.
            ASSERT_EQ(parts.InfoItems().size(), whole.InfoItems().size());
            for (qsizetype i = 0; i < whole.InfoItems().size(); ++i)
            {
                EXPECT_EQ(parts.InfoItems()[i].id, whole.InfoItems()[i].id);
                EXPECT_EQ(parts.InfoItems()[i].text, whole.InfoItems()[i].text);
            }
            EXPECT_EQ(parts.FileSize(), film.bytes.size());
            EXPECT_EQ(film.bytes.mid(parts.MovieOffset(), 4), QByteArray("movi"));
            if (keepIdx1)
            {
                EXPECT_EQ(film.bytes.mid(parts.IndexOffset(), 4), QByteArray("idx1"));
            }

            TechnicalTexts a = MakeTechnicalTexts(whole), b = MakeTechnicalTexts(parts);
            // The text follows the rebuilt file's own size, so it is checked against that and not
            // against the original film.
            EXPECT_EQ(b.m_sFileLen, QString::number(film.bytes.size() / 1024));
            a.m_sFileLen = b.m_sFileLen;
            EXPECT_EQ(b.m_sTime, a.m_sTime);
            EXPECT_EQ(b.m_sTimeMS, a.m_sTimeMS);
            EXPECT_EQ(b.m_sFPS, a.m_sFPS);
            EXPECT_EQ(b.m_sAudioFormat, a.m_sAudioFormat);
            EXPECT_EQ(b.g_sVideo, a.g_sVideo);
            EXPECT_EQ(b.m_sResolution, a.m_sResolution);
        }
    }
}

// Films written by ffmpeg with its own default tags: each tag has a name.
TEST(RealFiles, FfmpegsDefaultTagsHaveNames)
{
    // The folder and the films in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        // The encoder goes to ffmpeg, the tag is what ffprobe must then report, and the text is
        // what the reader must make of it. Case matters: "mpg2" stays in small letters.
        const char *encoder;
        const char *tag;
        const char *text;
    } cases[] = {
        {"mpeg4", "FMP4", "FMP4 - FFmpeg MPEG-4 (FMP4)"},
        {"mpeg2video", "mpg2", "mpg2 - MPEG-2 video (mpg2)"},
        {"ffv1", "FFV1", "FFV1 - FFmpeg video codec #1 (lossless) (FFV1)"},
        {"flv", "FLV1", "FLV1 - Sorenson H.263 (Flash) (FLV1)"},
        {"wmv2", "WMV2", "WMV2 - Windows Media Video 8 (WMV2)"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.encoder);
        const QString path = dir.filePath(QLatin1String(c.encoder) + QStringLiteral(".avi"));
        QProcess ffmpeg;
        // The picture comes from ffmpeg's own test source, 10 frames in one second, so no input
        // file is needed. No tag is given, which leaves the choice to ffmpeg.
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                                "-i", "testsrc2=size=160x120:rate=10:duration=1",
                                                "-c:v", QLatin1String(c.encoder), path});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        const QJsonArray streams = Probe(path)[QStringLiteral("streams")].toArray();
        // Guards the access to the first stream below.
        ASSERT_EQ(streams.size(), 1);
        // Checked before the reader's text, so that another default tag in ffmpeg can be told
        // apart from a missing name.
        EXPECT_EQ(Tag(streams[0].toObject()), QLatin1String(c.tag));
        clsAVIInfo r;
        ASSERT_TRUE(r.ReadFile(path));
        EXPECT_EQ(VideoText(r), QLatin1String(c.text));
    }
}

namespace
{
// Makes three seconds of test picture with a 440 Hz tone and returns the path, or a null string
// when ffmpeg fails or takes over a minute. The audio options stand just before the output path,
// because ffmpeg applies options to the file that follows them.
QString MakeFilm(const QString &path, const QStringList &audio)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc2=size=160x120:rate=10:duration=3", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=3:sample_rate=44100", "-c:v", "mpeg4"} +
                     audio + QStringList{path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// nAvgBytesPerSec of the first audio stream's format.
quint32 HeaderBytesPerSecond(const QByteArray &file)
{
    const qsizetype auds = file.indexOf("auds");
    // The format chunk follows its stream's header, so the search starts at the audio stream's
    // type and passes over the video stream's format.
    const qsizetype strf = file.indexOf("strf", auds);
    // The field ends 20 bytes after the start of the chunk: 8 of chunk header and 12 of format.
    // The value for failure is not 0, because 0 is what the caller looks for.
    if (auds < 0 || strf < 0 || strf + 20 > file.size())
        return 0xFFFFFFFF;
    // The first 8 skips the chunk's id and size, the second the format tag, the channel count and
    // the sample rate (2 + 2 + 4 bytes).
    const auto *p = reinterpret_cast<const unsigned char *>(file.constData() + strf + 8 + 8);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
} // namespace

// MP3 of a varying rate, as ffmpeg writes it into an AVI, says 0 bytes a second:
// the rate is the stream's bytes in the index over its length, or without an
// index the rate of its first frame.
TEST(RealFiles, AnMp3StreamThatStatesNoRateIsMeasured)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFilm(dir.filePath(QStringLiteral("vbr.avi")),
                                  {"-c:a", "libmp3lame", "-q:a", "4", "-ac", "2"});
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The premise of the test: if the header stated a rate, nothing would have to be measured.
    ASSERT_EQ(HeaderBytesPerSecond(bytes), 0u);

    // The audio is the second stream, after the video.
    const QJsonObject audio = Probe(path)[QStringLiteral("streams")].toArray()[1].toObject();
    const double kbps = audio[QStringLiteral("bit_rate")].toString().toDouble() / 1000;
    ASSERT_GT(kbps, 8);
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(path));
    // The room is 5 percent and 1 kbps more: at 60 kbps the result may be off by 4.
    EXPECT_NEAR(double(r.KBytePerSec()), kbps, kbps * 0.05 + 1);
    EXPECT_EQ(r.AllAudio(),
              QStringLiteral("44100 Stereo MPEG Layer-3 (~%1kbps)").arg(r.KBytePerSec()));

    // Without its index (renamed away) the first frame's header tells the rate.
    const qsizetype idx1 = bytes.lastIndexOf("idx1");
    // The last match is taken because the index lies behind the film data, where the same four
    // letters could turn up by chance.
    ASSERT_GT(idx1, 0);
    // The new id is just as long, so sizes and offsets in the file stay valid; JUNK marks a chunk
    // that readers pass over.
    bytes.replace(idx1, 4, "JUNK");
    const QString unindexed = dir.filePath(QStringLiteral("noindex.avi"));
    QFile out(unindexed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    clsAVIInfo u;
    ASSERT_TRUE(u.ReadFile(unindexed));
    // These are the bit rates an MPEG-1 Layer III frame header can state. The first frame of a
    // varying stream may carry any of them, so the test asks only for a value from the list.
    const QList<qint64> layer3 = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    EXPECT_TRUE(layer3.contains(u.KBytePerSec())) << u.KBytePerSec();
    EXPECT_EQ(u.AllAudio(),
              QStringLiteral("44100 Stereo MPEG Layer-3 (~%1kbps)").arg(u.KBytePerSec()));

    // A rate the header states is kept as it stands.
    const QString constant = MakeFilm(dir.filePath(QStringLiteral("cbr.avi")),
                                      {"-c:a", "libmp3lame", "-b:a", "128k", "-ac", "2"});
    // MakeFilm reports failure through an empty path, so this comes before the reader is given the
    // file.
    ASSERT_FALSE(constant.isEmpty());
    clsAVIInfo c;
    ASSERT_TRUE(c.ReadFile(constant));
    EXPECT_EQ(c.AllAudio(), QStringLiteral("44100 Stereo MPEG Layer-3 (~128kbps)"));
}
