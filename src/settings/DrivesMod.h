#pragma once

#include <QString>
#include <QStringList>

// Mounted volumes stand in for drive letters: a drive root is a mount point
// ending in "/".
QStringList DriveRoots();
// "CD-ROM", "Removable", "Local", "Network", "RAM-disk" or "".
QString DriveTypeName(const QString &root);
// The roots of the CD-ROM volumes, in the system's order.
QStringList CDDriveRoots();
// The roots of the volumes films are played from: optical and removable ones.
QStringList MediaDriveRoots();
// True when `root` names a folder on this system ("D:\" from another system does not).
bool IsFolderHere(const QString &root);
// True when `root` (compared in upper case) is one of DriveRoots.
bool IsDriveRoot(const QString &root);

// The type of a volume from its file system and device names.
QString DriveTypeOf(const QString &fileSystem, const QString &device, const QString &root);
