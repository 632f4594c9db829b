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
// A copy of a film with two of its pictures garbled: a frame that is no key
// frame at 30 % of the film and the key frame at or after its middle, each
// with the middle third of its packet overwritten by noise.
struct DamagedFilm
{
    QString path;
    std::vector<int64_t> garbled; // frame numbers of the garbled packets
    // The frames ffmpeg's own log says it concealed errors in, ascending.
    std::vector<int64_t> reported;
};
// `source` must not reorder frames (no B-frames), so that the packets' order
// is the frames' order and a concealment logged belongs to the frame shown
// next.
DamagedFilm DamageFilm(const QString &source, const QString &target, uint32_t seed);
// The frames ffmpeg (one thread) logs errors concealed in, by its showinfo filter.
std::vector<int64_t> FfmpegConcealedFrames(const QString &path);

// Makes a 4 s H.264 film in Matroska, 320 x 240 at 25 frames a second, a key
// frame each second and no B-frames; the path, or "" when ffmpeg failed.
QString MakeH264Matroska(const QString &target);

// Peak signal-to-noise ratio in dB of two RGB888 images of one size (1000 when equal).
double Psnr(const QImage &a, const QImage &b);

} // namespace VideoOracle
