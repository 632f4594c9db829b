#include "cli/Cli.h"

#include "Version.h"
#include "cli/FrameVerb.h"
#include "cli/InfoVerb.h"

#include "platform/FileName.h"

#include <cstdio>
#include <cstring>

namespace
{
int RunVersion(int, char **)
{
    std::printf("V %d.%d.%d beta\n", TVK_VERSION_MAJOR, TVK_VERSION_MINOR, TVK_VERSION_REVISION);
    return 0;
}

struct CliVerb
{
    const char *name;
    // Gets argv from the verb on: argv[0] is the verb itself.
    int (*run)(int argc, char **argv);
};

// One row per verb.
const CliVerb kVerbs[] = {
    {"--version", RunVersion},
    {"info", RunInfo},
    {"frame", RunFrameVerb},
};
} // namespace

int RunCli(int argc, char **argv)
{
    if (argc < 2)
        return -1;
    for (const CliVerb &verb : kVerbs)
    {
        if (std::strcmp(argv[1], verb.name) == 0)
            return verb.run(argc - 1, argv + 1);
    }
    return -1;
}

QStringList VerbArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(QByteArray(argv[i])); // names stay the system's bytes
    return args;
}
