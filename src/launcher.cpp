// `tvk`: prints its version itself and hands every other command line to the
// program that runs it, with the same arguments and process id: the window
// program without a verb, else one of the two verb programs (VerbPrograms.h).
// It links no Qt, so that `tvk --version` starts like a C tool.
#include "VerbPrograms.h"
#include "Version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("V %d.%d.%d beta\n", TVK_VERSION_MAJOR, TVK_VERSION_MINOR,
                    TVK_VERSION_REVISION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return RunProgramBeside(argc < 2 ? "tvk-window" : VerbProgram(argc, argv), argv);
}
