// `tvk-verbs` and `tvk-pictures`: the verbs of `tvk`. Both run the whole
// verb table; `tvk-verbs` is linked with PictureVerbSeams.cpp in place of
// the verbs that need pictures and hands those on to `tvk-pictures`, so that
// it maps Qt Core but not Qt Gui.
#include "VerbPrograms.h"
#include "cli/Cli.h"

#include <cstring>

int main(int argc, char **argv)
{
    KeepCommandLine(argv);
#ifdef TVK_VERBS_WITHOUT_PICTURES
    const char *program = VerbProgram(argc, argv);
    if (std::strcmp(program, "tvk-verbs") != 0)
        return RunProgramBeside(program, argv);
#endif
    const int status = RunCli(argc, argv);
    return status >= 0 ? status : RunProgramBeside("tvk-window", argv);
}
