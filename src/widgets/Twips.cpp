/*
 * Converts between twips and pixels by dividing or multiplying by 1440 / DPI, read afresh from the
 * primary screen on each call and taken as 96 when there is no usable value.
 */
#include "widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace
{

double LogicalDpi(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

int Round(double value)
{
    // lround takes halves away from zero: at 15 twips per pixel, 400 gives 26.67 and so 27.
    return int(std::lround(value));
}

} // namespace

namespace Twips
{

double PerPixelX()
{
    return 1440.0 / LogicalDpi(true);
}

double PerPixelY()
{
    return 1440.0 / LogicalDpi(false);
}

int ToPixelsX(int twips)
{
    return Round(twips / PerPixelX());
}

int ToPixelsY(int twips)
{
    return Round(twips / PerPixelY());
}

int ToTwipsX(int pixels)
{
    return Round(pixels * PerPixelX());
}

int ToTwipsY(int pixels)
{
    return Round(pixels * PerPixelY());
}

QRect Rect(int left, int top, int width, int height)
{
    return QRect(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace Twips
