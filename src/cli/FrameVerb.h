#pragma once

#include <QStringList>
#include <cstdio>

// `tvk frame FILE N OUT [--quality Q]`: writes frame N of FILE as the
// frame-save command does (JPEG at quality Q, default 80, for a name ending
// in "jpg" in any case; a BMP file otherwise). `args` follow the verb;
// messages go to `err`. Returns 0, 1 when the frame could not be had or
// written, 2 for a wrong command line.
int FrameVerb(const QStringList &args, FILE *err);
// The same from the arguments from the verb on (argv[0] is "frame").
int RunFrameVerb(int argc, char **argv);
