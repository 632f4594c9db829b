// Feeds arbitrary bytes, as a file, to the frame source's own AVI index
// reader (idx1 and OpenDML); an index it takes must name chunks inside the
// file, start with a key frame, and read back without overrunning.
#include "platform/VideoDecoderAvi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memfd_create("film", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) != ssize_t(size))
    {
        close(fd);
        return 0;
    }
    AviIndexedVideo video;
    if (ReadAviIndex(fd, int64_t(size), video))
    {
        if (video.chunks.empty() || !video.chunks.front().key)
            std::abort();
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < video.chunks.size() && i < 64; ++i)
        {
            const AviIndexedVideo::Chunk &c = video.chunks[i];
            if (c.pos < 8 || c.pos + int64_t(c.size) > int64_t(size))
                std::abort();
            bytes.resize(c.size);
            ReadAviChunk(fd, video, c, bytes.data());
        }
    }
    close(fd);
    return 0;
}
