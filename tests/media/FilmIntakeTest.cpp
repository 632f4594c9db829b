/*
 * Checks the pure arithmetic behind taking in a film: reading numbers from text, preview height,
 * slider ranges and the totals after adding a part. The tests are mostly tables of inputs with
 * their expected results, passed straight to the functions, so no film file is opened and no state
 * carries over between tests. The fine slider test goes further and replays the two bound updates
 * one after the other. Rounding is pinned at exact halves, so swapping the rounding rule makes
 * rows fail.
 */
#include "media/FilmIntake.h"

#include <gtest/gtest.h>

TEST(FilmIntake, ReadsNumbersLeniently)
{
    // Reading skips leading blanks, stops at the first character that doesn't fit and gives 0 when
    // no number was found. Fractions round down, not towards zero: 12.9 gives 12, but -2.5 gives
    // -3.
    const struct
    {
        const char *text;
        int64_t number;
    } cases[] = {{"5400", 5400}, {"  12abc", 12}, {"abc", 0},   {"", 0},
                 {"12.9", 12},   {"-3", -3},      {"-2.5", -3}, {"+7", 7},
                 {"1 2", 1},     {".", 0},        {"0x10", 0},  {"716800", 716800}};
    for (const auto &c : cases)
        EXPECT_EQ(LenientWholeNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(FilmIntake, PreviewSizeFollowsTheFrame)
{
    // The expected heights are those of a preview 224 wide: 640 x 272 gives 224 * 272 / 640 =
    // 95.2, so 95. A square frame keeps its own ratio of 1; narrower ones fall back to 1.333.
    const struct
    {
        int32_t width, height;
        int previewHeight;
    } cases[] = {
        {640, 480, 168},  // 4:3
        {1024, 576, 126}, // 16:9
        {480, 640, 168},  // portrait counts as 1.333
        {640, 0, 168},    // no height: 1.333
        {640, 272, 95},   // 2.35:1
        {320, 240, 168},  {640, 360, 126},
        {100, 100, 224},  {512, 104, 46}, // 224 * 104 / 512 = 45.5: halves go to the even neighbour
        {512, 248, 108},                  // 108.5
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewHeightOf(AspectOf(c.width, c.height)), c.previewHeight)
            << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(AspectOf(640, 0), 1.333f);
    EXPECT_FLOAT_EQ(AspectOf(480, 640), 1.333f);
    EXPECT_FLOAT_EQ(AspectOf(640, 480), 640.0f / 480.0f);
}

TEST(FilmIntake, CoarseSliderOfAFilm)
{
    // The maximum is the last frame index, the tick a hundredth of it and the small step a fifth
    // of the tick, rounded at both stages. For 138125 frames: 138124 / 100 gives 1381, and 1381 /
    // 5 = 276.2 gives 276. Short films can thus end up with steps of 0.
    const struct
    {
        int32_t frames;
        int32_t maximum, tick, small, large;
    } cases[] = {
        {1000, 999, 10, 2, 10}, {10000, 9999, 100, 20, 100}, {138125, 138124, 1381, 276, 1381},
        {1, 0, 0, 0, 0},        {250, 249, 2, 0, 2}, // 2.49 -> 2, 2 / 5 = 0.4 -> 0
        {351, 350, 4, 1, 4},                         // 3.5 -> 4 (even), 0.8 -> 1
        {251, 250, 2, 0, 2},                         // 2.5 -> 2 (even)
    };
    for (const auto &c : cases)
    {
        const CoarseSliderSetup s = CoarseSliderFor(c.frames);
        EXPECT_EQ(s.minimum, 0);
        EXPECT_EQ(s.maximum, c.maximum) << c.frames;
        EXPECT_EQ(s.tickFrequency, c.tick) << c.frames;
        EXPECT_EQ(s.smallChange, c.small) << c.frames;
        EXPECT_EQ(s.largeChange, c.large) << c.frames;
    }
}

TEST(FilmIntake, FineRangeStaysInTheFilm)
{
    // The range reaches 1000 frames to either side of the coarse position, clipped to 0 and the
    // last frame. Around 9800 of 10000 that is 8800 to 10800, cut to 9999.
    const struct
    {
        int32_t coarse, frames, minimum, maximum;
    } cases[] = {
        {500, 10000, 0, 1500}, {9800, 10000, 8800, 9999}, {0, 50000, 0, 1000},
        {0, 1000, 0, 999},     {5000, 10000, 4000, 6000}, {0, 1, 0, 0},
        {999, 1000, 0, 999},
    };
    for (const auto &c : cases)
    {
        const SliderRange r = FineRangeAround(c.coarse, c.frames);
        EXPECT_EQ(r.minimum, c.minimum) << c.coarse << "/" << c.frames;
        EXPECT_EQ(r.maximum, c.maximum) << c.coarse << "/" << c.frames;
    }
}

TEST(FilmIntake, FineBoundsOrderKeepsMinimumBelowMaximum)
{
    // Moving far right: the new maximum is above the old minimum, so it goes first.
    EXPECT_TRUE(FineMaximumFirst({8800, 9999}, {0, 1500}));
    // Moving far left: the new maximum is below the old minimum, so the minimum goes first.
    EXPECT_FALSE(FineMaximumFirst({0, 1500}, {8800, 9999}));
    // Either order, applied step by step, never crosses.
    const SliderRange moves[][2] = {{{0, 1500}, {8800, 9999}},
                                    {{8800, 9999}, {0, 1500}},
                                    {{4000, 6000}, {4500, 6500}},
                                    {{4500, 6500}, {4000, 6000}}};
    for (const auto &m : moves)
    {
        SliderRange now = m[0];
        const SliderRange next = m[1];
        // The arguments are the new range, then the current one. Going from 0..1500 to 8800..9999
        // with the minimum first would pass through 8800..1500, which the check between the two
        // assignments catches.
        if (FineMaximumFirst(next, now))
        {
            now.maximum = next.maximum;
            EXPECT_LE(now.minimum, now.maximum);
            now.minimum = next.minimum;
        }
        else
        {
            now.minimum = next.minimum;
            EXPECT_LE(now.minimum, now.maximum);
            now.maximum = next.maximum;
        }
        EXPECT_LE(now.minimum, now.maximum);
    }
}

TEST(FilmIntake, AddingAPartSumsLengthsSizesAndDiscs)
{
    // The part's bytes become whole kilobytes before they are added: 699 MiB is 715776, and 716800
    // + 715776 = 1432576. The disc count goes up by one per part. The 5 GiB row needs 64-bit
    // sizes.
    const struct
    {
        const char *timeMS, *fileLen, *cdn;
        int64_t playLength, bytes;
        int64_t timeTotal, lenTotal, cdnTotal;
    } cases[] = {
        {"5400", "716800", "1", 3600, 699LL * 1024 * 1024, 9000, 1432576, 2},
        {"", "", "", 60, 2047, 60, 1, 1}, // empty texts count as 0
        {"abc", "12KB", "2 discs", 10, 1024, 10, 13, 3},
        {"100", "0", "1", 0, 5LL * 1024 * 1024 * 1024, 100, 5242880, 2}, // 5 GiB part
    };
    for (const auto &c : cases)
    {
        const PartTotals t =
            AddPartTotals(QString::fromUtf8(c.timeMS), QString::fromUtf8(c.fileLen),
                          QString::fromUtf8(c.cdn), c.playLength, c.bytes);
        EXPECT_EQ(t.timeMS, c.timeTotal) << c.timeMS;
        EXPECT_EQ(t.fileLen, c.lenTotal) << c.fileLen;
        EXPECT_EQ(t.cdn, c.cdnTotal) << c.cdn;
    }
    EXPECT_EQ(KiloBytesOf(700LL * 1024 * 1024), 716800);
    // A started kilobyte doesn't count, so 1023 bytes give 0.
    EXPECT_EQ(KiloBytesOf(1023), 0);
}
