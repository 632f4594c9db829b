// JPEG coding of stored pictures against Qt's own JPEG writer and reader on
// the same images in the same run; prints the time ratios at the end.

#include "BenchStatus.h"
#include "platform/Jpeg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace
{

// Times JPEG encoding and decoding in memory for two generated pictures, once through the
// program's own codec and once through Qt's. The encoders draw their input from Image() and the
// decoders from Jpeg(), both called before the timed loop, so preparing the input is never
// measured. RatioReporter notes each result as the library reports it, and main prints the ratios
// once all runs are over. The link between the two is the benchmark's name, so the function names,
// the arguments and the strings in PrintRatios must change together.
constexpr int kQuality = 80;

// A frame-like picture: soft gradients, a few shapes, some grain.
QImage Frame(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    // The fixed seed gives the same grain in each run, so results of different runs compare the
    // same pixels.
    QRandomGenerator noise(42);
    for (int y = 0; y < h; ++y)
    {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x)
        {
            // bounded(16) gives 0 to 15, so the grain is -8 to 7. One value serves all three
            // channels of a pixel, which varies its brightness rather than its hue.
            const int grain = int(noise.bounded(16)) - 8;
            row[3 * x] = uchar(std::clamp(40 + 180 * x / w + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(60 + 120 * y / h + grain, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(150 - 100 * (x + y) / (w + h) + grain, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 200, 60));
    painter.drawEllipse(QRectF(w * 0.1, h * 0.2, w * 0.3, h * 0.4));
    painter.setBrush(QColor(20, 30, 90));
    painter.drawRect(QRectF(w * 0.55, h * 0.5, w * 0.35, h * 0.35));
    return image;
}

// The first call makes both pictures, whichever width is asked for. Any width other than 224 gets
// the 640 x 480 one.
const QImage &Image(int w)
{
    static const QImage small = Frame(224, 168);
    static const QImage large = Frame(640, 480);
    return w == 224 ? small : large;
}

const QByteArray &Jpeg(int w)
{
    static std::map<int, QByteArray> cache;
    // A new width gets an empty entry here, and empty means not encoded yet. The returned
    // reference stays good when another width is added, as std::map does not move its elements.
    QByteArray &bytes = cache[w];
    if (bytes.isEmpty())
    {
        int64_t size = 0;
        MustSucceed(EncodeJpegBuffer(Image(w), bytes, size, kQuality), "JPEG");
    }
    return bytes;
}

void OursEncode(benchmark::State &state)
{
    const QImage &image = Image(int(state.range(0)));
    for (auto _ : state)
    {
        // A new array in each pass, so the cost of allocating the output counts, as it does in
        // QtEncode.
        QByteArray out;
        int64_t size = 0;
        if (!EncodeJpegBuffer(image, out, size, kQuality))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void QtEncode(benchmark::State &state)
{
    const QImage &image = Image(int(state.range(0)));
    for (auto _ : state)
    {
        QByteArray out;
        QBuffer device(&out);
        device.open(QIODevice::WriteOnly);
        // The format is named because a QBuffer has no file name to take it from. The quality is
        // the same as ours, or the two would do different work.
        QImageWriter writer(&device, "jpeg");
        writer.setQuality(kQuality);
        if (!writer.write(image))
            state.SkipWithError("Qt encode failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void OursDecode(benchmark::State &state)
{
    const QByteArray &jpeg = Jpeg(int(state.range(0)));
    for (auto _ : state)
    {
        QImage image;
        if (!DecodeJpegBuffer(image, jpeg))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void QtDecode(benchmark::State &state)
{
    // QBuffer wants a pointer to a non-const array, hence this copy. It is made once, outside the
    // timing.
    QByteArray jpeg = Jpeg(int(state.range(0)));
    for (auto _ : state)
    {
        QBuffer device(&jpeg);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device, "jpeg");
        const QImage image = reader.read();
        if (image.isNull())
            state.SkipWithError("Qt decode failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The argument becomes part of the run's name, such as "OursEncode/224", which is the key
// PrintRatios looks up.
BENCHMARK(OursEncode)->Arg(224)->Arg(640);
BENCHMARK(QtEncode)->Arg(224)->Arg(640);
BENCHMARK(OursDecode)->Arg(224)->Arg(640);
BENCHMARK(QtDecode)->Arg(224)->Arg(640);

// The console report, keeping each benchmark's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            // A failed run leaves no entry, so Time() returns 0 for it and its ratio is not
            // printed.
            if (run.error_occurred)
                continue;
            // With repetitions the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\nours / Qt (time; below 1 means faster than Qt)\n");
        for (const char *op : {"Encode", "Decode"})
        {
            for (const char *size : {"224", "640"})
            {
                // With 3 for ours and 4 for Qt the line reads 0.75. The pair is left out when
                // either time is 0, for instance when a filter on the command line excluded one
                // side.
                const double ours = Time(std::string("Ours") + op + "/" + size);
                const double qt = Time(std::string("Qt") + op + "/" + size);
                if (ours > 0 && qt > 0)
                    std::printf("%s %s: %.2f\n", op, size, ours / qt);
            }
        }
    }

    double Time(const std::string &name) const
    {
        const auto median = medians.find(name);
        if (median != medians.end())
            return median->second;
        const auto time = times.find(name);
        return time == times.end() ? 0.0 : time->second;
    }

    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object is made, since that is when Qt picks its platform plugin.
    // A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
