#pragma once

#include <cstdint>

// Size of the preview box and of every screenshot: the editor shows frames at
// it and the catalogue keeps screenshots at it, so both compute it here.

// Width of the preview and of every screenshot.
constexpr int kPreviewWidth = 224;
// Aspect used for tall frames and for frames whose size is unknown.
constexpr float kTallAspect = 1.333f;

// Width / height, 1.333 for a frame taller than wide or with no size.
float PreviewAspect(int width, int height);
// 224 / aspect rounded, halves to even; an aspect below 1 counts as 1.333.
int16_t PreviewHeight(float aspect);
