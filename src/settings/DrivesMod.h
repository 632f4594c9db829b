#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// Mounted volumes stand in for drive letters: a drive root is a mount point
// ending in "/".
QStringList DriveRoots();
// "CD-ROM", "Removable", "Local", "Network", "RAM-disk" or "".
QString DriveTypeName(const QString &root);
// Refills `combo` with the CD-ROM roots, keeping its text; true when `root`
// (compared in upper case) is one of all the roots.
bool FillCDDrives(QComboBox &combo, const QString &root);

// The type of a volume from its file system and device names.
QString DriveTypeOf(const QString &fileSystem, const QString &device, const QString &root);
