/*
 * Fills the drive box and translates between its shown text and the stored setting, with `none`
 * standing for no usable folder.
 */
#include "app/DriveCombo.h"

#include "settings/DrivesMod.h"

#include <QComboBox>

bool FillCDDrives(QComboBox &combo, const QString &root, const QString &none)
{
    const QString text = combo.currentText();
    combo.clear();
    combo.setEditText(text);
    const QStringList roots = MediaDriveRoots();
    combo.addItems(roots.isEmpty() ? QStringList{none} : roots);
    // Set again because adding items to an empty combo box selects the first one and overwrites
    // the text.
    combo.setEditText(text);
    return IsDriveRoot(root);
}

QString ShownCDdrive(const QString &stored, const QString &none)
{
    return IsFolderHere(stored) ? stored : none;
}

QString StoredCDdrive(const QString &shown, const QString &stored, const QString &none)
{
    if (shown != none)
        return shown;
    return IsFolderHere(stored) ? QString() : stored;
}
