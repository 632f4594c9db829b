// The drive search over 100,000 files in 10,000 folders, the wanted name
// being the last file the walk reaches, against
// `find DIR -iname NAME -print -quit` on the same tree in the same run.
#include "browser/ModFFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace
{

constexpr int kTop = 100;
constexpr int kSub = 99;            // 100 + 100 * 99 = 10,000 folders
constexpr int kFilesPerFolder = 10; // 100,000 files

struct Tree
{
    QTemporaryDir dir;
    QString lastName; // the file the walk reaches last
};

void MakeFiles(const QString &folder, int tag)
{
    for (int f = 0; f < kFilesPerFolder; ++f)
    {
        // The tag differs per folder, so each name occurs once in the tree, such as Film_17_3.AVI,
        // and a search cannot end early on a namesake.
        QFile file(folder + QStringLiteral("/Film_%1_%2.AVI").arg(tag).arg(f));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

// The last regular file of a depth-first walk in listing order.
void LastOfWalk(const QByteArray &folder, QByteArray &last)
{
    // Entries come in the order the file system lists them, unsorted. Each file overwrites `last`,
    // so after the outermost call it holds the file visited last. A folder that cannot be opened
    // leaves it as it was.
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *e = readdir(dir))
    {
        // Following these two entries would make the recursion go round in circles.
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        if (e->d_type == DT_DIR)
            LastOfWalk(folder + '/' + e->d_name, last);
        else
            last = e->d_name;
    }
    closedir(dir);
}

Tree &TheTree()
{
    // Built once, on the first call, and shared by both benchmarks. Each calls TheTree() before
    // its loop, so making the 100,000 files is not timed.
    static std::unique_ptr<Tree> tree = [] {
        auto t = std::make_unique<Tree>();
        int tag = 0;
        for (int a = 0; a < kTop; ++a)
        {
            const QString top = t->dir.path() + QStringLiteral("/Dir%1").arg(a);
            QDir().mkpath(top);
            MakeFiles(top, tag++);
            for (int b = 0; b < kSub; ++b)
            {
                const QString sub = top + QStringLiteral("/Sub%1").arg(b);
                QDir().mkpath(sub);
                MakeFiles(sub, tag++);
            }
        }
        QByteArray last;
        LastOfWalk(QFile::encodeName(t->dir.path()), last);
        // The files on disk have capitals, Film_ and .AVI, so the lower-case name is found only by
        // a search that ignores case.
        t->lastName = QFile::decodeName(last).toLower();
        return t;
    }();
    return *tree;
}

void BM_FindFileOnDrive(benchmark::State &state)
{
    Tree &tree = TheTree();
    for (auto _ : state)
    {
        const FoundFile found =
            FindFileOnDrive(tree.dir.path(), tree.lastName, [] { return true; });
        if (found.onDisk.isEmpty())
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
}

void BM_FindIname(benchmark::State &state)
{
    Tree &tree = TheTree();
    for (auto _ : state)
    {
        QProcess find;
        find.start(QStringLiteral("find"),
                   {tree.dir.path(), QStringLiteral("-iname"), tree.lastName,
                    QStringLiteral("-print"), QStringLiteral("-quit")});
        // find also exits normally when nothing matches, so empty output is what reveals a miss.
        // The time includes starting the process and waiting for it to end.
        if (!find.waitForFinished(60000) || find.readAllStandardOutput().isEmpty())
            state.SkipWithError("find failed");
    }
}

} // namespace

// find works in a child process, whose CPU time does not count here, so both searches are measured
// by wall-clock time, for at least two seconds each.
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FindFileOnDrive)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_MAIN();
