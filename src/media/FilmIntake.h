#pragma once

#include "platform/PreviewGeometry.h"

#include <QString>
#include <cstdint>

// Arithmetic of taking a film in: slider ranges, preview size and the sums of
// a film that spans several files. No window is involved, so the rules are
// tested as tables.

// Leading number of a text the lenient way ("12abc" is 12, "abc" is 0), rounded down.
int64_t LenientWholeNumber(const QString &text);

// Fine slider reach either side of the coarse position.
constexpr int32_t kFineReach = 1000;

// The editor's names for the shared preview geometry.
inline float AspectOf(int32_t width, int32_t height)
{
    return PreviewAspect(width, height);
}
inline int PreviewHeightOf(float aspect)
{
    return PreviewHeight(aspect);
}

struct SliderRange
{
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// The coarse slider of a film with `frameCount` frames.
struct CoarseSliderSetup
{
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t tickFrequency = 0;
    int32_t smallChange = 0;
    int32_t largeChange = 0;
};
CoarseSliderSetup CoarseSliderFor(int32_t frameCount);

// The fine slider's bounds around `coarse`: 1000 frames either side, kept in
// 0 .. frameCount - 1.
SliderRange FineRangeAround(int32_t coarse, int32_t frameCount);
// True when the new maximum must be applied before the new minimum so that
// the slider's minimum never exceeds its maximum in between.
bool FineMaximumFirst(const SliderRange &next, const SliderRange &previous);
constexpr int32_t kFineSmallChange = 1;
constexpr int32_t kFineLargeChange = 50;

// File size in KB, rounded down, as the catalogue keeps it.
int64_t KiloBytesOf(int64_t bytes);

// Totals of a film after one more part (file) has been added.
struct PartTotals
{
    int64_t timeMS = 0;  // whole seconds of all parts
    int64_t fileLen = 0; // KB of all parts
    int64_t cdn = 0;     // number of discs
};
// `timeMS`, `fileLen` and `cdn` are the editor's texts before the part was
// added (read leniently, a non-number counting as 0); `playLength` is the
// part's length in seconds and `partBytes` its size.
PartTotals AddPartTotals(const QString &timeMS, const QString &fileLen, const QString &cdn,
                         int64_t playLength, int64_t partBytes);
// The same from the totals before the part, as numbers.
PartTotals AddPartTotals(const PartTotals &before, int64_t playLength, int64_t partBytes);

// The open dialog's filter of film files: every container the intake reads
// (captioned `videoCaption`, the pack's words; any letter case as the dialog
// matches it), then AVI alone, then all files. The intake decides by the
// content, not by the ending.
QString FilmFileFilter(const QString &videoCaption);
