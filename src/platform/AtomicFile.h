#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>

// Replacing a whole file so that a crash, a kill or a full disk leaves either
// the old file whole or the new one whole, and a failure is always reported.

// Writes `bytes` as the new content of `path`: a temporary file in the same
// folder gets every byte (each write checked), is flushed to the disk, takes the
// old file's permissions (and owner where permitted; with `keepTimes` also its
// access and modification times), replaces `path` in one rename, and the folder
// is flushed. A symbolic link is followed and its target replaced. An existing
// file this user may not write is refused. On failure the old file is untouched,
// the temporary is gone and the status carries the path and the system's text.
Status WriteFileAtomically(const QString &path, const QByteArray &bytes, bool keepTimes = false);

// Flushes a file, or the folder entries naming files, to the disk.
Status FlushFileToDisk(const QString &path);
Status FlushFolderToDisk(const QString &folder);

// 0 when every byte went out to `fd`, else the errno of the failing write.
int WriteAll(int fd, const char *data, qint64 size);

// A new file beside `target` ("<name>.tvk-<process id>-<random>.tmp") that no
// one else has opened, its name in `name`; -1 with errno set on failure. The
// first one made in a folder in this run removes the temporaries there that
// processes which are gone left behind.
int CreateTemporary(const QString &target, QByteArray &name);

// Removes from `folder` the temporaries CreateTemporary named for processes
// that no longer run; no other file is touched.
void RemoveDeadTemporaries(const QString &folder);

// "<path>: <the system's text for errno `number`>".
QString SystemErrorText(const QString &path, int number);
