#include "platform/VideoDecoder.h"
#include "VideoOracle.h"

#include "TestFiles.h"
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
};

const Film kFilms[] = {
    {"mpeg4_mp3.avi", true},      {"mjpeg.avi", true},     {"rawvideo.avi", false},
    {"msmpeg4_2audio.avi", true}, {"h264.avi", true},      {"gst_mjpeg.avi", true},
    {"фильм.avi", true},          {"mpeg4_bframes.avi", true},
};

VideoDecoder::Limits Through(bool own)
{
    VideoDecoder::Limits limits;
    limits.ownAviIndex = own;
    return limits;
}

// Both paths on one file: the same counts, key frames and codec, and every
// frame the same bytes, read in order and then from the end backwards (each
// step back seeks).
void ExpectSameFrames(const QString &path, bool ownAtOpen)
{
    VideoDecoder own(Through(true));
    VideoDecoder libav(Through(false));
    ASSERT_TRUE(own.Open(path).IsOk()) << own.LastError().toStdString();
    ASSERT_TRUE(libav.Open(path).IsOk()) << libav.LastError().toStdString();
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
        const QImage a = own.Frame(n);
        const QImage b = libav.Frame(n);
        ASSERT_EQ(a.isNull(), b.isNull()) << "frame " << n;
        EXPECT_TRUE(a == b) << "frame " << n << " differs";
    }
}

TEST(VideoDecoderAvi, OwnIndexGivesLibavformatsFramesOnEveryTestFilm)
{
    for (const Film &film : kFilms)
    {
        SCOPED_TRACE(film.name);
        ExpectSameFrames(AviPath(QString::fromUtf8(film.name)), film.ownIndex);
    }
}

// One idx1 entry of the video stream, found by its place among them.
qsizetype VideoEntry(const QByteArray &bytes, int which)
{
    const qsizetype idx1 = bytes.lastIndexOf("idx1");
    EXPECT_GT(idx1, 0);
    int seen = 0;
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
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (8 * i) & 0xFF);
}

quint32 U32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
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
            d.Frame(n); // what libavformat makes of the damage is compared above
        EXPECT_FALSE(d.ReadsOwnAviIndex()); // stepping met the damage
    }
}

} // namespace
