#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk stats [--catalog PATH] [--json]`: the figures of the whole catalogue
// (films per decade, genre, country, codec, frame size and disc, and how
// many are lent) as text or as one JSON object. 0 done, 1 the catalogue
// cannot be read, 2 wrong arguments.
int RunStats(const QStringList &args, QByteArray &out, QByteArray &err);

int RunStatsVerb(int argc, char **argv);
