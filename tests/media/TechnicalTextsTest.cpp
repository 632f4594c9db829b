/*
 * Checks the texts made from an AVI header: running time, frame rate, file length, audio, video
 * codec and resolution. Some tests call the formatting functions directly. The others build the
 * bytes of an AVI file in memory, wrap them in an AviMemorySource, let clsAVIInfo read that and
 * hand the reader to MakeTechnicalTexts. The decimal separator is not part of the reader but a
 * setting made beforehand by a separate call.
 */
#include "media/TechnicalTexts.h"
#include "AviBytes.h"
#include "media/clsAVIInfo.h"
#include "platform/MainMod.h"

#include <gtest/gtest.h>

using namespace avibytes;

TEST(TechnicalTexts, FrameRateText)
{
    // Most film rates are written as 1e6 over the microseconds per frame, the way the header
    // stores them. 1e6 / 41667 is 23.9998, which rounds to 24.000 at three decimals; the trailing
    // zeros and the separator are then dropped, leaving "24".
    const std::pair<double, const char *> cases[] = {
        {25.0, "25"},
        {1e6 / 41708.0, "23.976"},
        {1e6 / 41667.0, "24"},
        {1e6 / 33367.0, "29.97"},
        {30000.0 / 1001.0, "29.97"},
        {1e6 / 3.0, "333333.333"},
        {0.0, "0"},
        {0.0625, "0.062"}, // exact halves go to the even neighbour
        {0.1875, "0.188"},
        {25.0625, "25.062"},
        {0.0004, "0"},
        {0.0006, "0.001"},
        {1e6, "1000000"},
    };
    for (const auto &[rate, text] : cases)
        EXPECT_EQ(FPSText(rate, QStringLiteral(".")), QLatin1String(text)) << rate;
    EXPECT_EQ(FPSText(1e6 / 41708.0, QStringLiteral(",")), QStringLiteral("23,976"));
}

TEST(TechnicalTexts, FileLength)
{
    // Lengths are whole units of 1024 bytes, rounded down: 5 GiB plus 1023 bytes is still 5242880.
    // The LL matters in that row, as the product does not fit a 32-bit int.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"},
        {1023, "0"},
        {1024, "1"},
        {700LL * 1024 * 1024, "716800"},
        {5LL * 1024 * 1024 * 1024 + 1023, "5242880"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(FileLenText(bytes), QLatin1String(text)) << bytes;
}

TEST(TechnicalTexts, FromAReader)
{
    const QByteArray bytes =
        Avi(Avih(41708, 132500, 2, 640, 272),
            VideoStream(Code("DIVX"), Code("DX50")) + AudioStream(0x0055, 2, 44100, 16000), Movi());
    AviMemorySource source(bytes);
    clsAVIInfo reader;
    ASSERT_TRUE(reader.ReadFrom(source, QStringLiteral("film.avi")));
    // Set before the texts are made, because they are formatted at that point, and cleared right
    // after so that later tests do not inherit the comma.
    SetDecimalSeparator(QStringLiteral(","));
    const TechnicalTexts t = MakeTechnicalTexts(reader);
    SetDecimalSeparator(QString());
    // 132500 frames of 41708 microseconds last 5526.31 seconds, which is 1 hour, 32 minutes and 6
    // seconds; the fraction is dropped. m_sTimeMS holds the same length in whole seconds.
    EXPECT_EQ(t.m_sTime, QStringLiteral("01:32:06"));
    EXPECT_EQ(t.m_sTimeMS, QStringLiteral("5526"));
    EXPECT_EQ(t.m_sFPS, QStringLiteral("23,976"));
    EXPECT_EQ(t.m_sFileLen, QString::number(bytes.size() / 1024));
    // The bit rate comes from the 16000 bytes per second of the stream: times 8 that is 128000
    // bits, or 128 kbps.
    EXPECT_EQ(t.m_sAudioFormat, QStringLiteral("44100 Stereo MPEG Layer-3 (~128kbps)"));
    EXPECT_EQ(t.g_sVideo, QStringLiteral("DIVX - OpenDivX (DivX 4.0 and later) (DX50)"));
    EXPECT_EQ(t.m_sResolution, QStringLiteral("640 x 272"));
}

TEST(TechnicalTexts, UncompressedVideoWithoutAudio)
{
    const QByteArray bytes = Avi(Avih(100000, 10, 1, 160, 120),
                                 VideoStream(QByteArray(4, '\0'), QByteArray(4, '\0')), Movi());
    AviMemorySource source(bytes);
    clsAVIInfo reader;
    ASSERT_TRUE(reader.ReadFrom(source, QStringLiteral("raw.avi")));
    const TechnicalTexts t = MakeTechnicalTexts(reader);
    // No code at all: the name alone, never the NUL bytes.
    EXPECT_EQ(t.g_sVideo, QStringLiteral("Uncompressed"));
    EXPECT_EQ(t.m_sAudioFormat, QString());
    EXPECT_EQ(t.m_sFPS, QStringLiteral("10"));
    EXPECT_EQ(t.m_sTime, QStringLiteral("00:00:01"));
}

// Codes of zero or unprintable bytes give a text without control
// characters; printable codes stand as they are.
TEST(TechnicalTexts, VideoTextHoldsNoControlCharacters)
{
    const struct
    {
        // Codes with NUL bytes need an explicit length, as QByteArray would otherwise stop at the
        // first one. The literal before "AB" is split because A and B are hex digits and would be
        // taken into the \x02 escape.
        QByteArray handler, compression;
        // Unprintable bytes show as "?", while NULs after a printable code are left out, so
        // "1\0\0\0" reads as 1. With an empty handler the compression code stands in its place, as
        // in the MJPG row.
        const char *want;
    } cases[] = {
        {QByteArray(4, '\0'), QByteArray(4, '\0'), "Uncompressed"},
        {QByteArray("DIB "), QByteArray(4, '\0'), "DIB  - Uncompressed"},
        {QByteArray(4, '\0'), QByteArray("MJPG"), "MJPG - Motion JPEG (MJPG)"},
        {QByteArray("XVID"), QByteArray("1\0\0\0", 4), "XVID - XviD open source MPEG-4 (1)"},
        {QByteArray("\x01\x02"
                    "AB",
                    4),
         QByteArray("\x1f"
                    "xy\x7f",
                    4),
         "??AB - ? (?xy?)"},
        {QByteArray("DIVX"), QByteArray("DX50"), "DIVX - OpenDivX (DivX 4.0 and later) (DX50)"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.want);
        const QByteArray bytes =
            Avi(Avih(100000, 10, 1, 160, 120), VideoStream(c.handler, c.compression), Movi());
        AviMemorySource source(bytes);
        clsAVIInfo reader;
        ASSERT_TRUE(reader.ReadFrom(source, QStringLiteral("codes.avi")));
        EXPECT_EQ(MakeTechnicalTexts(reader).g_sVideo, QString::fromLatin1(c.want));
    }
}

TEST(TechnicalTexts, ResolutionTextsFitTheirColumn)
{
    const struct
    {
        // 64 bits wide, since the largest unsigned 32-bit size, 4294967295, does not fit a signed
        // 32-bit number.
        qint64 width, height;
        const char *text;
    } cases[] = {
        {640, 272, "640 x 272"},
        {640, 0, "640 x 0"},
        {100000, 100000, "100000 x 100000"},
        {4294967295LL, 480, "4294967295 x 480"}, // still fits: kept as the header says
        {4294967295LL, 4294967040LL, "? x ?"},   // -1 and -256 read unsigned
        {65535, 4294967295LL, "65535 x 4294967295"},
        {1000000000, 1000000000, "? x ?"},
    };
    for (const auto &c : cases)
    {
        // A text too long is replaced as a whole, never cut: "65535 x 4294967295" has 18
        // characters and stays, "1000000000 x 1000000000" would have 23 and becomes "? x ?".
        const QString text = ResolutionText(c.width, c.height);
        EXPECT_EQ(text, QLatin1String(c.text)) << c.width << " x " << c.height;
        EXPECT_LE(text.size(), kResolutionColumnWidth);
    }
}

// Whatever a main header claims, every text fits the catalogue's column
// (Time 30, TimeMS 30, FPS 10, Resolution 20 characters).
TEST(TechnicalTexts, NoHeaderGivesATextTooLongToStore)
{
    // With both time fields at this value the length in microseconds exceeds even a signed 64-bit
    // number.
    const quint32 top = 0xFFFFFFFFu;
    const struct
    {
        quint32 microSecPerFrame, frames, width, height;
    } headers[] = {
        {4000000, 300000, 640, 360}, // two weeks
        {top, top, top, top},        // every value at its largest
        {1, top, 0, 0},
        {3, 1, top, top - 255},
        {7, 100, 100000, 100000},
    };
    for (const auto &h : headers)
    {
        const QByteArray bytes = Avi(Avih(h.microSecPerFrame, h.frames, 1, h.width, h.height),
                                     VideoStream(Code("DIVX"), Code("DX50")), Movi());
        AviMemorySource source(bytes);
        clsAVIInfo reader;
        ASSERT_TRUE(reader.ReadFrom(source, QStringLiteral("film.avi")));
        const TechnicalTexts t = MakeTechnicalTexts(reader);
        SCOPED_TRACE(t.m_sTime.toStdString() + " / " + t.m_sResolution.toStdString());
        EXPECT_LE(t.m_sTime.size(), 30);
        EXPECT_LE(t.m_sTimeMS.size(), 30);
        // The rows with 3 and 7 microseconds reach the limit exactly: 333333.333 and 142857.143
        // have 10 characters each.
        EXPECT_LE(t.m_sFPS.size(), 10);
        EXPECT_LE(t.m_sResolution.size(), 20);
    }
    // This is the length of the first header above, 300000 frames of 4 seconds. From a day on, the
    // days go in front: 13 days, 21 hours, 20 minutes.
    EXPECT_EQ(clsAVIInfo::FormatTime(1200000), QStringLiteral("13:21:20:00"));
}
