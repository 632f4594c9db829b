#include "media/TechnicalTexts.h"
#include "AviBytes.h"
#include "media/clsAVIInfo.h"
#include "platform/MainMod.h"

#include <gtest/gtest.h>

using namespace avibytes;

TEST(TechnicalTexts, FrameRateText)
{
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
    SetDecimalSeparator(QStringLiteral(","));
    const TechnicalTexts t = MakeTechnicalTexts(reader);
    SetDecimalSeparator(QString());
    EXPECT_EQ(t.m_sTime, QStringLiteral("01:32:06"));
    EXPECT_EQ(t.m_sTimeMS, QStringLiteral("5526"));
    EXPECT_EQ(t.m_sFPS, QStringLiteral("23,976"));
    EXPECT_EQ(t.m_sFileLen, QString::number(bytes.size() / 1024));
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
    const QString nul4(4, QChar(0));
    EXPECT_EQ(t.g_sVideo, nul4 + QStringLiteral(" - Uncompressed (") + nul4 + u')');
    EXPECT_EQ(t.m_sAudioFormat, QString());
    EXPECT_EQ(t.m_sFPS, QStringLiteral("10"));
    EXPECT_EQ(t.m_sTime, QStringLiteral("00:00:01"));
}
