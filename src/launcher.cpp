// `tvk`: the command-line verbs, linked without Qt Widgets, PrintSupport or
// Network so that a verb starts like a command-line tool. Without a verb it
// becomes the window program, which lives next to it, with the same
// arguments and process id.
#include "cli/Cli.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::string WindowProgram()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, size_t(n));
    path.erase(path.rfind('/') + 1);
    return path + "tvk-window";
}
} // namespace

int main(int argc, char **argv)
{
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    const std::string window = WindowProgram();
    if (!window.empty())
        execv(window.c_str(), argv);
    std::fprintf(stderr, "tvk: cannot start the window program \"%s\": %s\n", window.c_str(),
                 std::strerror(errno));
    return 127;
}
