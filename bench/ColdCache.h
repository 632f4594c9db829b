#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// With TVK_BENCH_WARM=1 the cold benchmarks keep the page cache, to see the
// CPU part alone.
inline bool BenchKeepsCache()
{
    static const bool warm = qEnvironmentVariableIntValue("TVK_BENCH_WARM") == 1;
    return warm;
}

// Drops the page cache of `path`, so that the next read comes from the disk.
inline void DropCache(const QString &path)
{
    if (BenchKeepsCache())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        qFatal("cannot open %s", qPrintable(path));
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
