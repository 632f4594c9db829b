#include "platform/FFmpegApi.h"

#include <dlfcn.h>

#include <array>

namespace
{
// The major versions the program was built against: their ABI is what the
// declarations above describe.
const char *const kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

void *Find(const std::array<void *, 4> &handles, const char *name)
{
    for (void *handle : handles)
    {
        if (void *symbol = dlsym(handle, name))
            return symbol;
    }
    return nullptr;
}

bool Load(FFmpegApi &api)
{
    // Kept open for the rest of the run.
    std::array<void *, 4> handles{};
    for (size_t i = 0; i < handles.size(); ++i)
    {
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return false;
    }
    bool complete = true;
#define TVK_FFMPEG_LOAD(name)                                                                      \
    api.name = reinterpret_cast<decltype(api.name)>(Find(handles, #name));                         \
    complete = complete && api.name != nullptr;
    TVK_FFMPEG_FUNCTIONS(TVK_FFMPEG_LOAD)
#undef TVK_FFMPEG_LOAD
    if (complete)
        api.av_log_set_level(AV_LOG_FATAL);
    return complete;
}
} // namespace

const FFmpegApi *FFmpeg()
{
    static FFmpegApi api;
    static const bool loaded = Load(api);
    return loaded ? &api : nullptr;
}
