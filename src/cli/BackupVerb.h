#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk backup [--catalog PATH]`: a verified copy of the catalogue (and of the
// people register) in the backups folder beside the catalogue, then rotation.
// `tvk restore COPY [--catalog PATH]`: the copy put in the catalogue's place
// after a copy of the current file. 0 done, 1 failed, 2 wrong arguments.
int RunBackup(const QStringList &args, QByteArray &out, QByteArray &err);
int RunRestore(const QStringList &args, QByteArray &out, QByteArray &err);

int RunBackupVerb(int argc, char **argv);
int RunRestoreVerb(int argc, char **argv);
