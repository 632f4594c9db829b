#pragma once

// The storage fixtures: catalogues from the template, a state with named messages.
#include "../storage/StorageTestUtil.h"

#include "app/CatalogHost.h"

// Records what the procedures asked of the main window.
struct RecordingHost : CatalogHost
{
    QString caption, labelCurrBD, lbdSize, labdSize;
    int optSaveEnabled = 0, focusTaken = 0;
    QStringList settingsRead;
    QList<bool> hourglass;

    void SetMainCaption(const QString &text) override { caption = text; }
    void SetLabelCurrBD(const QString &path) override { labelCurrBD = path; }
    void EnableComOptSave() override { ++optSaveEnabled; }
    void SetLBDSize(const QString &kb) override { lbdSize = kb; }
    void SetLABDSize(const QString &kb) override { labdSize = kb; }
    void SetHourglass(bool busy) override { hourglass.append(busy); }
    void ReadSettings(const QString &name) override { settingsRead.append(name); }
    void ActivateMainWindow() override { ++focusTaken; }
};
