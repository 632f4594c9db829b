/*
 * Turns random numbers into screenshot frames: a number is scaled to a position in the film, and
 * the caller's key frame lookup moves it to the frame after a key frame. The Take functions draw
 * the numbers and pass them on, so the choice itself can be repeated with fixed ones.
 */
#include "media/ScreenshotPicker.h"

#include "platform/Rounding.h"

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
    // A separate statement fixes the order of the two draws: 27 high bits first, then 26 low ones.
    const uint64_t low = m_cGen() >> 6;
    return double(high * 67108864u + low) / 9007199254740992.0;
}

namespace
{

int32_t AfterKeyFrame(int64_t frame, const NextKeyFrameFn &nextKey)
{
    // With r near 1 and a huge film, the position can pass INT32_MAX by one. If no key frame
    // follows, the lookup gives 0 and the result is frame 1.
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
    // For 1000 frames a third is 333, and the starts are 1, 333 and 666.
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
