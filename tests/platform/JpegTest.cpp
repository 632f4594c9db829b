/*
 * Tests the JPEG encoder and decoder through memory buffers and files. Gradient and the noise loop
 * make pictures with known content, Encode turns them into streams, and MeanError or exact bytes
 * judge the result. Qt's own JPEG reader and writer serve as the second opinion. FrameHeader finds
 * the segment holding size and components, which lets tests read those fields or alter them to
 * build streams that must be refused. The file tests look at what a save leaves on disk, and the
 * last test runs the codec on several threads.
 */
#include "platform/Jpeg.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace
{

// Red grows along x, green along y and blue along the diagonal, each from 0 to 255. The max(1,
// ...) keeps a side of one pixel, such as 1x1, from dividing by zero.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
    {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x)
        {
            row[3 * x] = uchar(255 * x / std::max(1, w - 1));
            row[3 * x + 1] = uchar(255 * y / std::max(1, h - 1));
            row[3 * x + 2] = uchar(255 * (x + y) / std::max(1, w + h - 2));
        }
    }
    return image;
}

// Mean difference per channel byte, on a scale of 0 to 255. Both pictures must be RGB888, and b at
// least as large as a, since the loops take their bounds from a.
double MeanError(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(a.width()) * a.height() * 3);
}

QByteArray Encode(const QImage &image, int quality)
{
    QByteArray buffer;
    // Starts at a value no buffer can have, so an encoder that leaves it unset fails the size
    // check below.
    int64_t size = -1;
    Status error;
    EXPECT_TRUE((error = EncodeJpegBuffer(image, buffer, size, quality)))
        << error.error.toStdString();
    EXPECT_EQ(size, buffer.size());
    return buffer;
}

// Offset of the frame header segment (after its marker), or -1.
qsizetype FrameHeader(const QByteArray &jpeg)
{
    // Skips the two-byte start marker. Each turn then expects 0xFF, a marker and a two-byte
    // length.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF)
    {
        const uchar marker = uchar(jpeg[at + 1]);
        // The frame headers for baseline, extended sequential and progressive JPEG.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return at + 2;
        // The length is big-endian and counts its own two bytes but not the marker, hence the
        // extra 2. A segment at offset 2 with length 16 is followed by one at 20.
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return -1;
}

// Changes only the size the header declares; the coded data still belongs to the old picture. The
// stream must have a frame header, since an offset of -1 is not handled.
QByteArray WithSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = FrameHeader(jpeg);
    // From the returned offset come two length bytes and one for precision, then height before
    // width, high byte first. A width of 10001 is stored as 39 and 17, as 39 * 256 + 17 = 10001.
    jpeg[sof + 3] = char(height >> 8);
    jpeg[sof + 4] = char(height);
    jpeg[sof + 5] = char(width >> 8);
    jpeg[sof + 6] = char(width);
    return jpeg;
}

} // namespace

TEST(Jpeg, RoundTripsAtEverySizeAndQuality)
{
    const struct
    {
        // The allowed mean error follows the quality: 60 at quality 1, but 2.5 at 100. The 3x500
        // and 17x13 cases have sides that do not fill whole 8x8 blocks.
        int w, h, quality;
        double maxError;
    } cases[] = {
        {224, 168, 80, 6}, {640, 480, 80, 6}, {1, 1, 80, 8},        {17, 13, 80, 8},
        {3, 500, 50, 25},  {224, 168, 1, 60}, {224, 168, 100, 2.5},
    };
    for (const auto &c : cases)
    {
        const QImage source = Gradient(c.w, c.h);
        const QByteArray jpeg = Encode(source, c.quality);
        ASSERT_GE(jpeg.size(), 4);
        EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8"));
        EXPECT_EQ(jpeg.right(2), QByteArray("\xFF\xD9"));

        QImage decoded;
        ASSERT_TRUE(DecodeJpegBuffer(decoded, jpeg));
        EXPECT_EQ(decoded.size(), source.size());
        EXPECT_EQ(decoded.format(), QImage::Format_RGB888);
        EXPECT_LE(MeanError(source, decoded), c.maxError) << c.w << "x" << c.h << " q" << c.quality;

        // Qt's own reader agrees on the picture: a three-channel colour JPEG.
        QImage oracle = QImage::fromData(jpeg, "JPEG");
        ASSERT_FALSE(oracle.isNull());
        EXPECT_EQ(oracle.size(), source.size());
        // The 1x1 gradient is a single black pixel and therefore grey, so pictures under four
        // pixels are exempt.
        EXPECT_TRUE(oracle.allGray() == false || c.w * c.h < 4);
        const qsizetype sof = FrameHeader(jpeg);
        ASSERT_GT(sof, 0);
        EXPECT_EQ(uchar(jpeg[sof + 7]), 3) << "components";
    }
}

TEST(Jpeg, QualityScalesTheStreamAndIsHeldTo1To100)
{
    const QImage source = Gradient(320, 240);
    const QByteArray q10 = Encode(source, 10), q80 = Encode(source, 80), q100 = Encode(source, 100);
    EXPECT_LT(q10.size(), q80.size());
    EXPECT_LT(q80.size(), q100.size());
    EXPECT_EQ(Encode(source, 0), Encode(source, 1));
    EXPECT_EQ(Encode(source, 250), q100);
}

TEST(Jpeg, AcceptsOtherImageFormatsAsRgb)
{
    QImage argb(64, 48, QImage::Format_ARGB32);
    argb.fill(QColor(200, 30, 60));
    QImage decoded;
    ASSERT_TRUE(DecodeJpegBuffer(decoded, Encode(argb, 90)));
    // The picture is one solid colour, so the sample point does not matter and the tolerance of 4
    // only has to cover colour conversion and rounding.
    const QColor c = decoded.pixelColor(32, 24);
    EXPECT_NEAR(c.red(), 200, 4);
    EXPECT_NEAR(c.green(), 30, 4);
    EXPECT_NEAR(c.blue(), 60, 4);
}

TEST(Jpeg, AnEmptyImageIsNotEncoded)
{
    // Old values are put in both outputs to show that a refused image leaves them untouched.
    QByteArray buffer("old");
    int64_t size = 3;
    Status error;
    EXPECT_FALSE((error = EncodeJpegBuffer(QImage(), buffer, size, 80)));
    EXPECT_FALSE(
        (error = EncodeJpegBuffer(QImage(0, 10, QImage::Format_RGB888), buffer, size, 80)));
    EXPECT_EQ(buffer, QByteArray("old"));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(EncodeJpegFile(QImage(), TestPath("empty.jpg"), 80));
    EXPECT_FALSE(QFile::exists(TestPath("empty.jpg")));
}

TEST(Jpeg, AGreyJpegReadsAs24Bit)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    // Row y holds the value 6 * y, so row 20, sampled below, should decode to about 120.
    for (int y = 0; y < 30; ++y)
        memset(grey.scanLine(y), 6 * y, 40);
    QByteArray jpeg;
    QBuffer device(&jpeg);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, "jpeg");
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(grey));
    const qsizetype sof = FrameHeader(jpeg);
    ASSERT_GT(sof, 0);
    ASSERT_EQ(uchar(jpeg[sof + 7]), 1) << "the other program wrote one channel";

    QImage decoded;
    ASSERT_TRUE(DecodeJpegBuffer(decoded, jpeg));
    EXPECT_EQ(decoded.format(), QImage::Format_RGB888);
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    const QColor c = decoded.pixelColor(5, 20);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    EXPECT_NEAR(c.red(), 120, 4);
}

TEST(Jpeg, RefusesDamagedTruncatedAndHugeStreams)
{
    const QByteArray good = Encode(Gradient(200, 150), 80);
    QByteArray scanDamaged = good;
    // Overwrites 64 bytes in the middle with 32 restart markers, which do not belong at those
    // places in the scan. The headers stay intact, so the error shows up only while the picture
    // data is decoded.
    for (qsizetype i = good.size() / 2; i < good.size() / 2 + 64; i += 2)
    {
        scanDamaged[i] = char(0xFF);
        scanDamaged[i + 1] = char(0xD3);
    }
    QByteArray undefinedTable = good;
    // Offset 10 is the first component's quantisation table number, after its id at 8 and its
    // sampling factors at 9. It now names table 3, which the stream does not define.
    undefinedTable[FrameHeader(good) + 10] = 3;
    QByteArray garbage(4000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    // 10001 x 10000 is 100,010,000 pixels, just past the limit. 65500 x 65500 is 4,290,250,000,
    // more than a signed 32-bit integer holds, so the size check must not overflow.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"two bytes", good.left(2)},
        {"header only", good.left(FrameHeader(good) + 20)},
        {"half", good.left(good.size() / 2)},
        {"all but the end marker", good.left(good.size() - 2)},
        {"damaged scan", scanDamaged},
        {"undefined quantisation table", undefinedTable},
        {"not a JPEG", garbage},
        {"just over 100 megapixels", WithSize(good, 10001, 10000)},
        {"65500 x 65500", WithSize(good, 65500, 65500)},
        {"width 0", WithSize(good, 0, 150)},
    };
    for (const auto &c : cases)
    {
        // Starts as a real picture, so the null check below proves that a refusal clears the
        // output.
        QImage image(5, 5, QImage::Format_RGB888);
        Status error;
        EXPECT_FALSE((error = DecodeJpegBuffer(image, c.bytes))) << c.what;
        EXPECT_TRUE(image.isNull()) << c.what;
        EXPECT_EQ(error.code, 26001) << c.what;
        EXPECT_FALSE(error.error.isEmpty()) << c.what;
        // The check without a picture refuses exactly the same streams.
        Status checkError;
        EXPECT_FALSE((checkError = JpegDecodes(c.bytes))) << c.what;
        EXPECT_EQ(checkError.code, 26001) << c.what;
    }
    QImage image;
    EXPECT_FALSE(DecodeJpegBuffer(image, nullptr, 100));
    EXPECT_TRUE(DecodeJpegBuffer(image, good));
    EXPECT_TRUE(JpegDecodes(good));
    EXPECT_TRUE(JpegDecodes(Encode(Gradient(7, 3), 50)));
}

TEST(Jpeg, FileIsWrittenAndReadableByOthers)
{
    const QString path = TestPath(QString::fromUtf8("кадр 1.jpg"));
    ASSERT_TRUE(EncodeJpegFile(Gradient(224, 168), path, 80));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(224, 168));
    // The file must hold exactly the bytes the buffer encoder gives for the same picture and
    // quality.
    EXPECT_EQ(Bytes(path), Encode(Gradient(224, 168), 80));
}

TEST(Jpeg, SavingOverAFileKeepsItsPermissionsAndTimes)
{
    const QString path = TestPath("cover.jpg");
    ASSERT_TRUE(Put(path, "old content"));
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(chmod(native.constData(), 0604), 0);
    // The nanoseconds are non-zero so that a save restoring whole seconds only would fail.
    const timespec times[2] = {{978307200, 123456789}, {1000000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, native.constData(), times, 0), 0);

    ASSERT_TRUE(EncodeJpegFile(Gradient(64, 64), path, 80));
    struct stat after = {};
    // The times are taken before the content is read back, since reading can move the access time.
    ASSERT_EQ(stat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, times[1].tv_nsec);
    EXPECT_TRUE(Bytes(path).startsWith("\xFF\xD8"));
}

TEST(Jpeg, AFileThatCannotBeReplacedIsAFailedSave)
{
    const QString readOnly = TestPath("locked.jpg");
    ASSERT_TRUE(Put(readOnly, "keep me"));
    QFile::setPermissions(TestHome(), QFile::Permissions(0x7777));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The conditions are joined into one result for RunUnprivileged: the save fails, with this
    // code and this opening of the message.
    EXPECT_TRUE(RunUnprivileged([&] {
        Status error;
        return !(error = EncodeJpegFile(Gradient(8, 8), readOnly, 80)) && error.code == 26001 &&
               error.error.startsWith("Failed to save to JPG ");
    }));
    EXPECT_EQ(Bytes(readOnly), QByteArray("keep me"));

    const QString folder = TestPath("folder.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    Status error;
    EXPECT_FALSE((error = EncodeJpegFile(Gradient(8, 8), folder, 80)));
    EXPECT_EQ(error.code, 26001);
    EXPECT_EQ(error.source, QStringLiteral("tvk.Jpeg"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(EncodeJpegFile(Gradient(8, 8), TestPath("no/such/x.jpg"), 80));
}

// Noise at quality 100 hardly compresses, so the stream must exceed a quarter of the raw bytes:
// 192 of 768 for side 16, and 1,080,000 of 4,320,000 for side 1200. Output space of a fixed
// quarter would be too small.
TEST(Jpeg, TheOutputGrowsPastAQuarterOfTheRawPicture)
{
    QByteArray previous;
    for (int side : {16, 300, 1200})
    {
        QImage noise(side, side, QImage::Format_RGB888);
        uint32_t seed = 12345;
        for (int y = 0; y < side; ++y)
        {
            uchar *row = noise.scanLine(y);
            for (int i = 0; i < side * 3; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                // The top byte is used because the low bits of such a generator repeat after short
                // periods.
                row[i] = uchar(seed >> 24);
            }
        }
        const QByteArray jpeg = Encode(noise, 100);
        EXPECT_GT(jpeg.size(), side * side * 3 / 4) << side;
        QImage decoded;
        ASSERT_TRUE(DecodeJpegBuffer(decoded, jpeg)) << side;
        EXPECT_EQ(decoded.size(), noise.size());
        EXPECT_NE(jpeg, previous);
        previous = jpeg;
    }
}

TEST(Jpeg, CodesOnSeveralThreadsAtOnce)
{
    const QImage source = Gradient(224, 168);
    const QByteArray expected = Encode(source, 80);
    // Worker threads only count failures here; the one expectation is checked after all of them
    // have joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i)
            {
                QByteArray out;
                int64_t size = 0;
                QImage decoded;
                // Each of the 160 rounds must give the same bytes as the single-threaded encoding,
                // decode them to the right size and refuse the first half of the stream. Refusals
                // are mixed in so that error handling also runs while other threads are coding.
                if (!EncodeJpegBuffer(source, out, size, 80) || out != expected ||
                    !DecodeJpegBuffer(decoded, out) || decoded.size() != source.size() ||
                    DecodeJpegBuffer(decoded, out.left(out.size() / 2)))
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}
