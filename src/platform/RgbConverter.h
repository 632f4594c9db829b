#pragma once

#include "platform/FFmpegHandles.h"

#include <QImage>

// Turns decoded frames into RGB888 pictures with libswscale, the way FFmpeg's
// own tools do (bicubic, the frame's colour matrix and range). Platform only.
class RgbConverter
{
public:
    // The frame as RGB888, written into `reuse` when it has the frame's size
    // and format and no one else holds it; null for a frame without pictures
    // or when the scaler fails, with the reason in `error`.
    QImage Convert(const AVFrame *f, QImage reuse, QString &error);

private:
    void SetColourDetails(const AVFrame *f);

    SwsPtr m_sws;
    int m_key[5] = {-1, -1, -1, -1, -1};
};
