#include "media/ScreenshotPicker.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{

// Key frames every `gop` frames from 0; none past `last`.
NextKeyFrameFn KeysEvery(int32_t gop, int32_t last)
{
    return [gop, last](int32_t position) {
        const int32_t key = (position + gop - 1) / gop * gop;
        return key > last ? 0 : key;
    };
}

NextKeyFrameFn EveryFrameKey()
{
    return [](int32_t position) { return position; };
}

// The last key frame at or before a position for key frames every `gop`
// frames from 0 to `last`; -1 before the first.
NextKeyFrameFn PrevKeysEvery(int32_t gop, int32_t last)
{
    return [gop, last](int32_t position) {
        return position < 0 ? -1 : std::min(position / gop * gop, last);
    };
}

} // namespace

TEST(ScreenshotPicker, OneShotFromAPosition)
{
    const struct
    {
        double r;
        NextKeyFrameFn keys;
        int32_t frame;
    } cases[] = {
        {0.0, KeysEvery(25, 999), 26},  // position 1, next key 25
        {0.5, KeysEvery(25, 999), 526}, // position 501, next key 525
        {0.999, KeysEvery(25, 999), 1}, // position 1000, no key at or after: frame 1
        {0.0245, EveryFrameKey(), 27},  // 25.5 rounds to 26 (even)
        {0.0235, EveryFrameKey(), 25},  // 24.5 rounds to 24 (even)
    };
    for (const auto &c : cases)
        EXPECT_EQ(RandomShotFrame(c.r, 1000, c.keys), c.frame) << c.r;
}

TEST(ScreenshotPicker, ThreeShotsOneFromEachThird)
{
    // Nine frames: third = 3; before snapping frame 1 in 1..4, 2 in 3..6, 3 in 6..9.
    const auto identity = [](int32_t p) { return p - 1; }; // undo the +1 to see the raw frame
    const struct
    {
        std::array<double, 3> r;
        std::array<int32_t, 3> raw;
    } cases[] = {
        {{0.0, 0.0, 0.0}, {1, 3, 6}},
        {{0.999, 0.999, 0.999}, {4, 6, 9}},
        {{0.5, 0.5, 0.5}, {2, 4, 8}}, // 2.5 -> 2, 4.5 -> 4, 7.5 -> 8
    };
    for (const auto &c : cases)
        EXPECT_EQ(RandomShotFrames(c.r, 9, identity), c.raw);
    // The third itself is rounded: 10 frames give 3, 11 give 4 (3.67).
    EXPECT_EQ(RandomShotFrames({0.0, 0.0, 0.0}, 10, identity), (std::array<int32_t, 3>{1, 3, 6}));
    EXPECT_EQ(RandomShotFrames({0.0, 0.0, 0.0}, 11, identity), (std::array<int32_t, 3>{1, 4, 8}));
    // Snapped to the frame after the next key frame; past the last key frame it is 1.
    EXPECT_EQ(RandomShotFrames({0.1, 0.5, 0.99}, 900, KeysEvery(100, 800)),
              (std::array<int32_t, 3>{101, 501, 1}));
}

TEST(ScreenshotPicker, FixedSeedGivesKnownFrames)
{
    // The engine is specified by the standard: its 10000th number is fixed.
    std::mt19937 reference(5489u);
    reference.discard(9999);
    EXPECT_EQ(reference(), 4123659995u);

    // 53-bit numbers as the reference generator's genrand_res53 gives them for seed 1
    // (the values numpy's legacy generator prints for seed 1).
    RandomSource one(1u);
    EXPECT_NEAR(one.Next(), 0.417022004702574, 1e-15);
    EXPECT_NEAR(one.Next(), 0.7203244934421581, 1e-15);
    EXPECT_NEAR(one.Next(), 0.00011437481734488664, 1e-18);

    RandomSource a(20261222u), b(20261222u);
    const auto keys = KeysEvery(25, 138100);
    const auto shotsA = TakeRandomShotFrames(a, 138125, keys);
    const auto shotsB = TakeRandomShotFrames(b, 138125, keys);
    EXPECT_EQ(shotsA, shotsB);
    EXPECT_EQ(shotsA, (std::array<int32_t, 3>{41601, 69651, 130776}));
    RandomSource c(20261222u);
    std::array<double, 3> r{c.Next(), c.Next(), c.Next()};
    EXPECT_EQ(shotsA, RandomShotFrames(r, 138125, keys));
    const int32_t third = 46042;
    for (size_t n = 0; n < 3; ++n)
    {
        EXPECT_GE(r[n], 0.0);
        EXPECT_LT(r[n], 1.0);
        EXPECT_EQ((shotsA[n] - 1) % 25, 0) << n; // the frame after a key frame
        EXPECT_GE(shotsA[n], int32_t(n) * third + 1);
        EXPECT_LE(shotsA[n], int32_t(n + 1) * third + 26);
    }
}

TEST(ScreenshotPicker, NumbersAreUniformInUnitInterval)
{
    RandomSource source(7u);
    std::vector<int> bins(10, 0);
    for (int i = 0; i < 100000; ++i)
    {
        const double r = source.Next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ++bins[size_t(r * 10)];
    }
    for (int count : bins)
        EXPECT_NEAR(count, 10000, 500);
}

// Key frames 0, 25, 50, 75 of 100 frames: the shots to be had are 1, 26, 51, 76.
TEST(ScreenshotPicker, SettlingPassesOverTakenAndUnusableFrames)
{
    const struct
    {
        int32_t pick;
        std::vector<int32_t> taken;
        std::set<int32_t> unusable;
        int32_t frame;
    } cases[] = {
        {26, {}, {}, 26},
        {26, {26}, {}, 51}, // the next key frame's
        {76, {76}, {}, 51}, // none later: the latest earlier one's
        {76, {76, 51}, {}, 26},
        {51, {}, {51, 76}, 26}, // unusable ones are passed over like taken ones
        {1, {}, {1}, 26},
        {26, {1, 26, 51, 76}, {}, 26}, // nothing else left: the pick stays
        {51, {}, {1, 26, 51, 76}, 51},
    };
    for (const auto &c : cases)
    {
        ShotFrameSource film;
        film.nextKey = KeysEvery(25, 75);
        film.prevKey = PrevKeysEvery(25, 75);
        film.usable = [&](int32_t frame) { return c.unusable.count(frame) == 0; };
        EXPECT_EQ(SettleShot(c.pick, film, c.taken), c.frame) << c.pick;
    }
}

// A film damaged throughout is not decoded through to its end.
TEST(ScreenshotPicker, SettlingGivesUpAfterAFewLooks)
{
    ShotFrameSource film;
    film.nextKey = KeysEvery(25, 999975);
    film.prevKey = PrevKeysEvery(25, 999975);
    int looks = 0;
    film.usable = [&](int32_t) { return ++looks, false; };
    EXPECT_EQ(SettleShot(500001, film, {}), 500001);
    EXPECT_LE(looks, 100);
    EXPECT_GT(looks, 10);
}

// With three key frames or more the three shots are three frames, whatever
// the numbers drawn; with two there are only two frames to be had.
TEST(ScreenshotPicker, ThreeShotsAreThreeFramesWhenThereAreThreeKeyFrames)
{
    const struct
    {
        int32_t gop;
        int32_t lastKey;
        int32_t frames;
        size_t distinct;
    } cases[] = {
        {40, 80, 100, 3}, {25, 75, 101, 3}, {10, 90, 100, 3}, {50, 50, 100, 2}, {1000, 0, 100, 1},
    };
    for (const auto &c : cases)
    {
        ShotFrameSource film;
        film.nextKey = KeysEvery(c.gop, c.lastKey);
        film.prevKey = PrevKeysEvery(c.gop, c.lastKey);
        for (uint32_t seed = 1; seed <= 300; ++seed)
        {
            RandomSource source(seed);
            const auto shots = TakeRandomShotFrames(source, c.frames, film);
            EXPECT_EQ(std::set<int32_t>(shots.begin(), shots.end()).size(), c.distinct)
                << "key frames every " << c.gop << ", seed " << seed;
            for (const int32_t shot : shots)
                EXPECT_EQ((shot - 1) % c.gop, 0) << shot; // right after a key frame
        }
    }
}
