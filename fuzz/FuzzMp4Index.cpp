// Feeds arbitrary bytes, as a file, to the frame source's own MP4 sample
// table reader; a track it takes must name samples inside the file, start
// with a key frame, number every sample once and read back without
// overrunning.
#include "platform/VideoDecoderMp4.h"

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
    if (ReadMp4Index(fd, int64_t(size), video))
    {
        const size_t n = video.chunks.size();
        if (n == 0 || !video.chunks.front().key || video.pts.size() != n ||
            video.ranks.size() != n || !video.decoder || video.extradata.isEmpty())
            std::abort();
        std::vector<bool> seen(n);
        for (const int64_t rank : video.ranks)
        {
            if (rank < 0 || size_t(rank) >= n || seen[size_t(rank)])
                std::abort();
            seen[size_t(rank)] = true;
        }
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < n && i < 64; ++i)
        {
            const AviIndexedVideo::Chunk &c = video.chunks[i];
            if (c.pos < 0 || c.pos + int64_t(c.size) > int64_t(size))
                std::abort();
            bytes.resize(c.size);
            ReadAviChunk(fd, video, c, bytes.data());
        }
    }
    close(fd);
    return 0;
}
