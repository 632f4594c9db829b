#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>

class QPainter;

// The CD cover sheet: an A4 drawing in millimetres (210 x 296, origin at the
// top-left corner, y down) composed once from the film and the settings, then
// painted by PaintCoverSheet on any device (the screen image, a printer, a
// PDF) at that device's own resolution. Every layout decision (shortened
// spines, wrapped lines) is taken while composing, so all devices agree.

// What the sheet is made of.
struct CoverInput
{
    QString title;      // MovieName; "" prints "Movie"
    QString annotation; // the annotation as the Films page shows it
    QImage cover;       // FrontFace decoded; null when the film has none
    QFont fontV;        // vertical cover font (spines) and its colour 0x00BBGGRR
    uint32_t colorV = 1;
    QFont fontH; // horizontal cover font (heading, back text) and its colour
    uint32_t colorH = 1;
    bool scale = true; // ChScaleP
    bool prop = false; // ChPropP
    // The screen's resolution, for the picture painted at its own size.
    double screenDpiX = 96;
    double screenDpiY = 96;
};

// One line of text. `at` is the top-left corner of the line's cell before it
// is turned; `angle` in tenths of a degree, counter-clockwise as seen.
struct SheetText
{
    QString text;
    QFont font;
    QColor color;
    QPointF at;
    int angle = 0;
};

// Where the cover picture goes: `target` on the sheet in mm, `source` the
// part of the picture painted there, in the picture's pixels.
struct FrontPlacement
{
    QRectF target;
    QRectF source;
};

struct CoverSheet
{
    static constexpr double kWidthMm = 210;
    static constexpr double kHeightMm = 296;
    static const QRectF kFrontSquare; // (35, 25) 120 x 120
    static const QRectF kBackOuter;   // (29, 145)-(178, 262)
    static const QRectF kBackInner;   // (35, 145)-(172, 262)
    // Frame lines are one screen pixel wide, as drawn on the original sheet.
    static constexpr double kLineMm = 25.4 / 96;

    QList<SheetText> texts; // in drawing order: heading, spines, back lines
    QImage cover;
    FrontPlacement front;
    double screenDpiX = 96;
    double screenDpiY = 96;

    bool HasCover() const { return !cover.isNull(); }
    // Fits the cover into the front square as the two check boxes say.
    void FitFront(bool scale, bool prop);
};

// The title as printed: "Movie" for an empty one.
QString CoverTitle(const QString &movieName);

// The placement of a picture of `pixels` in the front square. scale and not
// prop: stretched to 120 x 120; scale and prop: the shorter side shrunk by the
// ratio of the sides, top-left corner kept; not scale: its own size at the
// screen's resolution, cut at 120 x 120 mm.
FrontPlacement FitFrontPicture(QSize pixels, bool scale, bool prop, double screenDpiX,
                               double screenDpiY);

// Composes the sheet; fonts are measured at a fixed paper resolution.
CoverSheet ComposeCoverSheet(const CoverInput &input);

// Paints the sheet on the painter's device, 1 mm of the sheet being 1 mm of
// the device at its resolution, from the device's origin. The paper is not
// painted: the caller clears a screen image to white first.
void PaintCoverSheet(QPainter &painter, const CoverSheet &sheet);

// The sheet as an image of `pixels` at dpiX x dpiY, on white.
QImage RenderCoverSheet(const CoverSheet &sheet, QSize pixels, double dpiX, double dpiY);

// 0x00BBGGRR as a colour.
QColor ColourOfBgr(uint32_t bgr);
