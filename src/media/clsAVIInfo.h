#pragma once

#include "media/AviWalk.h"

#include <QList>
#include <QObject>
#include <QString>

// Reads the header chunks of an AVI file (no decoding) and offers the film's
// technical values. A file that is not an AVI is read as one of the other
// containers (ContainerInfo) into the same values. One object can read
// several files in turn; every read starts from a cleared state.
class clsAVIInfo : public QObject
{
    Q_OBJECT

public:
    explicit clsAVIInfo(QObject *parent = nullptr);

    // True when a movi list was found, or another container with a video
    // stream was read; the values are then valid, else cleared. A missing,
    // empty or unreadable file gives false without ReadError.
    [[nodiscard]] bool ReadFile(const QString &path);
    // The same walk over bytes from any source (memory, tests, fuzzing).
    [[nodiscard]] bool ReadFrom(AviByteSource &source, const QString &path);
    void ClearInfo();

    qint64 Width() const { return m_v.Width; }
    qint64 Height() const { return m_v.Height; }
    qint16 BitDepth() const { return m_v.HasVideo ? m_v.BitDepth : 0; }
    QString Channels() const;
    qint64 SamplesPerSec() const { return m_v.HasAudio ? m_v.SamplesPerSec : 0; }
    double FrameRate() const { return m_v.HasVideo ? m_v.FrameRate : 0.0; }
    QString AllAudio() const { return m_v.HasAudio ? m_v.AllAudio : QString(); }
    qint64 PlayLength() const { return m_v.PlayLength; }
    qint64 numFrames() const { return m_v.HasVideo ? m_v.numFrames : 0; }
    qint64 NumStreams() const { return m_v.NumStreams; }
    bool HasVideo() const { return m_v.HasVideo; }
    bool HasAudio() const { return m_v.HasAudio; }
    QString VideoCodec() const { return m_v.HasVideo ? m_v.VideoCodec : QString(); }
    QString VideoCodec2() const { return m_v.HasVideo ? m_v.VideoCodec2 : QString(); }
    QString AudioCodec() const { return m_v.HasAudio ? m_v.AudioCodec : QString(); }
    QString AudioFormat() const { return m_v.HasAudio ? m_v.AudioFormat : QString(); }
    QString filename() const { return m_v.filename; }
    qint64 FileSize() const { return m_v.FileSize; }
    qint64 KBytePerSec() const { return m_v.HasAudio ? m_v.KBytePerSec : 0; }
    qint64 IndexOffset() const { return m_v.IndexOffset; }
    qint64 MovieOffset() const { return m_v.MovieOffset; }
    qint64 PadBytes() const { return m_v.PadBytes; }
    int NumCodecs() const;
    // The demuxer that read a file other than an AVI, "" for an AVI.
    QString Container() const { return m_v.Container; }
    // The Video text of such a file, made from its stream parameters.
    QString ContainerVideoText() const { return m_v.VideoText; }
    // True when numFrames was made from the length and the frame rate.
    bool FramesDerived() const { return m_v.FramesDerived; }
    // "", "hdr10", "hlg" or "dolbyvision".
    QString HdrType() const { return m_v.HasVideo ? m_v.HdrType : QString(); }
    const QList<StreamTrack> &AudioStreams() const { return m_v.AudioStreams; }
    const QList<StreamTrack> &SubtitleStreams() const { return m_v.SubtitleStreams; }
    // Every value of the last read.
    const AviInfoValues &Values() const { return m_v; }

    // [d:]hh:mm:ss; days only when there is at least one, not padded.
    static QString FormatTime(qint64 seconds);
    static QString LongToFourCC(qint32 value);
    static qint32 FourCCToLong(const QString &text);
    static QString CodecToName(const QString &code);
    static QString GetInfoName(qint32 id);

    // Count of info items; when there are any, `ids` becomes their ids in file
    // order, else it is left alone.
    int GetInfoList(QList<qint32> &ids) const;
    // Text of the first info item with this id, or "".
    QString QueryInfo(qint32 id) const;
    // The info items in file order.
    const QList<AviInfoItem> &InfoItems() const { return m_v.InfoItems; }

signals:
    // "Incorrect AVI header" or "File too large to parse".
    void ReadError(const QString &message);

private:
    AviInfoValues m_v;
};
