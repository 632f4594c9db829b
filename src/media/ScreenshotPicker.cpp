/*
 * Turns uniform random numbers into frames for screenshots. A random position goes to the film's
 * key frame search, and the frame after the key frame found becomes the pick. The overloads that
 * take a ShotFrameSource then hand their picks to SettleShot, which walks the key frames for a
 * replacement when a pick cannot be shown or is already taken. Only the Take functions draw from a
 * RandomSource, so the order of their calls decides what a seed yields.
 */
#include "media/ScreenshotPicker.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <chrono>

RandomSource::RandomSource()
    : m_cGen(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()))
{
}

RandomSource::RandomSource(uint32_t seed) : m_cGen(seed) {}

void RandomSource::Seed(uint32_t seed)
{
    m_cGen.seed(seed);
}

double RandomSource::Next()
{
    // 53 random bits from two draws; the engine is fully specified, so a seed
    // gives the same numbers with every standard library.
    const uint64_t high = m_cGen() >> 5;
    const uint64_t low = m_cGen() >> 6;
    // high holds 27 bits and low 26, so together they make an integer below 2^53, which a double
    // holds exactly; the quotient stays below 1.
    return double(high * 67108864u + low) / 9007199254740992.0;
}

namespace
{

int32_t AfterKeyFrame(int64_t frame, const NextKeyFrameFn &nextKey)
{
    const int32_t clamped = int32_t(frame > INT32_MAX ? INT32_MAX : frame);
    return nextKey(clamped) + 1;
}

} // namespace

int32_t RandomShotFrame(double r, int32_t frameCount, const NextKeyFrameFn &nextKey)
{
    return AfterKeyFrame(RoundHalfEven(r * frameCount + 1), nextKey);
}

std::array<int32_t, 3> RandomShotFrames(const std::array<double, 3> &r, int32_t frameCount,
                                        const NextKeyFrameFn &nextKey)
{
    // For 1000 frames third is 333 and the starts are 1, 333 and 666; with r = 0.2 throughout the
    // positions are 68, 400 and 733.
    const double third = double(RoundHalfEven(frameCount / 3.0));
    const std::array<double, 3> start{1.0, third, 2.0 * third};
    std::array<int32_t, 3> frames{};
    for (size_t n = 0; n < 3; ++n)
        frames[n] = AfterKeyFrame(RoundHalfEven(r[n] * third + start[n]), nextKey);
    return frames;
}

int32_t TakeRandomShotFrame(RandomSource &source, int32_t frameCount, const NextKeyFrameFn &nextKey)
{
    return RandomShotFrame(source.Next(), frameCount, nextKey);
}

std::array<int32_t, 3> TakeRandomShotFrames(RandomSource &source, int32_t frameCount,
                                            const NextKeyFrameFn &nextKey)
{
    std::array<double, 3> r{};
    for (double &value : r)
        value = source.Next();
    return RandomShotFrames(r, frameCount, nextKey);
}

namespace
{

// Frames looked at before settling gives up: each look decodes two frames, and
// a film damaged throughout must not hold the page for minutes.
constexpr int kShotTries = 64;

} // namespace

int32_t SettleShot(int32_t pick, const ShotFrameSource &film, const std::vector<int32_t> &taken)
{
    const auto fits = [&](int32_t frame) {
        return std::find(taken.begin(), taken.end(), frame) == taken.end() &&
               (!film.usable || film.usable(frame));
    };
    if (fits(pick))
        return pick;
    const int32_t key = film.prevKey ? film.prevKey(pick - 1) : -1;
    if (key < 0 || !film.nextKey)
        return pick;
    int tries = kShotTries;
    // With key frames 0, 100, 200 and 300 and a pick of 201, this looks at 301, then the second
    // loop at 101 and 1. nextKey gives 0 past the last key frame, which fails k > key and ends the
    // walk. Both loops spend the same tries.
    for (int32_t k = film.nextKey(key + 1); k > key && tries-- > 0; k = film.nextKey(k + 1))
        if (fits(k + 1))
            return k + 1;
    for (int32_t k = film.prevKey(key - 1); k >= 0 && k < key && tries-- > 0;
         k = film.prevKey(k - 1))
        if (fits(k + 1))
            return k + 1;
    return pick;
}

int32_t TakeRandomShotFrame(RandomSource &source, int32_t frameCount, const ShotFrameSource &film)
{
    return SettleShot(TakeRandomShotFrame(source, frameCount, film.nextKey), film, {});
}

std::array<int32_t, 3> TakeRandomShotFrames(RandomSource &source, int32_t frameCount,
                                            const ShotFrameSource &film)
{
    std::array<int32_t, 3> frames = TakeRandomShotFrames(source, frameCount, film.nextKey);
    std::vector<int32_t> taken;
    for (int32_t &frame : frames)
    {
        frame = SettleShot(frame, film, taken);
        taken.push_back(frame);
    }
    return frames;
}
