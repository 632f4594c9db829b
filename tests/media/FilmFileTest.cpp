// Damaged, hostile and unusual film files: what the header reader and the
// frame source make of them.
#include "AviBytes.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "media/MediaState.h"
#include "media/TechnicalTexts.h"
#include "media/cAVIFrameExtract.h"
#include "media/clsAVIInfo.h"
#include "platform/VideoDecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace avibytes;

namespace
{
QString AviPath(const char *name)
{
    return QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString Write(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

// Runs `work` on a thread; when it has not returned within `seconds`, the
// FIFO at `fifo` is opened for writing, which frees an open() waiting on it.
template <typename T>
std::optional<T> Within(double seconds, const QString &fifo, std::function<T()> work)
{
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready)
        return result.get();
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    result.wait();
    if (fd >= 0)
        ::close(fd);
    return std::nullopt;
}

void PutU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}
} // namespace

TEST(FilmFile, ACutFileReportsItsLengthOnDisk)
{
    // The movi list and the index claim more than the cut file holds.
    const QByteArray whole = ReadAll(AviPath("mpeg4_mp3.avi"));
    const qsizetype cut = whole.size() * 3 / 5;
    const QString path = Write(QStringLiteral("cut.avi"), whole.left(cut));
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(path));
    EXPECT_EQ(r.FileSize(), cut);
    EXPECT_EQ(MakeTechnicalTexts(r).m_sFileLen, QString::number(cut / 1024));
}

TEST(FilmFile, OpenDmlTotalFramesGiveTheWholeFilm)
{
    // avih counts the first RIFF part's 200000 frames; dmlh all 540000 of them.
    const QByteArray odml = List("odml", Chunk("dmlh", U32(540000) + QByteArray(244, '\0')));
    AviMemorySource source(Avi(Avih(40000, 200000, 1, 720, 304),
                               VideoStream(Code("XVID"), Code("XVID")) + odml, Movi()));
    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFrom(source, QStringLiteral("six-hours.avi")));
    EXPECT_EQ(r.numFrames(), 540000);
    EXPECT_EQ(r.PlayLength(), 21600);
    EXPECT_EQ(MakeTechnicalTexts(r).m_sTime, QStringLiteral("06:00:00"));

    // Without a count in dmlh the main header's stands.
    const QByteArray empty = List("odml", Chunk("dmlh", QByteArray(248, '\0')));
    AviMemorySource plain(Avi(Avih(40000, 2500, 1, 720, 304),
                              VideoStream(Code("XVID"), Code("XVID")) + empty, Movi()));
    ASSERT_TRUE(r.ReadFrom(plain, QStringLiteral("short.avi")));
    EXPECT_EQ(r.numFrames(), 2500);
}

TEST(FilmFile, AFifoIsRefusedAtOnceEverywhere)
{
    const QString fifo = TestPath(QStringLiteral("film.avi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto header = Within<bool>(5, fifo, [&] { return clsAVIInfo().ReadFile(fifo); });
    ASSERT_TRUE(header.has_value()) << "the header reader waited for a writer";
    EXPECT_FALSE(*header);

    const auto opened = Within<int>(5, fifo, [&] { return VideoDecoder().Open(fifo).message; });
    ASSERT_TRUE(opened.has_value()) << "the frame source waited for a writer";
    EXPECT_EQ(*opened, VideoDecoder::kCannotOpen);

    // A folder named like a film is no film either.
    ASSERT_TRUE(QDir().mkpath(TestPath(QStringLiteral("folder.avi"))));
    EXPECT_EQ(VideoDecoder().Open(TestPath(QStringLiteral("folder.avi"))).message,
              VideoDecoder::kCannotOpen);
}

TEST(FilmFile, AFileThatIsAHoleAfterItsHeaderEndsThere)
{
    // A download of 4 GiB that stopped after its first 64 KiB: the header
    // claims a movi list of the whole size, the rest of the file is a hole.
    QByteArray head = ReadAll(AviPath("mjpeg.avi")).left(64 * 1024);
    const qsizetype movi = head.indexOf("movi") - 8;
    ASSERT_GT(movi, 0);
    const qint64 size = qint64(4) << 30;
    PutU32(head, 4, quint32(0xFFFFFFF0));
    PutU32(head, movi + 4, quint32(0x7FFFFFF0 - movi));
    const QString path = Write(QStringLiteral("stopped.avi"), head);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);

    QElapsedTimer clock;
    clock.start();
    VideoDecoder d;
    const Status opened = d.Open(path);
    ASSERT_TRUE(opened.IsOk()) << opened.error.toStdString();
    EXPECT_FALSE(DecodedFrame(d, 0).isNull());
    EXPECT_TRUE(DecodedFrame(d, d.FrameCount() + 100).isNull());
    EXPECT_LT(clock.elapsed(), 3000);

    clsAVIInfo r;
    ASSERT_TRUE(r.ReadFile(path));
    EXPECT_EQ(r.FileSize(), size); // the length on disk is still the file's
}

TEST(FilmFile, AGiantFrameSizeIsRefusedAtOnce)
{
    // Width 2,000,000,000 in the main header and the stream format of
    // uncompressed frames, whose size only the header tells.
    QByteArray bytes = ReadAll(AviPath("rawvideo.avi"));
    const qsizetype avih = bytes.indexOf("avih") + 8;
    const qsizetype strf = bytes.indexOf("strf") + 8;
    PutU32(bytes, avih + 32, 2000000000u);
    PutU32(bytes, strf + 4, 2000000000u);
    const QString path = Write(QStringLiteral("giant.avi"), bytes);

    QElapsedTimer clock;
    clock.start();
    VideoDecoder d;
    const Status opened = d.Open(path);
    EXPECT_EQ(opened.message, VideoDecoder::kCannotDecode) << opened.error.toStdString();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_LT(clock.elapsed(), 1000);

    cAVIFrameExtract frames;
    clock.restart();
    EXPECT_EQ(frames.setFilename(path).message, 9);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(frames.FrameImage(i * 10).isNull());
    EXPECT_LT(clock.elapsed(), 1000);
}
