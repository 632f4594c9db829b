// Frame source figures: stepping n -> n+1 and random access to frame n through
// cAVIFrameExtract, each against the same work done with libavcodec directly
// on the same file. The films are generated at start (640x480, 60 s at 25 fps,
// a key frame every 250 frames) and the ratios are printed after the run.

#include "BenchStatus.h"
#include "media/MediaState.h"
#include "media/cAVIFrameExtract.h"
#include "platform/FFmpegHandles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{

// The reference below stops the benchmark on any failed call.
int CheckAv(int rc, const char *what)
{
    // FFmpeg calls report failure as a negative number. Other values pass through, so a call that
    // also returns data, such as the stream index from av_find_best_stream, can be wrapped in
    // place.
    if (rc < 0)
        throw std::runtime_error(AvErrorText(rc, what).toStdString());
    return rc;
}

// The expected count as well as the film length: both Step benchmarks compare the frames they got
// with it.
constexpr int kFrames = 1500;
// Passed to the encoder as -g and used again by RandomFrames to split the 1500 numbers into six
// groups, 0 to 5.
constexpr int kGop = 250;
// One decoding thread on both sides: the figures then measure work, not how
// busy the other processors of the machine happen to be.
constexpr int kThreads = 1;

// The position in kFilms is the film number passed to FilmPath and to the benchmarks; the name
// serves both as file name and as part of the benchmark name.
struct Film
{
    const char *name;
    const char *codecArgs;
};

// With -bf 0 the frames are stored in display order. With -bf 2 the decoder has to reorder them,
// so it holds some back and must be drained at the end of the file.
const Film kFilms[] = {
    {"mpeg4", "-c:v mpeg4 -vtag XVID -bf 0 -q:v 4"},
    {"h264", "-c:v libx264 -preset veryfast -bf 2 -pix_fmt yuv420p"},
};

QTemporaryDir &Folder()
{
    // Created on the first call and kept until the program exits, when its destructor removes the
    // folder with the films in it.
    static QTemporaryDir dir;
    return dir;
}

QString FilmPath(int film)
{
    return Folder().filePath(QString::fromLatin1(kFilms[film].name) + ".avi");
}

bool MakeFilms()
{
    for (int i = 0; i < int(std::size(kFilms)); ++i)
    {
        // The last arg call fills %3 and %4 in one pass, so a percent sign in the path is not
        // taken for another placeholder.
        const QString command =
            QStringLiteral("ffmpeg -nostdin -v error -y -f lavfi -i "
                           "testsrc2=size=640x480:rate=25 -frames:v %1 -g %2 %3 -an '%4'")
                .arg(kFrames)
                .arg(kGop)
                .arg(QLatin1String(kFilms[i].codecArgs), FilmPath(i));
        // Waits for ffmpeg to finish. A non-zero status, also given when the shell cannot find
        // ffmpeg, ends the preparation.
        if (std::system(command.toLocal8Bit().constData()) != 0)
            return false;
    }
    return true;
}

// The reference: libavformat + libavcodec + libswscale with the decoder set up
// as a plain player would, frames numbered by counting what the decoder gives.
class BareDecoder
{
public:
    explicit BareDecoder(const QString &path)
    {
        AVFormatContext *raw = nullptr;
        CheckAv(avformat_open_input(&raw, path.toLocal8Bit().constData(), nullptr, nullptr),
                "avformat_open_input");
        // Ownership moves to the handle only after a successful open; on failure
        // avformat_open_input has already freed the context.
        format.reset(raw);
        CheckAv(avformat_find_stream_info(raw, nullptr), "avformat_find_stream_info");
        stream = CheckAv(av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0),
                         "av_find_best_stream");
        const AVCodecParameters *par = raw->streams[stream]->codecpar;
        const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
        codec.reset(avcodec_alloc_context3(decoder));
        CheckAv(avcodec_parameters_to_context(codec.get(), par), "parameters");
        // Has to be set before avcodec_open2, which reads it when it sets up the decoder's
        // threads.
        codec->thread_count = kThreads;
        CheckAv(avcodec_open2(codec.get(), decoder, nullptr), "avcodec_open2");
        frame.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        // Packed RGB24 without padding: 640 x 480 x 3 = 921,600 bytes, reused for every frame.
        rgb.resize(size_t(par->width) * par->height * 3);
        AVStream *st = raw->streams[stream];
        // The position of an entry in the container's index is taken as the frame number, which
        // relies on one entry per frame. The key frames are stored in rising order, as the binary
        // search in DecodeFromKey requires.
        for (int i = 0; i < avformat_index_get_entries_count(st); ++i)
        {
            const AVIndexEntry *e = avformat_index_get_entry(st, i);
            if (e->flags & AVINDEX_KEYFRAME)
                keys.push_back({i, e->timestamp});
        }
    }

    // Seeks to the key frame at or before n and decodes up to n; converts n.
    void DecodeFromKey(int n)
    {
        // The first key frame after n, then one step back. With keys at 0, 250 and 500, n = 499
        // finds 500 and steps back to 250, so 250 frames are decoded. A key frame at or before n
        // must exist.
        auto key = std::upper_bound(keys.begin(), keys.end(), n,
                                    [](int v, const auto &k) { return v < k.first; }) -
                   1;
        CheckAv(av_seek_frame(format.get(), stream, key->second, AVSEEK_FLAG_BACKWARD), "seek");
        // Drops frames still buffered from the old position and ends the draining state, without
        // which a decoder that had reached the end would take no more packets.
        avcodec_flush_buffers(codec.get());
        eof = false;
        // Frames on the way to n are decoded because later ones depend on them, but only n itself
        // is converted.
        for (int number = key->first; number <= n; ++number)
            if (!Next(number == n))
                return;
    }

    // Decodes every frame from the start, converting each.
    int DecodeAll(bool convert)
    {
        CheckAv(av_seek_frame(format.get(), stream, 0, AVSEEK_FLAG_BACKWARD), "seek");
        avcodec_flush_buffers(codec.get());
        eof = false;
        int count = 0;
        // The count includes the frames the decoder gives up while draining. Without convert the
        // loop measures decoding alone.
        while (Next(convert))
            ++count;
        return count;
    }

private:
    bool Next(bool convert)
    {
        for (;;)
        {
            // Asked for a frame before being fed, since one may already be waiting. When it needs
            // more input, neither test below matches and the loop reads another packet.
            const int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == 0)
            {
                if (convert)
                    Convert();
                av_frame_unref(frame.get());
                return true;
            }
            if (rc == AVERROR_EOF)
                return false;
            // Nothing is left to feed after the drain request, so any other error must end the
            // loop here.
            if (eof)
                return false;
            if (av_read_frame(format.get(), packet.get()) < 0)
            {
                eof = true;
                // A null packet starts draining: the following calls hand out the frames held back
                // for reordering, then AVERROR_EOF.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec.get(), packet.get());
            // Needed for packets of other streams too, as each successful av_read_frame hands over
            // a reference that must be released.
            av_packet_unref(packet.get());
        }
    }

    void Convert()
    {
        // sws_getCachedContext either returns the context it was given or frees it and makes a new
        // one. The handle therefore lets go first, or reset would free the old context a second
        // time.
        sws.reset(sws_getCachedContext(sws.release(), frame->width, frame->height,
                                       AVPixelFormat(frame->format), frame->width, frame->height,
                                       AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        // RGB24 is packed, so only the first plane is used, with a stride of 640 x 3 = 1920 bytes.
        // The frame must have the size rgb was allocated for.
        uint8_t *planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {frame->width * 3, 0, 0, 0};
        sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        benchmark::DoNotOptimize(rgb.data());
    }

    AvFormatPtr format;
    AvCodecPtr codec;
    AvFramePtr frame;
    AvPacketPtr packet;
    SwsPtr sws;
    int stream = -1;
    bool eof = false;
    std::vector<uint8_t> rgb;
    std::vector<std::pair<int, int64_t>> keys;
};

// Frames in different key-frame groups one after the other, so that every
// request needs a seek; the same list for both sides.
std::vector<int> RandomFrames()
{
    // The fixed seed makes the list the same in every run and in both Random benchmarks.
    std::mt19937 random(2024);
    std::vector<int> frames;
    int previousGroup = -1;
    while (frames.size() < 24)
    {
        const int n = int(random() % kFrames);
        // Only neighbours must differ; a group may return later. After 1100 (group 4), 1249 is
        // also group 4 and is dropped, while 300 (group 1) is kept. The initial -1 lets the first
        // number through.
        if (n / kGop == previousGroup)
            continue;
        previousGroup = n / kGop;
        frames.push_back(n);
    }
    return frames;
}

void StepFrameSource(benchmark::State &state, int film)
{
    VideoDecoder::Limits limits;
    limits.threads = kThreads;
    cAVIFrameExtract frames(limits);
    // Opening the film happens before the state loop and so stays out of the measured time.
    MustSucceed(frames.setFilename(FilmPath(film)), "film");
    for (auto _ : state)
    {
        int got = 0;
        for (int n = 0; n < frames.AVIStreamLength(); ++n)
            got += frames.FrameImage(n).isNull() ? 0 : 1;
        frames.FrameImage(0); // back to the start, as the reference seeks back
        if (got != kFrames)
            state.SkipWithError("frames missing");
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Registered twice per film: with conversion it is the reference for the ratio, without it shows
// how much of that time is decoding.
void StepLibavcodec(benchmark::State &state, int film, bool convert)
{
    BareDecoder d(FilmPath(film));
    for (auto _ : state)
        if (d.DecodeAll(convert) != kFrames)
            state.SkipWithError("frames missing");
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void RandomFrameSource(benchmark::State &state, int film)
{
    VideoDecoder::Limits limits;
    limits.threads = kThreads;
    cAVIFrameExtract frames(limits);
    MustSucceed(frames.setFilename(FilmPath(film)), "film");
    const std::vector<int> list = RandomFrames();
    for (auto _ : state)
        for (const int n : list)
            if (frames.FrameImage(n).isNull())
                state.SkipWithError("frame missing");
    // Items are the requested frames; those decoded on the way from a key frame are not counted.
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void RandomLibavcodec(benchmark::State &state, int film)
{
    BareDecoder d(FilmPath(film));
    const std::vector<int> list = RandomFrames();
    for (auto _ : state)
        for (const int n : list)
            d.DecodeFromKey(n);
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void Register()
{
    for (int i = 0; i < int(std::size(kFilms)); ++i)
    {
        const std::string film = kFilms[i].name;
        // The arguments after the function are stored and passed to it behind the state.
        // PrintRatios builds the same names to find the times, so a change here must be made there
        // too.
        benchmark::RegisterBenchmark(("Step/" + film + "/cAVIFrameExtract").c_str(),
                                     StepFrameSource, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Step/" + film + "/libavcodec+rgb").c_str(), StepLibavcodec,
                                     i, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Step/" + film + "/libavcodec-only").c_str(), StepLibavcodec,
                                     i, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Random/" + film + "/cAVIFrameExtract").c_str(),
                                     RandomFrameSource, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Random/" + film + "/libavcodec+rgb").c_str(),
                                     RandomLibavcodec, i)
            ->Unit(benchmark::kMillisecond);
    }
}

// Console output as usual, and each benchmark's time kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the aggregates are reported after the single runs, so the median
        // overwrites their times; without repetitions the one run stays. Both sides use the same
        // time unit, so it cancels out in the ratio.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    void PrintRatios() const
    {
        std::printf("\nRatio of CPU times (cAVIFrameExtract / libavcodec+rgb), limit 1.30:\n");
        for (const Film &film : kFilms)
            for (const char *kind : {"Step", "Random"})
            {
                const std::string base = std::string(kind) + "/" + film.name + "/";
                const auto ours = times.find(base + "cAVIFrameExtract");
                const auto theirs = times.find(base + "libavcodec+rgb");
                // A pair that a benchmark filter left incomplete is passed over. For example, 130
                // ms against 100 ms prints 1.300. The limit is only printed and does not affect
                // the exit code.
                if (ours != times.end() && theirs != times.end())
                    std::printf("  %-7s %-6s %.3f\n", kind, film.name,
                                ours->second / theirs->second);
            }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_FATAL);
    // The frame source loads libavformat only for files its own AVI reading
    // leaves to it; the reference's handles need it from the start.
    if (!FFmpeg())
    {
        std::fprintf(stderr, "frame_bench: FFmpeg cannot be loaded\n");
        return 1;
    }
    // The folder is checked first, since the films are written into it, and the films must exist
    // before any benchmark opens them.
    if (!Folder().isValid() || !MakeFilms())
    {
        std::fprintf(stderr, "frame_bench: cannot make the test films\n");
        return 1;
    }
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
