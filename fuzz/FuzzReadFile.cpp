// Feeds arbitrary bytes to the AVI header reader, once from memory and once
// through a real file, and requires both reads to agree on AVI files.
#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
QString ScratchFile()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("tvk_fuzz_%1.avi").arg(getpid()));
    return path;
}

// Everything a caller can ask, so each getter runs on the hostile values.
QString Summary(const clsAVIInfo &r)
{
    QString s = MakeTechnicalTexts(r).g_sVideo + r.Channels() + r.AllAudio() + r.AudioCodec() +
                r.AudioFormat() + r.VideoCodec2() + FPSText(r.FrameRate(), QStringLiteral("."));
    for (const qint64 n : {r.Width(), r.Height(), qint64(r.BitDepth()), r.SamplesPerSec(),
                           r.PlayLength(), r.numFrames(), r.NumStreams(), r.KBytePerSec(),
                           r.IndexOffset(), r.MovieOffset(), r.PadBytes()})
        s += QString::number(n) + u',';
    QList<qint32> ids;
    r.GetInfoList(ids);
    for (const qint32 id : ids)
        s += clsAVIInfo::GetInfoName(id) + r.QueryInfo(id);
    return s + clsAVIInfo::FormatTime(r.PlayLength());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    AviMemorySource memory(bytes);
    clsAVIInfo fromMemory;
    const bool okMemory = fromMemory.ReadFrom(memory, ScratchFile());

    {
        QFile f(ScratchFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    clsAVIInfo fromFile;
    const bool okFile = fromFile.ReadFile(ScratchFile());
    // What is no AVI may be read from the file as another container; the
    // memory read knows AVI only, and must have refused it.
    if (!fromFile.Container().isEmpty())
    {
        if (okMemory || !okFile)
            std::abort();
        return 0;
    }
    // An empty file is refused before any read; memory reads it as no data.
    if (okMemory != okFile || (size > 0 && Summary(fromMemory) != Summary(fromFile)))
        std::abort();
    return 0;
}
