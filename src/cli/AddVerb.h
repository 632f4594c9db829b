#pragma once

// tvk add [--catalog PATH] [--parts] FILE|FOLDER...: every film file found
// becomes a new record of the catalogue. Exit status 0, 1 when a film could
// not be taken in (the others are still added), 2 for a usage error.
int RunAddVerb(int argc, char **argv);
