/*
 * Opens the FFmpeg libraries with dlopen on first use and fills one shared table of function
 * pointers. The codec libraries come first and are enough for FFmpegCodecs(); FFmpeg() then adds
 * libavformat to the same table. Each stage runs once, and its result, failure included, holds for
 * the rest of the run.
 */
#include "platform/FFmpegApi.h"

#include <dlfcn.h>

#include <array>

namespace
{
// The major versions the program was built against: their ABI is what the
// declarations above describe.
const char *const kCodecLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
};
const char kFormatLibrary[] = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// Kept open for the rest of the run.
std::array<void *, 4> handles{};

void *Find(const char *name)
{
    // Slots not loaded yet are skipped, because dlsym on a null handle would search the program's
    // global symbols instead.
    for (void *handle : handles)
    {
        if (handle)
        {
            if (void *symbol = dlsym(handle, name))
                return symbol;
        }
    }
    return nullptr;
}

bool LoadCodecs(FFmpegApi &api)
{
    for (size_t i = 0; i < std::size(kCodecLibraries); ++i)
    {
        handles[i] = dlopen(kCodecLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return false;
    }
    bool complete = true;
#define TVK_FFMPEG_LOAD(name)                                                                      \
    api.name = reinterpret_cast<decltype(api.name)>(Find(#name));                                  \
    complete = complete && api.name != nullptr;
    // One missing function makes the whole stage fail, so callers need not check single members.
    TVK_FFMPEG_CODEC_FUNCTIONS(TVK_FFMPEG_LOAD)
    if (complete)
        api.av_log_set_level(AV_LOG_FATAL);
    return complete;
}

bool LoadFormats(FFmpegApi &api)
{
    // The fourth slot follows the three codec libraries, so Find() searches libavformat from here
    // on.
    handles[3] = dlopen(kFormatLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handles[3])
        return false;
    bool complete = true;
    TVK_FFMPEG_FORMAT_FUNCTIONS(TVK_FFMPEG_LOAD)
#undef TVK_FFMPEG_LOAD
    return complete;
}

FFmpegApi api;
} // namespace

const FFmpegApi *FFmpegCodecs()
{
    // A local static is initialised by one thread while others wait, so concurrent first calls
    // load only once.
    static const bool loaded = LoadCodecs(api);
    return loaded ? &api : nullptr;
}

const FFmpegApi *FFmpeg()
{
    if (!FFmpegCodecs())
        return nullptr;
    static const bool loaded = LoadFormats(api);
    return loaded ? &api : nullptr;
}
