/*
 * Does the arithmetic for the coarse and fine frame sliders and the running totals of a film in
 * several parts, and builds the open dialog's filter. No function keeps state between calls.
 * Totals come in as editor texts, pass through the lenient parser and reach the numeric overload,
 * which adds one part. The fine range depends on the coarse position, and its bounds must be
 * applied in the order that FineMaximumFirst gives.
 */
#include "media/FilmIntake.h"

#include "platform/Rounding.h"

#include <QStringList>

int64_t LenientWholeNumber(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t whole = 0;
    bool any = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
    {
        // Once another digit could overflow, the rest are skipped: twenty nines stay at eighteen.
        if (whole < (INT64_MAX - 9) / 10)
            whole = whole * 10 + (text[i].unicode() - '0');
        any = true;
        ++i;
    }
    bool fraction = false;
    if (i < n && text[i] == QLatin1Char('.'))
    {
        // Only a nonzero digit counts as a fraction, so "-2.0" stays -2; "-.5" becomes -1.
        for (++i; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i)
            fraction = fraction || text[i] != QLatin1Char('0');
    }
    if (!any && !fraction)
        return 0;
    // Rounding down: -2.5 is -3.
    return negative ? -whole - (fraction ? 1 : 0) : whole;
}

CoarseSliderSetup CoarseSliderFor(int32_t frameCount)
{
    CoarseSliderSetup s;
    s.maximum = frameCount - 1;
    // With 2501 frames the maximum is 2500, the ticks and large steps 25 and the small step 5.
    s.tickFrequency = int32_t(RoundHalfEven(s.maximum / 100.0));
    s.smallChange = int32_t(RoundHalfEven(s.tickFrequency / 5.0));
    s.largeChange = int32_t(RoundHalfEven(s.maximum / 100.0));
    return s;
}

SliderRange FineRangeAround(int32_t coarse, int32_t frameCount)
{
    SliderRange r;
    const int64_t last = int64_t(frameCount) - 1;
    // Summed in 64 bits, so a position near the int32_t limit cannot overflow before it is
    // clamped. Position 4500 of 5000 frames gives 3500 to 4999.
    int64_t maximum = int64_t(coarse) + kFineReach;
    if (maximum > last)
        maximum = last;
    int64_t minimum = int64_t(coarse) - kFineReach;
    if (minimum < 0)
        minimum = 0;
    r.minimum = int32_t(minimum);
    r.maximum = int32_t(maximum);
    return r;
}

bool FineMaximumFirst(const SliderRange &next, const SliderRange &previous)
{
    // From 2000..4000 back to 0..1000 this is false: setting 1000 first would put the maximum
    // below the old minimum.
    return next.maximum > previous.minimum;
}

int64_t KiloBytesOf(int64_t bytes)
{
    return bytes < 0 ? 0 : bytes / 1024;
}

PartTotals AddPartTotals(const QString &timeMS, const QString &fileLen, const QString &cdn,
                         int64_t playLength, int64_t partBytes)
{
    // The braces fill PartTotals by position, so reordering its fields would mix up the sums.
    return AddPartTotals(
        {LenientWholeNumber(timeMS), LenientWholeNumber(fileLen), LenientWholeNumber(cdn)},
        playLength, partBytes);
}

PartTotals AddPartTotals(const PartTotals &before, int64_t playLength, int64_t partBytes)
{
    PartTotals t;
    t.timeMS = before.timeMS + playLength;
    // Each part is rounded down by itself: two parts of 1536 bytes add 2 KB, not 3.
    t.fileLen = before.fileLen + KiloBytesOf(partBytes);
    t.cdn = before.cdn + 1;
    return t;
}

QString FilmFileFilter(const QString &videoCaption)
{
    static const char *const kEndings[] = {"AVI", "MKV", "WEBM", "MP4", "M4V",  "MOV",
                                           "VOB", "MPG", "MPEG", "TS",  "M2TS", "MTS",
                                           "OGV", "OGG", "ASF",  "WMV", "FLV"};
    QStringList patterns;
    for (const char *ending : kEndings)
        patterns << QStringLiteral("*.") + QLatin1String(ending);
    const QString all = patterns.join(u';');
    return videoCaption + QStringLiteral(" (") + all + QStringLiteral(")|") + all +
           QStringLiteral("|AVI Files (*.AVI)|*.AVI|All Files (*.*)|*.*");
}
