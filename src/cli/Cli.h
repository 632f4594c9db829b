#pragma once

// The command-line verbs of `tvk` (info, frame). Returns the exit status, or
// -1 when argv names no verb and the window program should start.
int RunCli(int argc, char **argv);
