#pragma once

#include "storage/Duplicates.h"

#include <QDialog>

class QTreeWidget;

// "Duplicates...": the groups of films stored twice, the same file first,
// then the same title and year on different files; each film with its key,
// title, disc and path.
class FrmDuplicates : public QDialog
{
    Q_OBJECT

public:
    FrmDuplicates(QWidget *mainWindow, const QList<DuplicateGroup> &groups,
                  const QStringList &texts);

    QTreeWidget *ListDuplicates = nullptr;
};
