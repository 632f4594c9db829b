#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// FFmpeg's own tools as the independent oracle for the frame tests.
namespace VideoOracle
{

QString AviPath(const QString &name);
// Frame n as `ffmpeg -i F -vf select=eq(n\,N) -frames:v 1` gives it, RGB888.
QImage FfmpegFrame(const QString &path, int64_t n, int width, int height);
// Frames `ns` (ascending, no repeats) the same way, from one run of ffmpeg; an
// empty list when it gives another number of frames.
std::vector<QImage> FfmpegFrames(const QString &path, const std::vector<int64_t> &ns, int width,
                                 int height);
// Packets of the first video stream as ffprobe lists them: their key flags.
std::vector<bool> FfprobeKeyFlags(const QString &path);
// Peak signal-to-noise ratio in dB of two RGB888 images of one size (1000 when equal).
double Psnr(const QImage &a, const QImage &b);

} // namespace VideoOracle
