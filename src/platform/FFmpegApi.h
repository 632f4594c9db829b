#pragma once

// The FFmpeg functions the frame source calls, loaded on the first open of a
// video: the libraries pull in more than a hundred others, and every start of
// the program (the command-line verbs too) would pay for loading them.
// Platform only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

// libavutil, libswscale and libavcodec: enough to decode packets read by hand.
#define TVK_FFMPEG_CODEC_FUNCTIONS(X)                                                              \
    X(av_dict_free)                                                                                \
    X(av_dict_get)                                                                                 \
    X(av_dict_set)                                                                                 \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_unref)                                                                              \
    X(av_freep)                                                                                    \
    X(av_log_set_level)                                                                            \
    X(av_malloc)                                                                                   \
    X(av_new_packet)                                                                               \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_unref)                                                                             \
    X(av_strerror)                                                                                 \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_find_decoder)                                                                        \
    X(avcodec_find_decoder_by_name)                                                                \
    X(avcodec_flush_buffers)                                                                       \
    X(avcodec_free_context)                                                                        \
    X(avcodec_get_name)                                                                            \
    X(avcodec_open2)                                                                               \
    X(avcodec_parameters_alloc)                                                                    \
    X(avcodec_parameters_free)                                                                     \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_send_packet)                                                                         \
    X(sws_freeContext)                                                                             \
    X(sws_getCachedContext)                                                                        \
    X(sws_getCoefficients)                                                                         \
    X(sws_getColorspaceDetails)                                                                    \
    X(sws_scale)                                                                                   \
    X(sws_setColorspaceDetails)

// libavformat, which with its dependencies takes as long again to load.
#define TVK_FFMPEG_FORMAT_FUNCTIONS(X)                                                             \
    X(av_read_frame)                                                                               \
    X(av_seek_frame)                                                                               \
    X(avformat_alloc_context)                                                                      \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(avformat_index_get_entries_count)                                                            \
    X(avformat_index_get_entry)                                                                    \
    X(avformat_open_input)                                                                         \
    X(avio_alloc_context)                                                                          \
    X(avio_context_free)

#define TVK_FFMPEG_FUNCTIONS(X) TVK_FFMPEG_CODEC_FUNCTIONS(X) TVK_FFMPEG_FORMAT_FUNCTIONS(X)

struct FFmpegApi
{
#define TVK_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    TVK_FFMPEG_FUNCTIONS(TVK_FFMPEG_MEMBER)
#undef TVK_FFMPEG_MEMBER
};

// The functions, loaded on the first call; null when a library or a function
// is missing. Loading also quiets FFmpeg's log (damaged files are expected).
const FFmpegApi *FFmpeg();
// The same without libavformat: its members stay null until FFmpeg() is called.
const FFmpegApi *FFmpegCodecs();
