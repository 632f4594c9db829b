#include "cli/Cli.h"

#include "Version.h"
#include "cli/AddVerb.h"
#include "cli/BackupVerb.h"
#include "cli/ExportVerb.h"
#include "cli/FrameVerb.h"
#include "cli/ImportVerb.h"
#include "cli/InfoVerb.h"
#include "cli/SheetVerb.h"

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
int RunHelp(int, char **);

const CliVerb kVerbs[] = {
    {"--help", RunHelp},
    {"--version", RunVersion},
    {"info", RunInfo},
    {"frame", RunFrameVerb},
    {"backup", RunBackupVerb},
    {"restore", RunRestoreVerb},
    {"import", RunImportVerb},
    {"export", RunExport},
    {"add", RunAddVerb},
    {"sheet", RunSheetVerb},
};
const char kUsage[] =
    "Usage: tvk                       start the window program\n"
    "       tvk --version             print the version\n"
    "       tvk --help                print this text\n"
    "       tvk info [--json] FILE... print the technical data of video files\n"
    "       tvk frame FILE N OUT [--quality Q]\n"
    "                                 write frame N of a film as JPEG or BMP\n"
    "       tvk backup [--catalog PATH]\n"
    "                                 a verified copy of the catalogue in backups/\n"
    "       tvk restore COPY [--catalog PATH]\n"
    "                                 put a copy back in the catalogue's place\n"
    "       tvk import --csv FILE [--catalog PATH]\n"
    "                                 add the films of a CSV file\n"
    "       tvk add [--catalog PATH] [--parts] FILE|FOLDER...\n"
    "                                 add every film file found as a new film\n"
    "       tvk sheet FILE OUT [--grid CxR] [--width W] [--quality Q]\n"
    "                                 a contact sheet of a film as JPEG or PNG\n";

int RunHelp(int, char **)
{
    std::fputs(kUsage, stdout);
    return 0;
}

// Qt's own window options (with their value where they take one) still reach
// the window program, so `tvk -platform offscreen` keeps working.
bool IsWindowOptions(int argc, char **argv)
{
    static const char *const kWithValue[] = {"-platform", "-platformpluginpath", "-platformtheme",
                                              "-plugin", "-display", "-style", "-stylesheet",
                                              "-geometry", "-qwindowgeometry", "-qwindowicon",
                                              "-qwindowtitle", "-session"};
    static const char *const kAlone[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};
    for (int i = 1; i < argc; ++i)
    {
        const char *arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-' && arg[2] != '\0')
            ++arg; // Qt takes "--platform" as "-platform"
        bool known = false;
        for (const char *name : kWithValue)
        {
            if (std::strcmp(arg, name) == 0)
            {
                if (i + 1 >= argc)
                    return false;
                ++i;
                known = true;
                break;
            }
            const size_t n = std::strlen(name);
            if (std::strncmp(arg, name, n) == 0 && arg[n] == '=')
            {
                known = true;
                break;
            }
        }
        for (const char *name : kAlone)
            known = known || std::strcmp(arg, name) == 0;
        if (!known)
            return false;
    }
    return true;
}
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
    if (IsWindowOptions(argc, argv))
        return -1;
    std::fprintf(stderr, "tvk: unknown verb or option \"%s\"\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
}

QStringList VerbArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(QByteArray(argv[i])); // names stay the system's bytes
    return args;
}
