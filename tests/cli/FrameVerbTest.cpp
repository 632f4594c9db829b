/*
 * Checks the frame command, which must write one frame of a video as BMP or JPEG and return status
 * 0, 1 or 2. Most tests call FrameVerb in the same process through Frame, which captures the error
 * text, and compare the written file with the same frame decoded directly by VideoDecoder. The
 * last two take other ways in: RunCli with a C argument array, and the built program as a child
 * process.
 */
#include "cli/FrameVerb.h"
#include "cli/Cli.h"
#include "media/FrameDib.h"
#include "platform/VideoDecoder.h"

#include "StatusValues.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

QString Avi(const char *name)
{
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

struct Result
{
    int status;
    QString err;
};

// Runs the verb with a temporary file as its error stream. The rewind is needed because writing
// leaves the position at the end, where a read would find nothing. Closing the QFile leaves a FILE
// it was handed open, hence the separate fclose.
Result Frame(const QStringList &args)
{
    FILE *err = std::tmpfile();
    const int status = FrameVerb(args, err);
    std::rewind(err);
    QFile f;
    f.open(err, QIODevice::ReadOnly);
    const QString text = QString::fromLocal8Bit(f.readAll());
    f.close();
    std::fclose(err);
    return {status, text};
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage Decoded(const char *name, int n)
{
    VideoDecoder d;
    EXPECT_TRUE(d.Open(Avi(name)).IsOk());
    return DecodedFrame(d, n);
}

// Mean absolute difference per colour byte: 0 for equal pictures, 255 at most. Rows are fetched
// one by one because scan lines may end in padding. Both pictures must have the same size and not
// be empty, since the loops follow `a` and the sum is divided by its area.
double MeanError(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width() * 3; ++c)
            sum += std::abs(int(x.constScanLine(r)[c]) - int(y.constScanLine(r)[c]));
    return sum / (double(x.width()) * x.height() * 3);
}

TEST(FrameVerb, BmpIsTheFrameBehindTheTwoHeaders)
{
    const QString out = TestPath("f.bmp");
    const Result r = Frame({Avi("h264.avi"), "45", out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray bmp = Bytes(out);
    EXPECT_EQ(bmp, BmpFileFromDib(DibFromImage(Decoded("h264.avi", 45))));
    // 54 is the 14-byte file header plus the 40-byte info header. A row of 640 pixels takes 1920
    // bytes, a multiple of 4, so there is no padding and the file has 54 + 691200 = 691254 bytes.
    EXPECT_EQ(bmp.size(), 54 + 640 * 3 * 360);
    EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB888),
              Decoded("h264.avi", 45));
}

TEST(FrameVerb, JpgInAnyCaseIsJpegAtTheQuality)
{
    for (const char *name : {"f.jpg", "F.JPG", "g.Jpg"})
    {
        const QString out = TestPath(QString::fromLatin1(name));
        const Result r = Frame({Avi("mpeg4_mp3.avi"), "60", out});
        ASSERT_EQ(r.status, 0) << name << r.err.toStdString();
        const QByteArray jpeg = Bytes(out);
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << name;
        const QImage back = QImage::fromData(jpeg, "JPEG");
        ASSERT_EQ(back.size(), QSize(320, 240));
        EXPECT_LT(MeanError(back, Decoded("mpeg4_mp3.avi", 60)), 6.0) << name;
    }
    ASSERT_EQ(Frame({Avi("mpeg4_mp3.avi"), "60", TestPath("low.jpg"), "--quality", "15"}).status,
              0);
    ASSERT_EQ(Frame({Avi("mpeg4_mp3.avi"), "60", TestPath("high.jpg"), "--quality=95"}).status, 0);
    // f.jpg was written by the loop above without --quality, so the default must give a size
    // between those of 15 and 95.
    EXPECT_LT(Bytes(TestPath("low.jpg")).size(), Bytes(TestPath("f.jpg")).size());
    EXPECT_LT(Bytes(TestPath("f.jpg")).size(), Bytes(TestPath("high.jpg")).size());
}

TEST(FrameVerb, AFrameThatCannotBeHadIsStatus1)
{
    const QString out = TestPath("none.bmp");
    struct Case
    {
        QString file;
        QString frame;
        const char *said;
    } const cases[] = {
        {Avi("mjpeg.avi"), "50", "frame 50 cannot be decoded"},
        {Avi("mjpeg.avi"), "2000000", "frame 2000000 cannot be decoded"},
        {TestPath("missing.avi"), "0", "cannot open the video"},
        {QString::fromUtf8(TVK_SOURCE_DIR "/CMakeLists.txt"), "0", "cannot open the video"},
    };
    for (const Case &c : cases)
    {
        const Result r = Frame({c.file, c.frame, out});
        EXPECT_EQ(r.status, 1) << c.said;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(c.file)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // Here the video and the frame number are good, and the missing directory makes the run fail.
    const Result unwritable = Frame({Avi("mjpeg.avi"), "1", TestPath("no/such/dir/f.bmp")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains(QLatin1String("cannot write the frame")));
}

// The line names the decoder's reason beside the frame count.
TEST(FrameVerb, AFrameThatCannotBeHadSaysWhy)
{
    const Result r = Frame({Avi("mjpeg.avi"), "50", TestPath("none.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String(
        "frame 50 cannot be decoded (beyond the last frame; the video has ")))
        << r.err.toStdString();
}

TEST(FrameVerb, WrongCommandLinesAreStatus2)
{
    const QString a = Avi("mjpeg.avi");
    const QString o = TestPath("x.bmp");
    // The cases go from too few or too many arguments to a frame that is negative or not a number,
    // then to --quality without a value, outside its range at either end, or not a number. No case
    // may create the output, so one check after the loop is enough.
    const QList<QStringList> cases = {
        {},
        {a, "1"},
        {a, "1", o, "extra"},
        {a, "one", o},
        {a, "-1", o},
        {a, "1", o, "--quality"},
        {a, "1", o, "--quality", "0"},
        {a, "1", o, "--quality=101"},
        {a, "1", o, "--quality", "high"},
    };
    for (const QStringList &args : cases)
    {
        const Result r = Frame(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("usage: tvk frame FILE N OUT")));
    }
    EXPECT_FALSE(QFile::exists(o));
}

TEST(FrameVerb, RunCliDispatchesTheVerb)
{
    // argv holds bare pointers into these arrays, so they must outlive the RunCli call.
    const QByteArray file = Avi("rawvideo.avi").toLocal8Bit();
    const QByteArray out = TestPath("cli.bmp").toLocal8Bit();
    char verb[] = "frame";
    char program[] = "tvk";
    char n[] = "3";
    char *argv[] = {
        program, verb, const_cast<char *>(file.constData()), n, const_cast<char *>(out.constData()),
        nullptr};
    EXPECT_EQ(RunCli(5, argv), 0);
    EXPECT_EQ(Bytes(TestPath("cli.bmp")), BmpFileFromDib(DibFromImage(Decoded("rawvideo.avi", 3))));
}

// The real program, with no window system at all: the verb needs none.
TEST(FrameVerb, TheProgramRunsTheVerbWithoutAWindowSystem)
{
    const QString tvk = QDir(QString::fromUtf8(TVK_TEST_BUILD_DIR)).filePath("../../src/tvk");
    if (!QFile::exists(tvk))
        GTEST_SKIP() << "tvk is not built";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt has no platform plugin of this name, so a program that created a GUI application object
    // would abort at its start.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(tvk, {"frame", Avi("фильм.avi"), "10", TestPath("кадр.JPG")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(Bytes(TestPath("кадр.JPG")).startsWith("\xFF\xD8"));

    p.start(tvk, {"frame", Avi("фильм.avi"), "50", TestPath("past.bmp")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("frame 50 cannot be decoded"));
}

} // namespace
