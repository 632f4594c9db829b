#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes `bytes` to `path` through a temporary file in the same folder that
// replaces the target only when every byte is written; with `sync` the data
// and the folder reach the disk before it counts as written, without it
// nothing is flushed (an export of many files flushes once at the end with
// SyncExportFolder). A link in the target's place is replaced, not written
// through. A failure leaves the old file as it was and names the file and the
// cause.
Status WriteExportFile(const QString &path, const QByteArray &bytes, bool sync);

// Writes `bytes` as the new file `path`, which must not exist yet; nothing is
// flushed. When the name is taken (by anything, a link too) `*taken` becomes
// true and nothing is touched; on any other failure the file is removed again.
Status WriteNewExportFile(const QString &path, const QByteArray &bytes, bool *taken = nullptr);

// Flushes the file system that holds `folder` to the disk, so that write
// errors the system reports late (a full disk, a lost network share) surface
// before an export of many files is called done.
Status SyncExportFolder(const QString &folder);

// What an earlier HTML export left in `folder`: its pages ("tvk" + number +
// ".htm") and the pictures of "PIX" those pages name.
struct OldExport
{
    QStringList pages;
    QStringList pictures;
};
OldExport FindOldExport(const QString &folder);

// Prepares `folder` for a new export: removes the old pages and the pictures
// they name (a link is removed itself, never followed; nothing else in the
// folder or outside it is touched), then makes sure the folder and its "PIX"
// folder exist as real folders. Files that cannot be removed stay; the new
// export gives its pictures other names and writes its pages over old ones.
Status PrepareExportFolder(const QString &folder);
