#include "AviBytes.h"
#include "media/clsAVIInfo.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace avibytes;

// Files past 2 GiB (OpenDML) are laid out in a sparse source rather than
// written to disk: the header of the first RIFF chunk, its movi list and
// index, and the extension chunks behind them.
namespace
{
constexpr qint64 kGiB = qint64(1) << 30;

// The RIFF header of a first chunk of `riffSize` bytes and its header list.
QByteArray Head(qint64 riffSize)
{
    return Code("RIFF") + U32(quint32(riffSize - 8)) + Code("AVI ") +
           List("hdrl", Avih(40000, 90000, 2, 720, 304) + VideoStream(Code("XVID"), Code("XVID")) +
                            AudioStream(0x2000, 6, 48000, 56000));
}

// A first RIFF chunk whose movi list ends at `moviEnd`, an idx1 chunk behind
// it and `tail` behind that.
SparseSource Layout(qint64 length, qint64 moviEnd, const QByteArray &tail)
{
    SparseSource source(length);
    const QByteArray head = Head(moviEnd + 72);
    const qint64 moviAt = head.size();
    source.Put(0, head);
    source.Put(moviAt, Code("LIST") + U32(quint32(moviEnd - moviAt - 8)) + Code("movi"));
    source.Put(moviEnd, Chunk("idx1", QByteArray(64, '\1')) + tail);
    return source;
}
} // namespace

TEST(LargeAvi, MovieListOverOneGiBIsWalkedToItsIndex)
{
    const qint64 moviEnd = qint64(1200) * 1024 * 1024;
    SparseSource source = Layout(moviEnd + 72, moviEnd, {});
    clsAVIInfo r;
    QSignalSpy spy(&r, &clsAVIInfo::ReadError);
    ASSERT_TRUE(r.ReadFrom(source, QStringLiteral("big.avi")));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(r.IndexOffset(), moviEnd);
    EXPECT_EQ(r.FileSize(), moviEnd + 72);
    EXPECT_EQ(r.numFrames(), 90000);
    EXPECT_EQ(r.PlayLength(), 3600);
    EXPECT_EQ(r.AllAudio(), QStringLiteral("48000 6Ch Fast Multimedia AG DVM (AC3) (~448kbps)"));
}

TEST(LargeAvi, OpenDmlFileStopsAtTheLimitWithValuesFromTheMainHeader)
{
    // First RIFF of 1 GiB, then a RIFF AVIX of 2 GiB: the walk meets the
    // limit at the second one and keeps what it read.
    const qint64 moviEnd = kGiB - 72;
    const QByteArray avix = Code("RIFF") + U32(quint32(2 * kGiB - 8)) + Code("AVIX");
    SparseSource source = Layout(3 * kGiB, moviEnd, avix);
    clsAVIInfo r;
    QSignalSpy spy(&r, &clsAVIInfo::ReadError);
    ASSERT_TRUE(r.ReadFrom(source, QStringLiteral("odml.avi")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("File too large to parse"));
    EXPECT_EQ(r.FileSize(), 3 * kGiB);
    EXPECT_EQ(r.IndexOffset(), moviEnd);
    EXPECT_EQ(r.Width(), 720);
    EXPECT_EQ(r.numFrames(), 90000);
    EXPECT_EQ(r.VideoCodec(), QStringLiteral("XVID"));
}

TEST(LargeAvi, MovieListReachingTheLimitStillGivesTrue)
{
    const qint64 moviEnd = 2 * kGiB + 100;
    SparseSource source = Layout(moviEnd + 72, moviEnd, {});
    clsAVIInfo r;
    QSignalSpy spy(&r, &clsAVIInfo::ReadError);
    ASSERT_TRUE(r.ReadFrom(source, QStringLiteral("huge.avi")));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(r.IndexOffset(), 0);
    EXPECT_EQ(r.numFrames(), 90000);
}

TEST(LargeAvi, LimitBeforeTheMovieListGivesFalse)
{
    // A junk chunk of almost 2 GiB in the header list.
    SparseSource source(3 * kGiB);
    QByteArray head =
        Chunk("RIFF", Code("AVI ") + List("hdrl", Avih(40000, 25, 1, 320, 240) +
                                                      VideoStream(Code("XVID"), Code("XVID"))));
    source.Put(0, head + Code("JUNK") + U32(0x7FFFFFF0));
    source.Put(head.size() + 8 + 0x7FFFFFF0, Chunk("LIST", Code("movi")));
    clsAVIInfo r;
    QSignalSpy spy(&r, &clsAVIInfo::ReadError);
    EXPECT_FALSE(r.ReadFrom(source, QStringLiteral("junk.avi")));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(r.FileSize(), 0);
}
