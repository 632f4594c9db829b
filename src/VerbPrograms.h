#pragma once

// Which executable runs a command line of `tvk`. The verbs are split in two
// so that a verb that needs no picture never maps Qt Gui: `tvk-verbs` links
// Qt Core and SQLite only, `tvk-pictures` adds Qt Gui for the verbs that
// decode, scale, draw or encode pictures. Plain C: `tvk` itself links no Qt.

// "tvk-pictures" for the verbs that need pictures (frame, sheet, add,
// export --html, import --tellico and --gcstar), "tvk-verbs" for every other
// verb or option; argv[1] is the verb.
const char *VerbProgram(int argc, char **argv);

// Replaces the process with the executable `name` beside the running one,
// with the same arguments; prints why and returns 127 when it cannot.
int RunProgramBeside(const char *name, char **argv);

// The command line the program was started with, for a verb that finds
// half-way that the other program must run it (nothing written yet).
void KeepCommandLine(char **argv);
char **KeptCommandLine();
