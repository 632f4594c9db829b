#pragma once

#include "media/ContactSheet.h"

#include <QStringList>
#include <cstdio>

// `tvk sheet FILE OUT [--grid CxR] [--width W] [--quality Q]`: writes the
// contact sheet of FILE (a grid of C x R frames, default 4x4, W pixels wide,
// default 1600) as PNG for an OUT ending in ".png", as JPEG at quality Q
// (default 80) for ".jpg" or ".jpeg". The header's labels come from the
// language pack of the settings. `args` follow the verb; messages go to
// `err`. Returns 0, 1 when no frame could be had or the file not written, 2
// for a wrong command line. Needs a QGuiApplication for its fonts.
int SheetVerb(const QStringList &args, FILE *err);
// The same from the arguments from the verb on (argv[0] is "sheet"); makes
// the offscreen QGuiApplication the drawing needs.
int RunSheetVerb(int argc, char **argv);
// The header's labels from the language pack the window program uses (the
// program's own texts without one).
SheetCaptions SheetVerbCaptions();
