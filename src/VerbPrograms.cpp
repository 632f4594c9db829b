/*
 * Chooses which executable serves a command line and replaces the running process with it, looked
 * up in the folder of the running binary. The command line is kept as a bare pointer, so the array
 * passed in must outlive its use.
 */
#include "VerbPrograms.h"

#include <climits>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
char **commandLine = nullptr;

bool Is(const char *arg, const char *name)
{
    return std::strcmp(arg, name) == 0;
}

// `option`, alone or with its value after "=".
bool IsOption(const char *arg, const char *option)
{
    const size_t n = std::strlen(option);
    // The character at n is read only after the first n matched, so a shorter argument is never
    // overrun. "--html=dir" passes, "--htmlx" does not.
    return std::strncmp(arg, option, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

bool IsHtmlOption(const char *arg)
{
    return IsOption(arg, "--html");
}
} // namespace

const char *VerbProgram(int argc, char **argv)
{
    const char *verb = argc > 1 ? argv[1] : "";
    if (argc == 3 && Is(argv[2], "--help"))
        return "tvk-verbs"; // the usage of any verb is text only
    if (Is(verb, "frame") || Is(verb, "sheet") || Is(verb, "add"))
        return "tvk-pictures";
    if (Is(verb, "export") || Is(verb, "import"))
    {
        // Only the HTML pages carry pictures made here (and contact sheets);
        // Tellico and GCstar files bring pictures that may need converting.
        for (int i = 2; i < argc; ++i)
        {
            if ((Is(verb, "export") && IsHtmlOption(argv[i])) ||
                (Is(verb, "import") &&
                 (IsOption(argv[i], "--tellico") || IsOption(argv[i], "--gcstar"))))
                return "tvk-pictures";
        }
    }
    return "tvk-verbs";
}

int RunProgramBeside(const char *name, char **argv)
{
    char path[PATH_MAX];
    // readlink writes no terminator; the one copied with the name below ends the path. For
    // "/opt/tvk/tvk" dir becomes 9, giving "/opt/tvk/tvk-verbs".
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    size_t dir = 0;
    for (ssize_t i = 0; i < n; ++i)
    {
        if (path[i] == '/')
            dir = size_t(i) + 1;
    }
    const size_t length = std::strlen(name);
    if (n > 0 && dir + length < sizeof path)
    {
        std::memcpy(path + dir, name, length + 1);
        // execv returns only on failure, leaving its errno for the message below.
        execv(path, argv);
    }
    else
    {
        path[0] = '\0';
        errno = n > 0 ? ENAMETOOLONG : errno;
    }
    std::fprintf(stderr, "tvk: cannot start \"%s\": %s\n", n > 0 ? path : name,
                 std::strerror(errno));
    return 127;
}

void KeepCommandLine(char **argv)
{
    commandLine = argv;
}

char **KeptCommandLine()
{
    return commandLine;
}
