/*
 * Decides from the command line whether a verb runs, a help text is printed or the window program
 * starts. RunCli tries the two global options, then the table of verbs, then Qt's window options,
 * and answers with an exit status or with -1 for the window program. The help texts are built from
 * the same table that the dispatcher searches. Each verb gets the arguments shifted by one, and
 * VerbArguments turns them into a list for the verbs that want one.
 */
#include "cli/Cli.h"

#include "Version.h"
#include "cli/AddVerb.h"
#include "cli/BackupVerb.h"
#include "cli/DiscVerbs.h"
#include "cli/ExportVerb.h"
#include "cli/FrameVerb.h"
#include "cli/ImportVerb.h"
#include "cli/InfoVerb.h"
#include "cli/LoanVerbs.h"
#include "cli/NfoVerb.h"
#include "cli/ServerVerbs.h"
#include "cli/SheetVerb.h"
#include "cli/StatsVerb.h"

#include "platform/FileName.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Takes the same arguments as a verb and ignores them; RunCli calls it directly, as it has no row
// in the table.
int RunVersion(int, char **)
{
    std::printf("V %d.%d.%d beta\n", TVK_VERSION_MAJOR, TVK_VERSION_MINOR, TVK_VERSION_REVISION);
    return 0;
}

// The rows are filled by position, so a field added in the middle shifts every row of the table.
// The texts are string literals and live as long as the program.
struct CliVerb
{
    // Compared whole and with its letter case, so neither "Add" nor "ad" finds "add".
    const char *name;
    // Gets argv from the verb on: argv[0] is the verb itself.
    int (*run)(int argc, char **argv);
    const char *synopsis; // after "tvk "
    const char *summary;
    const char *options; // one "  --option  meaning" line each, or empty
};

// One row per verb: the dispatcher, `tvk --help` and `tvk VERB --help` read it.
const CliVerb kVerbs[] = {
    {"info", RunInfo, "info [--json] FILE...", "print the technical data of video files",
     "  --json            one JSON array with an object per file\n"},
    {"frame", RunFrameVerb, "frame FILE N OUT [--quality Q]",
     "write frame N of a film as JPEG or BMP",
     "  OUT ending in jpg  a JPEG file, otherwise a BMP file\n"
     "  --quality Q       JPEG quality from 1 to 100 (80 when absent)\n"},
    {"export", RunExport,
     "export --html DIR | --csv FILE | --text FILE | --tellico FILE | --gcstar FILE [--catalog "
     "PATH]",
     "export every film of the catalogue",
     "  --html DIR        HTML pages with their pictures in DIR\n"
     "  --csv FILE        a spreadsheet file (UTF-8, comma-separated)\n"
     "  --text FILE       one text line per film; \"-\" for standard output\n"
     "  --tellico FILE    a Tellico file (zip with tellico.xml and images/)\n"
     "  --gcstar FILE     a GCstar collection, pictures in .NAME_pictures beside it\n"
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"},
    {"backup", RunBackupVerb, "backup [--catalog PATH]",
     "a verified copy of the catalogue in backups/",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"},
    {"restore", RunRestoreVerb, "restore COPY [--catalog PATH]",
     "put a copy back in the catalogue's place",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"},
    {"import", RunImportVerb,
     "import --csv FILE | --tellico FILE | --gcstar FILE | --imdb FILE | --letterboxd FILE "
     "[--fill-empty] [--catalog PATH]",
     "add the films of a CSV, Tellico, GCstar, IMDb or Letterboxd file",
     "  --csv FILE        the spreadsheet file (UTF-8 or windows-1251)\n"
     "  --tellico FILE    a Tellico file (.tc zip or plain XML)\n"
     "  --gcstar FILE     a GCstar collection of films (.gcs)\n"
     "  --imdb FILE       an IMDb list, watchlist or ratings file (CSV)\n"
     "  --letterboxd FILE a Letterboxd CSV file or the zip of a Letterboxd account's data\n"
     "  --fill-empty      films already in the catalogue get the fields they have empty\n"
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"},
    {"add", RunAddVerb, "add [--catalog PATH] [--parts] FILE|FOLDER...",
     "add every film file found as a new film",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --parts           files that differ only in their part marker (CD1, CD2) are one film\n"},
    {"stats", RunStatsVerb, "stats [--catalog PATH] [--json]",
     "the figures of the catalogue as text or JSON",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --json            one JSON object with every figure\n"},
    {"nfo", RunNfoVerb, "nfo [--catalog PATH] [--force] [--json]",
     "write a media centre's NFO file beside every film's video",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --force           write the files even where they would not change\n"
     "  --json            one JSON object with a line per film and the counts\n"},
    {"sheet", RunSheetVerb, "sheet FILE OUT [--grid CxR] [--width W] [--quality Q]",
     "write a contact sheet of a film as PNG or JPEG",
     "  --grid CxR        C columns and R rows of frames (4x4 when absent)\n"
     "  --width W         the sheet's width in pixels (1600 when absent)\n"
     "  --quality Q       JPEG quality from 1 to 100 (80 when absent)\n"},
    {"check", RunCheckVerb, "check [--catalog PATH] [--json] PATH...",
     "tell which films of a disc or folder are present, moved, new or missing",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --json            one JSON object per line\n"},
    {"duplicates", RunDuplicatesVerb, "duplicates [--catalog PATH] [--json]",
     "list films stored twice: the same file, or the same title and year",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --json            one JSON object per group\n"},
    {"loans", RunLoansVerb, "loans [--catalog PATH] [--overdue] [--history] [--json]",
     "the films lent now, or every loan",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --overdue         only the loans past their due date\n"
     "  --history         every loan, the returned ones too\n"
     "  --json            one JSON array with an object per loan\n"},
    {"lend", RunLendVerb,
     "lend [--catalog PATH] (--film KEY... | --disc N) --to NAME [--due YYYY-MM-DD] [--note TEXT]",
     "lend films or a whole disc",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --film KEY...     the films by their keys\n"
     "  --disc N          every film of disc N\n"
     "  --to NAME         the borrower\n"
     "  --due YYYY-MM-DD  the day they are due back (none when absent)\n"
     "  --note TEXT       a note kept with the loan\n"},
    {"return", RunReturnVerb, "return [--catalog PATH] (--film KEY... | --disc N)",
     "take lent films or a whole disc back",
     "  --catalog PATH    the catalogue file (the window's one when absent)\n"
     "  --film KEY...     the films by their keys\n"
     "  --disc N          every lent film of disc N\n"},
    {"server-init", RunServerInitVerb, "server-init URI",
     "make the catalogue's tables in an empty server database",
     "  URI               postgresql://HOST/DB?... or service=NAME\n"},
    {"copy", RunCopyVerb, "copy --from SRC --to DST",
     "copy a whole catalogue between a file and a server, checked",
     "  --from SRC        the catalogue file or server URI to copy\n"
     "  --to DST          a new file, or an empty server database\n"},
};

// The column where a summary starts in `tvk --help`.
constexpr int kSummaryColumn = 33;

// Adds one entry to the usage text, with its summary starting at kSummaryColumn. "       tvk" is
// 10 characters and " --version" 10 more, so 13 spaces follow to reach column 33. At least one
// space must separate the two parts: the line for "info" is 32 long and just fits, while "backup
// [--catalog PATH]" makes 34, so its summary moves to a line of its own, indented by 33 spaces.
void PutUsageLine(std::string &text, bool first, const std::string &synopsis, const char *summary)
{
    std::string line = (first ? "Usage: tvk" : "       tvk");
    if (!synopsis.empty())
        line += ' ' + synopsis;
    // The + 1 stands for that separating space; it also keeps the count of spaces below from
    // reaching zero or going negative.
    if (int(line.size()) + 1 > kSummaryColumn)
        line += '\n' + std::string(kSummaryColumn, ' ');
    else
        line += std::string(size_t(kSummaryColumn - int(line.size())), ' ');
    text += line + summary + '\n';
}

// Returned as text rather than printed, because it goes to stdout when asked for and to stderr
// after an unknown word. The four fixed forms come first, then the verbs in table order.
std::string UsageText()
{
    std::string text;
    PutUsageLine(text, true, "", "start the window program");
    PutUsageLine(text, false, "--version", "print the version");
    PutUsageLine(text, false, "--help", "print this text");
    PutUsageLine(text, false, "VERB --help", "print the usage of one verb");
    for (const CliVerb &verb : kVerbs)
        PutUsageLine(text, false, verb.synopsis, verb.summary);
    return text;
}

int RunHelp(int, char **)
{
    std::fputs(UsageText().c_str(), stdout);
    return 0;
}

// The format has no newline at its end: the options text brings its own after each line, and a row
// must keep to that.
int RunVerbHelp(const CliVerb &verb)
{
    std::printf("usage: tvk %s\n%s\n%s", verb.synopsis, verb.summary, verb.options);
    return 0;
}

// Qt's own window options (with their value where they take one) still reach
// the window program, so `tvk -platform offscreen` keeps working.
bool IsWindowOptions(int argc, char **argv)
{
    // Both lists hold the names with one dash; a second dash is dropped from the argument before
    // the comparison.
    static const char *const kWithValue[] = {"-platform",        "-platformpluginpath",
                                             "-platformtheme",   "-plugin",
                                             "-display",         "-style",
                                             "-stylesheet",      "-geometry",
                                             "-qwindowgeometry", "-qwindowicon",
                                             "-qwindowtitle",    "-session"};
    static const char *const kAlone[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};
    for (int i = 1; i < argc; ++i)
    {
        const char *arg = argv[i];
        // The tests run left to right and stop at the first that fails, so an empty argument is
        // not read past its end. A bare "--" keeps both dashes, matches no name and makes the
        // answer false.
        if (arg[0] == '-' && arg[1] == '-' && arg[2] != '\0')
            ++arg; // Qt takes "--platform" as "-platform"
        bool known = false;
        for (const char *name : kWithValue)
        {
            if (std::strcmp(arg, name) == 0)
            {
                // An option that needs a value but comes last is refused, so RunCli reports it
                // instead of starting the window.
                if (i + 1 >= argc)
                    return false;
                // Steps over the value, which would otherwise be tested as an option itself: in
                // "-platform offscreen" the second word is taken unseen.
                ++i;
                known = true;
                break;
            }
            // The joined form, as in "-style=fusion", uses up one argument. The character after
            // the name must be '=': "-platformtheme=x" begins with "-platform" too, but has 't'
            // there, so the loop goes on to the longer name. Reading arg[n] is within bounds
            // because the first n characters matched.
            const size_t n = std::strlen(name);
            if (std::strncmp(arg, name, n) == 0 && arg[n] == '=')
            {
                known = true;
                break;
            }
        }
        for (const char *name : kAlone)
            known = known || std::strcmp(arg, name) == 0;
        // One argument outside the lists spoils the whole line: "-platform offscreen film" is not
        // taken for window options.
        if (!known)
            return false;
    }
    return true;
}
} // namespace

// Returns -1 when the caller should go on to the window program, otherwise the exit status of what
// was run here. With no arguments the answer is -1 at once, which also guarantees that argv[1]
// exists for the comparisons below.
int RunCli(int argc, char **argv)
{
    if (argc < 2)
        return -1;
    // Only the first argument is looked at, so whatever follows --help or --version is ignored.
    if (std::strcmp(argv[1], "--help") == 0)
        return RunHelp(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "--version") == 0)
        return RunVersion(argc - 1, argv + 1);
    for (const CliVerb &verb : kVerbs)
    {
        if (std::strcmp(argv[1], verb.name) != 0)
            continue;
        // Help for a verb is given only when --help is the sole argument after it; in "tvk add
        // film.avi --help" the verb gets the word and deals with it.
        if (argc == 3 && std::strcmp(argv[2], "--help") == 0)
            return RunVerbHelp(verb);
        // The program's name is dropped: "tvk add film.avi" arrives as argc 2, with "add" in
        // argv[0] and "film.avi" in argv[1].
        return verb.run(argc - 1, argv + 1);
    }
    // Comes after the verbs, so what is left is either made up of window options alone or a
    // mistake that ends with status 2.
    if (IsWindowOptions(argc, argv))
        return -1;
    std::fprintf(stderr, "tvk: unknown verb or option \"%s\"\n", argv[1]);
    std::fputs(UsageText().c_str(), stderr);
    return 2;
}

QStringList VerbArguments(int argc, char **argv)
{
    QStringList args;
    // Starts at 1 because argv[0] is the verb, so argv must be passed on as the verb received it.
    // With nothing after the verb the list is empty.
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(QByteArray(argv[i])); // names stay the system's bytes
    return args;
}
