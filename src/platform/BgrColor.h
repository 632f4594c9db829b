#pragma once

#include <QColor>
#include <cstdint>

// Colours are kept as the settings and the records store them: 0x00BBGGRR,
// red in the low byte.
inline QColor BgrToQColor(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline uint32_t QColorToBgr(const QColor &color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}
