#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk check [--catalog PATH] [--json] PATH...`: walks mounted discs or
// folders and prints per file present, moved or new, and per film recorded
// there and not found, missing; then a summary. 0 done, 1 a path or the
// catalogue could not be read, 2 wrong arguments.
int RunCheck(const QStringList &args, QByteArray &out, QByteArray &err);
int RunCheckVerb(int argc, char **argv);

// `tvk duplicates [--catalog PATH] [--json]`: the groups of films that share
// a file, then those that share a title and year on different files.
int RunDuplicates(const QStringList &args, QByteArray &out, QByteArray &err);
int RunDuplicatesVerb(int argc, char **argv);
