// Films of a minute in the containers that number frames by time: opening
// reads a small part of the file, the count is the packets ffprobe counts,
// and frames far into the film, the last ones included, are ffmpeg's.
#include "StatusValues.h"
#include "VideoOracle.h"
#include "platform/VideoDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace VideoOracle;

namespace
{

struct LongFilm
{
    const char *name;
    const char *id;
    // ffmpeg's arguments after the inputs, before the output.
    const char *args;
    // Written to a pipe: Matroska then has no cues and no length.
    bool piped;
    // Opening reads a small part. Matroska with neither cues nor a length
    // has to be read through for its count.
    bool smallOpen = true;
};

const LongFilm kFilms[] = {
    {"long.mkv", "Matroska",
     "-c:v libx264 -preset ultrafast -g 50 -bf 2 -b:v 800k -c:a aac -f matroska", false},
    {"nocues.mkv", "MatroskaWithoutCues",
     "-c:v libx264 -preset ultrafast -g 50 -bf 2 -b:v 800k -c:a aac -f matroska", true, false},
    {"long.ts", "Ts", "-c:v libx264 -preset ultrafast -g 50 -bf 2 -b:v 800k -c:a mp2 -f mpegts",
     false},
    {"long.mpg", "ProgramStream", "-c:v mpeg2video -g 25 -bf 2 -b:v 800k -c:a mp2 -f vob", false},
    {"long.ogv", "Ogg", "-c:v libtheora -g 50 -b:v 800k -c:a libvorbis -f ogg", false},
    {"long.wmv", "Asf", "-c:v wmv2 -g 50 -b:v 800k -c:a wmav2 -f asf", false},
    {"long.flv", "Flv",
     "-c:v flv -g 50 -b:v 800k -c:a libmp3lame -ar 44100 -flvflags add_keyframe_index -f flv",
     false},
    // As ffmpeg writes FLV by default: no key frame list.
    {"plain.flv", "FlvWithoutIndex", "-c:v flv -g 50 -b:v 800k -c:a libmp3lame -ar 44100 -f flv",
     false},
};

// Made once into the build folder (a minute of 320x240 at 25 per second, a
// few MB), by a temporary name so that tests running at once never see half
// a file.
QString Made(const LongFilm &film)
{
    const QString dir = QStringLiteral(TVK_TEST_BUILD_DIR "/long-films");
    const QString path = dir + u'/' + QString::fromUtf8(film.name);
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QStringList args = {
        "-nostdin", "-v",    "error", "-y",
        "-f",       "lavfi", "-i",    "testsrc2=size=320x240:rate=25:duration=60",
        "-f",       "lavfi", "-i",    "sine=frequency=440:duration=60:sample_rate=48000"};
    args += QString::fromUtf8(film.args).split(u' ');
    QProcess p;
    if (film.piped)
    {
        args << QStringLiteral("pipe:1");
        p.setStandardOutputFile(part);
    }
    else
        args << part;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0 || !QFile::rename(part, path))
    {
        QFile::remove(part);
        return {};
    }
    return path;
}

class EachLongFilm : public testing::TestWithParam<LongFilm>
{
};

std::string FilmName(const testing::TestParamInfo<LongFilm> &info)
{
    return info.param.id;
}

void PrintTo(const LongFilm &film, std::ostream *os)
{
    *os << film.name;
}

} // namespace

TEST_P(EachLongFilm, OpensFromHeadAndTailAndGivesFfmpegsFrames)
{
    const QString path = Made(GetParam());
    ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make " << GetParam().name;
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 4 << 20);

    // Matroska through libavformat here; its own reading is VideoDecoderMkvTest's.
    VideoDecoder::Limits byLibav;
    byLibav.ownMkvIndex = false;
    VideoDecoder d(byLibav);
    const Status opened = d.Open(path);
    ASSERT_TRUE(opened.IsOk()) << opened.error.toStdString();
    EXPECT_TRUE(d.NumbersFramesByTime());
    // The probe of the first seconds, the first frame and the tail.
    if (GetParam().smallOpen)
    {
        EXPECT_LT(d.BytesRead(), size / 4) << "of " << size;
    }

    const std::vector<bool> flags = FfprobeKeyFlags(path);
    ASSERT_EQ(d.FrameCount(), int64_t(flags.size()));
    const int64_t count = d.FrameCount();
    std::vector<int64_t> keys;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            keys.push_back(int64_t(i));
    ASSERT_GE(keys.size(), 2u);
    const int64_t middle = count / 2 + 3;
    const auto after = std::lower_bound(keys.begin(), keys.end(), middle);
    EXPECT_EQ(d.NextKeyFrame(middle), after == keys.end() ? -1 : *after);
    EXPECT_EQ(d.PrevKeyFrame(middle), *(std::upper_bound(keys.begin(), keys.end(), middle) - 1));
    EXPECT_EQ(d.PrevKeyFrame(count - 1), keys.back());
    EXPECT_EQ(d.NextKeyFrame(keys.back() + 1), -1);

    for (const int64_t n : {middle, count - 2, count - 1, middle - 1, int64_t(1)})
    {
        QString error;
        const QImage ours = DecodedFrame(d, n, error);
        ASSERT_FALSE(ours.isNull()) << "frame " << n << ": " << error.toStdString();
        const QImage theirs = FfmpegFrame(path, n, ours.width(), ours.height());
        ASSERT_FALSE(theirs.isNull()) << "ffmpeg gave no frame " << n;
        EXPECT_GE(Psnr(ours, theirs), 40) << "frame " << n;
    }
    EXPECT_TRUE(DecodedFrame(d, count).isNull());
}

INSTANTIATE_TEST_SUITE_P(Timed, EachLongFilm, testing::ValuesIn(kFilms), FilmName);
