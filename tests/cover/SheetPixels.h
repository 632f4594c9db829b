#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

// Reading a rendered sheet back: at kDpi one millimetre is kPerMm pixels.
constexpr double kDpi = 254;
constexpr double kPerMm = 10;

inline QSize SheetPixels()
{
    return QSize(2100, 2960);
}

// The bounding box, in mm, of the pixels inside `areaMm` that match.
inline QRectF FindMm(const QImage &image, const QRectF &areaMm,
                     const std::function<bool(QRgb)> &match)
{
    const QRect area = QRect(int(areaMm.left() * kPerMm), int(areaMm.top() * kPerMm),
                             int(areaMm.width() * kPerMm), int(areaMm.height() * kPerMm))
                           .intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
        {
            if (!match(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRectF();
    return QRectF(left / kPerMm, top / kPerMm, (right + 1 - left) / kPerMm,
                  (bottom + 1 - top) / kPerMm);
}

inline bool IsBlack(QRgb c)
{
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Near a pure colour (anti-aliased edges count when mostly that colour).
inline std::function<bool(QRgb)> Near(QColor colour)
{
    return [colour](QRgb c) {
        return std::abs(qRed(c) - colour.red()) < 40 && std::abs(qGreen(c) - colour.green()) < 40 &&
               std::abs(qBlue(c) - colour.blue()) < 40;
    };
}

inline bool IsInk(QRgb c)
{
    return qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200;
}

// The centres, in mm, of the runs of matching pixels along the row at yMm
// (or along the column at xMm).
inline QList<double> RunsAlong(const QImage &image, bool row, double atMm,
                               const std::function<bool(QRgb)> &match)
{
    QList<double> centres;
    const int fixed = int(atMm * kPerMm);
    const int length = row ? image.width() : image.height();
    int start = -1;
    for (int n = 0; n <= length; ++n)
    {
        const bool hit = n < length && match(row ? image.pixel(n, fixed) : image.pixel(fixed, n));
        if (hit && start < 0)
            start = n;
        if (!hit && start >= 0)
        {
            centres << (start + n) / 2.0 / kPerMm;
            start = -1;
        }
    }
    return centres;
}
