/*
 * Refills the drive list while carrying the combo's text across the change.
 */
#include "app/DriveCombo.h"

#include "settings/DrivesMod.h"

#include <QComboBox>

bool FillCDDrives(QComboBox &combo, const QString &root)
{
    const QString text = combo.currentText();
    combo.clear();
    combo.setEditText(text);
    combo.addItems(CDDriveRoots());
    // Filling an empty combo selects its first item, which would replace the text.
    combo.setEditText(text);
    return IsDriveRoot(root);
}
