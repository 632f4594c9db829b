#pragma once

#include <QString>

class QComboBox;

// Refills `combo` with the CD-ROM roots, keeping its text; true when `root`
// (compared in upper case) is one of all the roots.
bool FillCDDrives(QComboBox &combo, const QString &root);
