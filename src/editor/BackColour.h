#pragma once

#include "platform/BgrColor.h"

#include <cstdint>

class QWidget;

// Paints the widget's background (a button's face) in the colour and keeps
// the value in the "BackColor" property, where tests read it.
void SetBackColour(QWidget *widget, uint32_t colour);
// Back to the system's colour for the widget's kind.
void ResetBackColour(QWidget *widget);
uint32_t BackColourOf(const QWidget *widget);

// Colours of the editor.
constexpr uint32_t kSavePending = 12632288; // rose, RGB 224, 192, 192
constexpr uint32_t kSaveDone = 12640448;    // light green, RGB 192, 224, 192
constexpr uint32_t kXPressed = 12632319;    // light red, RGB 255, 192, 192
constexpr uint32_t kCanvasGrey = 0x00808080;
constexpr uint32_t kShowBinYellow = 0x00C0FFFF;
