#include "cli/Cli.h"

#include "Version.h"
#include "cli/FrameVerb.h"

#include <cstdio>
#include <cstring>

int RunCli(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("V %d.%d.%d beta\n", TVK_VERSION_MAJOR, TVK_VERSION_MINOR,
                    TVK_VERSION_REVISION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "frame") == 0)
        return RunFrameVerb(argc, argv);
    return -1;
}
