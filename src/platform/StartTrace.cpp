#include "platform/StartTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace StartTrace
{

namespace
{

// Field 22 of /proc/self/stat: the start in clock ticks since boot. The
// command name (field 2) may hold blanks and parentheses, so the fields are
// counted from its closing parenthesis.
double ProcessStartSeconds()
{
    std::FILE *stat = std::fopen("/proc/self/stat", "re");
    if (!stat)
        return -1;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[n] = '\0';
    const char *p = std::strrchr(text, ')');
    if (!p)
        return -1;
    // Each blank after ")" opens the next field, from field 3 on.
    for (int field = 3; field <= 22 && p; ++field)
        p = std::strchr(p + 1, ' ');
    if (!p)
        return -1;
    const double ticks = std::strtod(p + 1, nullptr);
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? ticks / double(perSecond) : -1;
}

} // namespace

bool On()
{
    static const bool on = [] {
        const char *value = std::getenv("TVK_TRACE_START");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

double MsSinceProcessStart()
{
    static const double start = ProcessStartSeconds();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    if (start < 0)
        return -1;
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - start) * 1000.0;
}

void Mark(const char *what)
{
    if (!On())
        return;
    std::fprintf(stderr, "tvk start: %.1f ms %s\n", MsSinceProcessStart(), what);
    std::fflush(stderr);
}

} // namespace StartTrace
