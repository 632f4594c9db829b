#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk server-init URI`: the catalogue's tables in an empty server database.
// `tvk copy --from SRC --to DST`: a whole catalogue from a file to a server,
// or back, checked afterwards. 0 done, 1 failed, 2 wrong arguments.
int RunServerInit(const QStringList &args, QByteArray &out, QByteArray &err);
int RunCopy(const QStringList &args, QByteArray &out, QByteArray &err);

int RunServerInitVerb(int argc, char **argv);
int RunCopyVerb(int argc, char **argv);
