#include "cli/Cli.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    std::fprintf(stderr, "tvk: the window program is not built yet\n");
    return 1;
}
