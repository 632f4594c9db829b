#pragma once

#include <QByteArray>
#include <QStringList>

// tvk nfo [--catalog PATH] [--force] [--json]: writes the media centres' NFO
// file beside the video of every film whose file is reachable. Exit status
// 0, 1 when a write failed (the others are still written), 2 for a usage
// error.
int RunNfoVerb(const QStringList &args, QByteArray &out, QByteArray &err);
int RunNfoVerb(int argc, char **argv);
