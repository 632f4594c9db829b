#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

// Choosing the frames of random screenshots. A random screenshot is never a
// key frame itself but the frame right after the first key frame at or after
// the random position, which decoders deliver without a visible smear.

// Uniform numbers in [0, 1), seeded once; tests fix the seed.
class RandomSource
{
public:
    RandomSource(); // seeded from the clock
    explicit RandomSource(uint32_t seed);
    void Seed(uint32_t seed);
    double Next();

private:
    std::mt19937 m_cGen;
};

// The first key frame at or after a position, 0 when there is none.
using NextKeyFrameFn = std::function<int32_t(int32_t)>;

// One random screenshot of a film with `frameCount` frames, given the number r.
int32_t RandomShotFrame(double r, int32_t frameCount, const NextKeyFrameFn &nextKey);
// Three screenshots, the n-th from the n-th third of the film, given r1, r2, r3.
std::array<int32_t, 3> RandomShotFrames(const std::array<double, 3> &r, int32_t frameCount,
                                        const NextKeyFrameFn &nextKey);
// The same, drawing r1, r2, r3 from `source` in that order.
int32_t TakeRandomShotFrame(RandomSource &source, int32_t frameCount,
                            const NextKeyFrameFn &nextKey);
std::array<int32_t, 3> TakeRandomShotFrames(RandomSource &source, int32_t frameCount,
                                            const NextKeyFrameFn &nextKey);

// What settling a random shot asks of the film: its key frames both ways and
// whether a frame can be shown at all.
struct ShotFrameSource
{
    NextKeyFrameFn nextKey; // first key frame at or after, 0 when none
    NextKeyFrameFn prevKey; // last key frame at or before, -1 when none
    // True when the frame can be shown (it decodes, undamaged); empty: any can.
    std::function<bool(int32_t)> usable;
};

// The shot for `pick`, a frame right after a key frame: `pick` itself when it
// is usable and not among `taken`; otherwise the frame after each later key
// frame in turn, then after each earlier one, latest first. `pick` when none
// of the frames looked at will do.
int32_t SettleShot(int32_t pick, const ShotFrameSource &film, const std::vector<int32_t> &taken);
// A random shot that can be shown.
int32_t TakeRandomShotFrame(RandomSource &source, int32_t frameCount, const ShotFrameSource &film);
// Three random shots that can be shown, three different frames wherever the
// film has three key frames to take them after.
std::array<int32_t, 3> TakeRandomShotFrames(RandomSource &source, int32_t frameCount,
                                            const ShotFrameSource &film);
