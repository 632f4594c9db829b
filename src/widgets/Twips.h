#pragma once

#include <QRect>

// Control geometry is given in twips (1/1440 inch); widgets are placed in
// pixels. One twip per pixel factor for the whole program: 1440 / logical DPI
// of the primary screen (15 at 96 DPI).
namespace Twips
{

// Twips per pixel, horizontally and vertically.
double PerPixelX();
double PerPixelY();

// Conversions, rounded to the nearest whole unit.
int ToPixelsX(int twips);
int ToPixelsY(int twips);
int ToTwipsX(int pixels);
int ToTwipsY(int pixels);

// A rectangle given as left, top, width, height in twips, in pixels.
QRect Rect(int left, int top, int width, int height);

} // namespace Twips
