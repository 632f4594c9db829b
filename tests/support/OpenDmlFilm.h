#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// Turns a small AVI of one RIFF with idx1 (as ffmpeg writes it) into an
// OpenDML one, as muxers write films past 1 GiB: the chunks spread over a
// RIFF 'AVI ' part and RIFF 'AVIX' parts, an indx super index in every strl,
// one ix## standard index per stream and part, dmlh with the whole count.
namespace OpenDmlFilm
{

struct Options
{
    int framesPerPart = 40; // video frames in each RIFF part; the last takes the rest
    bool keepIdx1 = true;   // idx1 then covers the first part only
};

struct Film
{
    QByteArray bytes;                    // empty when the source was not taken
    qsizetype superIndex = -1;           // the video strl's indx chunk (its id)
    std::vector<qsizetype> chunkIndexes; // the video stream's ix## chunks, by part
    int64_t videoFrames = 0;             // video chunks, all parts
    int64_t firstPartFrames = 0;         // video chunks in the first part
};

Film Make(const QByteArray &avi, const Options &options);

} // namespace OpenDmlFilm
