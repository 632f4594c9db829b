// The stream details a media centre lists (HDR type, every audio stream's
// codec, channels and language, every subtitle stream) against ffprobe's
// reading of films made at test time, by the header readers and by
// libavformat.
#include "media/StreamDetails.h"
#include "StreamFilms.h"
#include "media/ContainerInfo.h"
#include "media/clsAVIInfo.h"
#include "platform/ContainerProbe.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// gtest builds a new fixture object for each test, so the directory of films and the outcome of
// making them are kept in static members. They are filled once before the first test and shared by
// the tests of the suite.
class StreamDetails : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The text returned is empty on success. It is kept here and checked in SetUp, so that a
        // test reports the reason itself.
        s_error = StreamFilms::MakeAll(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the directory from disk with the films in it.
        delete s_dir;
        s_dir = nullptr;
    }
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on to read
    // films that could not be made.
    void SetUp() override { ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString(); }
    static QString Path(const QString &name) { return QDir(s_dir->path()).filePath(name); }

    static QTemporaryDir *s_dir;
    static QString s_error;
};
QTemporaryDir *StreamDetails::s_dir = nullptr;
QString StreamDetails::s_error;

// Dolby Vision side data is looked for first and wins over the transfer function: a stream with a
// DOVI record and smpte2084 counts as dolbyvision, not hdr10. Without either mark the result is a
// null string.
QString ExpectedHdr(const QJsonObject &video)
{
    for (const QJsonValue &side : video[QStringLiteral("side_data_list")].toArray())
    {
        if (side[QStringLiteral("side_data_type")].toString().contains(QStringLiteral("DOVI")))
            return QStringLiteral("dolbyvision");
    }
    const QString transfer = video[QStringLiteral("color_transfer")].toString();
    return transfer == QLatin1String("smpte2084")      ? QStringLiteral("hdr10")
           : transfer == QLatin1String("arib-std-b67") ? QStringLiteral("hlg")
                                                       : QString();
}

// A missing language tag and "und" both become an empty string, so the two ways of saying
// "unknown" compare as equal.
QString Language(const QJsonObject &stream)
{
    // Indexing a missing "tags" object gives an undefined value and then an empty string, so no
    // check for its presence is needed.
    const QString l = stream[QStringLiteral("tags")][QStringLiteral("language")].toString();
    return l == QLatin1String("und") ? QString() : l;
}

// The values ffprobe gives, in the reader's terms.
void ExpectLikeFfprobe(const QString &path, const QString &hdr, const QList<StreamTrack> &audio,
                       const QList<StreamTrack> &subtitles)
{
    const QJsonObject probe = StreamFilms::Probe(path);
    QString wantHdr;
    QList<StreamTrack> wantAudio;
    QList<StreamTrack> wantSubtitles;
    bool video = false;
    for (const QJsonValue &v : probe[QStringLiteral("streams")].toArray())
    {
        const QJsonObject s = v.toObject();
        const QString type = s[QStringLiteral("codec_type")].toString();
        const QString codec = s[QStringLiteral("codec_name")].toString();
        // The first video stream alone decides the HDR type. A later one matches none of the
        // branches and is passed over.
        if (type == QLatin1String("video") && !video)
        {
            video = true;
            wantHdr = ExpectedHdr(s);
        }
        else if (type == QLatin1String("audio"))
            wantAudio.append({codec, s[QStringLiteral("channels")].toInt(), Language(s)});
        else if (type == QLatin1String("subtitle"))
            wantSubtitles.append({codec, 0, Language(s)});
    }
    // Without this check an empty probe would agree with a reader that found nothing. A fatal
    // failure here leaves this helper only; the caller's loop goes on with the next film.
    ASSERT_TRUE(video) << path.toStdString();
    EXPECT_EQ(hdr, wantHdr);
    // The sizes must match before the loop, which indexes both lists by the length of the first.
    // The order of the streams is compared too, as each is checked against the one at the same
    // place.
    ASSERT_EQ(audio.size(), wantAudio.size());
    for (qsizetype i = 0; i < audio.size(); ++i)
    {
        EXPECT_EQ(audio[i].Codec, wantAudio[i].Codec) << i;
        EXPECT_EQ(audio[i].Channels, wantAudio[i].Channels) << i;
        EXPECT_EQ(audio[i].Language, wantAudio[i].Language) << i;
    }
    // Subtitle tracks are compared by codec and language only; the 0 channels given to the wanted
    // ones is a filler.
    ASSERT_EQ(subtitles.size(), wantSubtitles.size());
    for (qsizetype i = 0; i < subtitles.size(); ++i)
    {
        EXPECT_EQ(subtitles[i].Codec, wantSubtitles[i].Codec) << i;
        EXPECT_EQ(subtitles[i].Language, wantSubtitles[i].Language) << i;
    }
}

TEST_F(StreamDetails, HeaderReadersAgreeWithFfprobe)
{
    for (const QString &name : StreamFilms::Names())
    {
        // The helper's failures do not all name the film, so the trace adds it to each message.
        SCOPED_TRACE(name.toStdString());
        clsAVIInfo reader;
        ASSERT_TRUE(reader.ReadFile(Path(name)));
        ExpectLikeFfprobe(Path(name), reader.HdrType(), reader.AudioStreams(),
                          reader.SubtitleStreams());
    }
}

TEST_F(StreamDetails, LibavformatAgreesWithFfprobe)
{
    for (const QString &name : StreamFilms::Names())
    {
        SCOPED_TRACE(name.toStdString());
        ProbedContainer probe;
        ASSERT_TRUE(ProbeContainer(Path(name),
                                   QString::fromLatin1(kContainerFormats) + QStringLiteral(",avi"),
                                   20000, probe));
        AviInfoValues values;
        // Going through ValuesFromProbe puts the conversion under test along with the probe
        // itself.
        ValuesFromProbe(probe, Path(name), values);
        ExpectLikeFfprobe(Path(name), values.HdrType, values.AudioStreams, values.SubtitleStreams);
    }
}

TEST_F(StreamDetails, MarkedFilmsHaveTheirHdrType)
{
    // A check of the oracle too: ffprobe must see what the films were made with.
    const struct
    {
        const char *name;
        const char *hdr;
    } cases[] = {{"h264_langs.mkv", ""},
                 {"hevc_langs.mp4", ""},
                 {"hdr10.mkv", "hdr10"},
                 {"hdr10.mp4", "hdr10"},
                 {"hlg.mkv", "hlg"},
                 {"hlg.mp4", "hlg"},
                 {"dolbyvision.mp4", "dolbyvision"},
                 {"dolbyvision.mkv", "dolbyvision"},
                 {"hdr10_vui.mkv", "hdr10"},
                 {"hlg_vui.mp4", "hlg"}};
    for (const auto &c : cases)
    {
        clsAVIInfo reader;
        ASSERT_TRUE(reader.ReadFile(Path(QString::fromLatin1(c.name)))) << c.name;
        // The "" in the table also matches a null string, since QString's == makes no difference
        // between null and empty.
        EXPECT_EQ(reader.HdrType(), QString::fromLatin1(c.hdr)) << c.name;
    }
}

// The rows with an empty codec have only the FourCC to go by, in either case of letters. Where
// both are given the codec name mostly stands, but mpeg4 is refined by the FourCC: with XVID it
// becomes xvid, with MP4V it stays mpeg4.
TEST(StreamDetailsNames, MediaCentreCodecs)
{
    const struct
    {
        const char *codec;
        const char *fourcc;
        const char *want;
    } video[] = {{"", "XVID", "xvid"},
                 {"", "xvid", "xvid"},
                 {"", "DX50", "divx"},
                 {"", "DIVX", "divx"},
                 {"", "H264", "h264"},
                 {"", "DIV3", "msmpeg4v3"},
                 {"mpeg4", "XVID", "xvid"},
                 {"mpeg4", "MP4V", "mpeg4"},
                 {"h264", "avc1", "h264"},
                 {"hevc", "hvc1", "hevc"},
                 {"mpeg2video", "MPG2", "mpeg2video"},
                 {"vp9", "VP90", "vp9"},
                 {"av1", "AV01", "av1"}};
    for (const auto &c : video)
        EXPECT_EQ(
            MediaCentreVideoCodec(QString::fromLatin1(c.codec), QString::fromLatin1(c.fourcc)),
            QString::fromLatin1(c.want))
            << c.codec << "/" << c.fourcc;
    EXPECT_EQ(MediaCentreAudioCodec(QStringLiteral("dts")), QStringLiteral("dca"));
    EXPECT_EQ(MediaCentreAudioCodec(QStringLiteral("pcm_s16le")), QStringLiteral("pcm"));
    EXPECT_EQ(MediaCentreAudioCodec(QStringLiteral("eac3")), QStringLiteral("eac3"));
    EXPECT_EQ(AviAudioCodec(0x55), QStringLiteral("mp3"));
    EXPECT_EQ(AviAudioCodec(0x2000), QStringLiteral("ac3"));
    // An unlisted format tag gives an empty string and not a guessed name.
    EXPECT_EQ(AviAudioCodec(0x1234), QString());
}

TEST(StreamDetailsNames, HdrTypeAndLanguage)
{
    EXPECT_EQ(HdrTypeOf(1, false), QString());
    EXPECT_EQ(HdrTypeOf(16, false), QStringLiteral("hdr10"));
    EXPECT_EQ(HdrTypeOf(18, false), QStringLiteral("hlg"));
    // The flag outranks the number: 16 alone is hdr10, 16 with the flag is dolbyvision, the same
    // precedence ExpectedHdr applies.
    EXPECT_EQ(HdrTypeOf(16, true), QStringLiteral("dolbyvision"));
    EXPECT_EQ(StreamLanguage(QStringLiteral("und")), QString());
    EXPECT_EQ(StreamLanguage(QStringLiteral("RUS")), QStringLiteral("rus"));
}
} // namespace
