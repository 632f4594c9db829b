#pragma once

#include <QString>
#include <cstdint>

class PictureBox;
class cAVIFrameExtract;
struct AppState;

// The frame source as the pages use it: opening with its messages, drawing
// into picture boxes.

// Opens `path` in `frames` ("" closes it). A failure shows message 10 (cannot
// open, with the path) or 9 (cannot decode, with the g_sVideo codec line).
// g_bFrameSourceFailed tells whether the last open of a file failed; closing
// leaves it. Returns whether a file is open now.
bool OpenFrameSourceFile(AppState &state, cAVIFrameExtract &frames, const QString &path);

// Message 10 with the path: `path` is not a video that can be read.
void ShowUnreadableVideo(const AppState &state, const QString &path);

// Draws the frame into the box's drawing as cAVIFrameExtract::DrawFrame does;
// the caller refreshes or commits it.
void DrawFrame(cAVIFrameExtract &frames, PictureBox &target, int32_t frame, int x, int y, int width,
               int height);
