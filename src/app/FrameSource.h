#pragma once

#include "platform/Status.h"

#include <QString>
#include <cstdint>

class PictureBox;
class cAVIFrameExtract;
struct AppState;

// The frame source as the pages use it: the messages of a failed open, drawing
// into picture boxes.

// Shows how opening the frame source failed (cAVIFrameExtract::setFilename):
// message 10 (cannot open, with the path) or 9 (cannot decode, with the
// g_sVideo codec line). An Ok status shows nothing.
void ReportFrameSourceFailure(const AppState &state, const Status &status);

// Message 10 with the path: `path` is not a video that can be read.
void ShowUnreadableVideo(const AppState &state, const QString &path);

// Draws the frame into the box's drawing as cAVIFrameExtract::DrawFrame does;
// the caller refreshes or commits it.
void DrawFrame(cAVIFrameExtract &frames, PictureBox &target, int32_t frame, int x, int y, int width,
               int height);
