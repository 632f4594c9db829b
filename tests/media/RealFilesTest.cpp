/*
 * Reads real AVI files with clsAVIInfo and compares the results with what ffprobe reports for the
 * same files. The parameterised test turns ffprobe's JSON into the reader's own text forms through
 * the small helpers, then checks sizes, streams, title and chunk offsets. Three further tests
 * compare single files with fixed texts. The fixture files must exist in TVK_AVI_DIR, and ffprobe
 * must be runnable by name.
 */
#include "media/CodecNames.h"
#include "media/FourCC.h"
#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"
#include "platform/Rounding.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

// The real files of the fixture script against ffprobe's view of them.
namespace
{
// The Cyrillic name checks that paths outside ASCII get through, which is why AviPath decodes
// names as UTF-8.
const char *const kFiles[] = {"mpeg4_mp3.avi",      "mjpeg.avi", "rawvideo.avi",
                              "msmpeg4_2audio.avi", "h264.avi",  "gst_mjpeg.avi",
                              "фильм.avi"};

QString AviPath(const char *name)
{
    return QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

// Gives an empty object when ffprobe can't be run or prints no JSON; the caller then stops at its
// check for streams.
QJsonObject Probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
             QStringLiteral("json"), QStringLiteral("-show_streams"),
             QStringLiteral("-show_format"), path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// ffprobe writes a NUL byte of a tag as "[0]".
QString Tag(const QJsonObject &stream)
{
    // Uncompressed video has a tag of four zero bytes, so "[0][0][0][0]" becomes four NUL
    // characters, the form the reader gives too.
    QString tag = stream[QStringLiteral("codec_tag_string")].toString();
    return tag.replace(QStringLiteral("[0]"), QString(QChar(0)));
}

// Turns a fraction such as "30000/1001" into 29.97; text without exactly one slash gives 0.
double Rate(const QString &fraction)
{
    const QStringList parts = fraction.split(u'/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

// Builds the text expected from AllAudio for one stream. ChannelsText and AudioTagName belong to
// the program itself, so a wrong name in them would go unnoticed here; the fixed texts further
// down cover some of them. The tag is hexadecimal text, hence base 16, and the bit rate is cut to
// whole kilobits: 352800 gives 352.
QString AudioDescription(const QJsonObject &s)
{
    const int channels = s[QStringLiteral("channels")].toInt();
    const quint16 tag =
        static_cast<quint16>(s[QStringLiteral("codec_tag")].toString().toUInt(nullptr, 16));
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
    ASSERT_FALSE(streams.isEmpty());

    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(path));
    // ffprobe writes the size as a JSON string, so it is parsed from text; toInt on the value
    // would give 0.
    EXPECT_EQ(r.FileSize(),
              probe[QStringLiteral("format")][QStringLiteral("size")].toString().toLongLong());
    EXPECT_EQ(r.NumStreams(), streams.size());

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
            // At 30000/1001 frames a second the frame time of 33366.67 is stored as 33367, which
            // reads back as 29.96973 instead of 29.97003. The exact check therefore uses the
            // rounded time, and the check against ffprobe's rate allows 0.001.
            EXPECT_DOUBLE_EQ(r.FrameRate(), 1e6 / usec);
            EXPECT_NEAR(r.FrameRate(), rate, 1e-3);
            // The length is in whole seconds and also comes from the rounded frame time, with
            // halves going to the even second.
            EXPECT_EQ(r.PlayLength(), RoundHalfEven(usec / 1e6 * frames));
            EXPECT_EQ(r.VideoCodec2(), Tag(s));
            EXPECT_EQ(r.VideoCodec(), Tag(s));
            EXPECT_EQ(r.BitDepth(), 24);
        }
        else if (s[QStringLiteral("codec_type")].toString() == QStringLiteral("audio"))
        {
            audio << AudioDescription(s);
            // With several audio streams, the reader's sample rate and channels are those of the
            // last one, while AllAudio lists them in file order.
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

    const QString title =
        probe[QStringLiteral("format")][QStringLiteral("tags")][QStringLiteral("title")].toString();
    // A file without a title gives an empty string on both sides, so this also checks that a
    // missing INFO entry reads as empty.
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), title);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // MovieOffset points at the list type "movi" itself, 8 bytes after the start of its LIST
    // chunk, whereas IndexOffset points at the start of the idx1 chunk.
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
    // The length is in whole kilobytes, rounded down.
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
    // One separator means two audio entries. The first is 22050 samples of 16 bits, 352.8 kbps,
    // shown as 352.
    EXPECT_EQ(r.AllAudio().count(QStringLiteral(", ")), 1);
    EXPECT_TRUE(r.AllAudio().startsWith(QStringLiteral("22050 Mono Microsoft PCM (~352kbps), ")));
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), QStringLiteral("Test Title"));
}

TEST(RealFiles, UncompressedVideo)
{
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(AviPath("rawvideo.avi")));
    // A codec of four NUL characters is not an empty string: its length is 4, and CodecToName has
    // to recognise it in that form.
    EXPECT_EQ(r.VideoCodec(), QString(4, QChar(0)));
    EXPECT_EQ(CodecToName(r.VideoCodec()), QStringLiteral("Uncompressed"));
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.AllAudio(), QString());
}
