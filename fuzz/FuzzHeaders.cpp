// Feeds arbitrary bytes to the Matroska and MP4 header readers; a read that
// succeeds must describe a video stream.
#include "media/HeaderReaders.h"
#include "platform/ContainerProbe.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AviMemorySource source(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const bool mp4 : {false, true})
    {
        ProbedContainer probe;
        if (!(mp4 ? ReadMp4Headers(source, probe) : ReadMatroskaHeaders(source, probe)))
            continue;
        bool video = false;
        for (const ProbedStream &s : probe.streams)
            video = video || (s.video && s.width > 0 && s.height > 0);
        if (!video)
            std::abort();
    }
    return 0;
}
