#pragma once

#include <QString>

class QComboBox;

// Refills `combo` with the optical and removable roots (or `none` alone when
// there are none), keeping its text; true when `root` (compared in upper
// case) is one of all the roots.
bool FillCDDrives(QComboBox &combo, const QString &root, const QString &none);

// The text the drive box shows for the stored `CDdrive`: the value itself when
// it names a folder here, else `none` (the value stays stored as it is).
QString ShownCDdrive(const QString &stored, const QString &none);
// The value to store for the text `shown`: `none` keeps a value that names no
// folder here (made on another system) and clears one that does.
QString StoredCDdrive(const QString &shown, const QString &stored, const QString &none);
