#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk export --html DIR | --csv FILE | --text FILE [--catalog PATH]`: every
// film of the catalogue (the one in the settings without --catalog) with the
// export fields ticked in the settings. Exit status 0, 1 when the export
// failed, 2 on bad usage; messages go to `err`, "--text -" writes to `out`.
int RunExport(int argc, char **argv);
int ExportVerb(const QStringList &args, QByteArray &out, QByteArray &err);
