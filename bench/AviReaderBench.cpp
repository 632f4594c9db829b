// The AVI header read against libavformat's open + stream probe of the same
// file, and the `tvk info` process against `ffprobe -v error -show_streams`.
// Each pair runs in the same process; the ratios are printed at the end.
#include "media/clsAVIInfo.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp, so the
// children run with this process's environment, PATH included.
extern char **environ;

namespace
{
// The list is sorted by name, which fixes the order of the benchmarks and of the ratio table. A
// folder with no match gives an empty list, and main then registers nothing.
std::vector<std::string> Files()
{
    std::vector<std::string> files;
    const QDir dir(QStringLiteral(TVK_AVI_DIR));
    for (const QString &name : dir.entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name))
        files.push_back(dir.filePath(name).toStdString());
    return files;
}

void ReadFile(benchmark::State &state, const std::string &file)
{
    const QString path = QString::fromStdString(file);
    for (auto _ : state)
    {
        // A new reader for each iteration, so the cost of building it and of opening the file is
        // part of the time. The path is converted once, before the clock runs.
        clsAVIInfo reader;
        if (!reader.ReadFile(path))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(reader.numFrames());
    }
}

void AvformatProbe(benchmark::State &state, const std::string &file)
{
    for (auto _ : state)
    {
        // A null pointer tells avformat_open_input to allocate the context itself.
        AVFormatContext *context = nullptr;
        if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) < 0)
        {
            state.SkipWithError("not opened");
            // SkipWithError does not leave a range-for loop by itself, so the break is needed. A
            // failed open has already freed the context and there is nothing to close.
            break;
        }
        if (avformat_find_stream_info(context, nullptr) < 0)
            state.SkipWithError("no stream info");
        benchmark::DoNotOptimize(context->nb_streams);
        // Reached also when the stream probe fails, so every opened context is freed.
        avformat_close_input(&context);
    }
}

// Runs a program to its end with its output thrown away.
void Spawn(benchmark::State &state, const std::vector<std::string> &args)
{
    // The array only points into the strings of args, which outlive the loop. posix_spawnp wants
    // non-const pointers and a null pointer at the end.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirections are carried out in the child only; this process keeps its own output for
    // the results.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
    {
        pid_t pid = 0;
        int status = 0;
        // The tests run left to right: waitpid is reached only after a successful start, and the
        // status is looked at only after a successful wait. Death by a signal and a non-zero exit
        // code both count as failure.
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Keeps the time per iteration of every run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only when standard output is a terminal; a pipe or a file gets the plain table.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
        {
            // Aggregates such as means and failed runs are left out. function_name is the name
            // given at registration, without the suffixes the library adds for minimum time or
            // real time, so PrintRatios can look it up. With repetitions the last one stays.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios(const std::vector<std::string> &files) const
    {
        std::printf("\n%-24s %14s %14s\n", "file", "probe/ReadFile", "ffprobe/info");
        for (const std::string &file : files)
        {
            // dirName() gives the last part of any path, so "films/a.avi" becomes "a.avi", the
            // same name main registers.
            const std::string name = QDir(QString::fromStdString(file)).dirName().toStdString();
            std::printf("%-24s %13.1fx %13.1fx\n", name.c_str(),
                        Ratio("AvformatProbe/" + name, "ReadFile/" + name),
                        Ratio("ffprobe/" + name, "tvk_info/" + name));
        }
    }

private:
    // Both times of a pair are in the same unit, so it cancels out: 300 against 20 gives 15.0,
    // meaning the second program is 15 times faster. A benchmark that was filtered out or failed
    // gives 0.0.
    double Ratio(const std::string &slow, const std::string &fast) const
    {
        const auto s = m_times.find(slow);
        const auto f = m_times.find(fast);
        return s == m_times.end() || f == m_times.end() || f->second == 0 ? 0.0
                                                                          : s->second / f->second;
    }

    std::map<std::string, double> m_times;
};
} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<std::string> files = Files();
    for (const std::string &file : files)
    {
        const std::string name = QDir(QString::fromStdString(file)).dirName().toStdString();
        benchmark::RegisterBenchmark(("ReadFile/" + name).c_str(), ReadFile, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AvformatProbe/" + name).c_str(), AvformatProbe, file)
            ->Unit(benchmark::kMicrosecond);
        // The work happens in a child process, whose CPU time is not counted for this one, so the
        // iteration count has to be steered by wall-clock time.
        benchmark::RegisterBenchmark(("tvk_info/" + name).c_str(), Spawn,
                                     std::vector<std::string>{TVK_EXE, "info", file})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            ("ffprobe/" + name).c_str(), Spawn,
            std::vector<std::string>{"ffprobe", "-v", "error", "-show_streams", file})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
    }
    // Takes the library's own options, such as the filter, out of the command line; it has to come
    // before the run that obeys them.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(files);
    benchmark::Shutdown();
    return 0;
}
