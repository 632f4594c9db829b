#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk info [--json] FILE...`: the technical texts and header values of AVI
// files. Exit status 0, 1 when any file could not be read, 2 on bad usage.
int RunInfo(int argc, char **argv);

// The same with the arguments after the verb, writing UTF-8 into `out` and `err`.
int RunInfo(const QStringList &args, QByteArray &out, QByteArray &err);
