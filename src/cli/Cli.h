#pragma once

#include <QStringList>

// The command-line verbs of `tvk` (info, frame). Returns the exit status, or
// -1 when argv names no verb and the window program should start. An unknown
// verb or option prints the usage to stderr and returns 2.
int RunCli(int argc, char **argv);

// A verb's arguments after the verb itself (argv[0]); bytes that are not UTF-8
// are kept as FileNameFromBytes keeps them.
QStringList VerbArguments(int argc, char **argv);
