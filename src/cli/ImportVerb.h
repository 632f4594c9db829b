#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk import --csv FILE [--catalog PATH]`: the films of a CSV file with a
// header row become new records, in one transaction; the summary (added,
// skipped, cut, unknown columns) goes to standard output.
// 0 done, 1 failed (the catalogue unchanged), 2 wrong arguments.
int RunImport(const QStringList &args, QByteArray &out, QByteArray &err);
int RunImportVerb(int argc, char **argv);
