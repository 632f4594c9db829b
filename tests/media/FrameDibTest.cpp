/*
 * Turns a small picture into a bitmap in memory and checks its bytes, the way back to a picture,
 * and the BMP and JPEG files made from it. DibFromImage supplies the input throughout, and the
 * expected bytes and sizes are worked out by hand from the 3 x 2 picture. The saving tests write
 * through SaveFrameFile and then look at the file on disk.
 */
#include "media/FrameDib.h"

#include "TestSupport.h"
#include "StatusValues.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace
{

// 3 x 2 pixels: rows of 9 bytes padded to 12.
QImage Tiny()
{
    QImage image(3, 2, QImage::Format_RGB888);
    const uchar top[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uchar bottom[] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Each row is copied on its own, since the rows lie 12 bytes apart: one copy of 18 bytes would
    // run into the padding.
    memcpy(image.scanLine(0), top, 9);
    memcpy(image.scanLine(1), bottom, 9);
    return image;
}

uint32_t U32(const QByteArray &b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

TEST(FrameDib, LayoutIsHeaderThenPaddedRowsBottomUp)
{
    const QByteArray dib = DibFromImage(Tiny());
    // The bottom row comes first and each pixel is turned to blue, green, red: 11, 12, 13 becomes
    // 0d 0c 0b. The explicit length is needed because the literal holds zero bytes.
    const QByteArray expectedPixels("\x0d\x0c\x0b\x10\x0f\x0e\x13\x12\x11\0\0\0"
                                    "\x03\x02\x01\x06\x05\x04\x09\x08\x07\0\0\0",
                                    24);
    ASSERT_EQ(dib.size(), 40 + 24);
    EXPECT_EQ(U32(dib, 0), 40u);
    EXPECT_EQ(U32(dib, 4), 3u);
    EXPECT_EQ(U32(dib, 8), 2u);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(dib.constData() + 12), 1);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(dib.constData() + 14), 24);
    EXPECT_EQ(U32(dib, 16), 0u);
    EXPECT_EQ(U32(dib, 20), 24u);
    for (int at = 24; at < 40; at += 4)
        EXPECT_EQ(U32(dib, at), 0u) << at;
    EXPECT_EQ(dib.mid(40), expectedPixels);
    EXPECT_EQ(ImageFromDib(dib), Tiny());
    EXPECT_TRUE(DibCanBeSaved(dib));
}

TEST(FrameDib, ShallowOrBrokenBitmapsAreNotSaved)
{
    QByteArray eight = DibFromImage(Tiny());
    // Only the depth field at offset 14 changes; the pixels stay as they were.
    qToLittleEndian<uint16_t>(8, eight.data() + 14);
    EXPECT_FALSE(DibCanBeSaved(eight));
    EXPECT_FALSE(DibCanBeSaved(QByteArray(12, '\0')));
    EXPECT_FALSE(DibCanBeSaved({}));
    // 50 bytes hold the 40 of the header but only 10 of the 24 pixel bytes.
    EXPECT_TRUE(ImageFromDib(DibFromImage(Tiny()).left(50)).isNull());
    EXPECT_FALSE(SaveFrameFile(eight, TestPath("x.bmp"), 80));
    EXPECT_FALSE(QFile::exists(TestPath("x.bmp")));
}

TEST(FrameDib, BmpFileIsFileHeaderThenBitmap)
{
    const QByteArray dib = DibFromImage(Tiny());
    const QByteArray bmp = BmpFileFromDib(dib);
    // 14 bytes of file header and 40 of bitmap header come before the pixels.
    ASSERT_EQ(bmp.size(), 54 + 24);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 2), 78u);
    EXPECT_EQ(U32(bmp, 6), 0u);
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(bmp.mid(14), dib);
}

TEST(FrameDib, SaveChoosesTheFormatByTheLastThreeLetters)
{
    const QByteArray dib = DibFromImage(Tiny().scaled(64, 48));
    struct Case
    {
        const char *name;
        // "e.jpeg" ends in "peg" and so becomes a BMP, while "gjpg" needs no dot to become a JPEG.
        bool jpeg;
    } const cases[] = {{"a.jpg", true},   {"b.JPG", true}, {"c.JpG", true}, {"d.bmp", false},
                       {"e.jpeg", false}, {"f", false},    {"gjpg", true}};
    for (const Case &c : cases)
    {
        const QString path = TestPath(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(KeepError(error, SaveFrameFile(dib, path, 80)))
            << c.name << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (c.jpeg)
        {
            EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << c.name;
            EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(64, 48));
        }
        else
            EXPECT_EQ(bytes, BmpFileFromDib(dib)) << c.name;
    }
}

TEST(FrameDib, JpegQualityChangesTheFile)
{
    QImage noisy(128, 96, QImage::Format_RGB888);
    // x counts bytes, not pixels; the uneven values give the quality setting detail to drop.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128 * 3; ++x)
            noisy.scanLine(y)[x] = uchar((x * 37 + y * 91) % 251);
    const QByteArray dib = DibFromImage(noisy);
    ASSERT_TRUE(SaveFrameFile(dib, TestPath("low.jpg"), 10));
    ASSERT_TRUE(SaveFrameFile(dib, TestPath("high.jpg"), 95));
    EXPECT_LT(QFile(TestPath("low.jpg")).size(), QFile(TestPath("high.jpg")).size());
}

} // namespace
