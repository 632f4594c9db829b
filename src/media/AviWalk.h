#pragma once

#include "media/AviSource.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The header walk of an AVI file: raw RIFF chunks in, technical values out.
// No video library and no window is involved; `clsAVIInfo` wraps it.

struct AviInfoItem
{
    qint32 id = 0; // the item's chunk id as FourCCToLong gives it
    QString text;
};

// One audio or subtitle stream as a media centre lists it: the codec by
// FFmpeg's short name, the channels (audio), the ISO 639-2 language ("" when
// the file does not say).
struct StreamTrack
{
    QString Codec;
    int Channels = 0;
    QString Language;

    bool operator==(const StreamTrack &) const = default;
};

// Everything a read yields; all 0, false or empty after a failed read.
struct AviInfoValues
{
    qint64 Width = 0;
    qint64 Height = 0;
    double FrameRate = 0;
    qint64 PlayLength = 0;
    qint64 numFrames = 0;
    qint64 NumStreams = 0;
    bool HasVideo = false;
    bool HasAudio = false;
    QString VideoCodec;
    QString VideoCodec2;
    QString AudioCodec;
    qint16 BitDepth = 0;
    qint16 Channels = 0;
    qint64 SamplesPerSec = 0;
    QString AudioFormat;
    qint64 KBytePerSec = 0;
    QString AllAudio;
    QString filename;
    qint64 FileSize = 0;
    qint64 IndexOffset = 0;
    qint64 MovieOffset = 0;
    qint64 PadBytes = 0;
    QList<AviInfoItem> InfoItems;
    // Read through libavformat: the demuxer that took the file ("" for the
    // AVI walk), the whole Video text, and whether numFrames was made from
    // the length and the rate because the container states no count.
    QString Container;
    QString VideoText;
    bool FramesDerived = false;
    // The video's HDR type ("", "hdr10", "hlg", "dolbyvision"), every audio
    // stream and every subtitle stream in file order.
    QString HdrType;
    QList<StreamTrack> AudioStreams;
    QList<StreamTrack> SubtitleStreams;
};

enum class AviReadError
{
    None,
    IncorrectHeader, // "Incorrect AVI header"
    TooLarge,        // "File too large to parse"
};

struct AviWalkResult
{
    bool ok = false; // a movi list was found
    AviReadError error = AviReadError::None;
};

// The text of a read error, "" for None.
QString AviReadErrorText(AviReadError error);

// Walks `source` and fills `values` (cleared first). `path` becomes `filename`.
AviWalkResult WalkAvi(AviByteSource &source, const QString &path, AviInfoValues &values);

// "Mono", "Stereo" or the count followed by "Ch".
QString ChannelsText(int channels);

// Decodes an INFO item's bytes: UTF-8 when they are valid UTF-8, else windows-1251.
QString InfoItemText(const QByteArray &bytes);
