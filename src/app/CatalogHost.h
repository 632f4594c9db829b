#pragma once

#include <QString>

// What the catalogue commands need from the main window. FrmMain
// implements it; the commands never touch a widget themselves.
class CatalogHost
{
public:
    virtual ~CatalogHost() = default;

    // The main window's caption ("Tavro Video Catalog: " + the catalogue path).
    virtual void SetMainCaption(const QString &caption) = 0;
    // LabelCurrBDHid: the path of the catalogue in use.
    virtual void SetLabelCurrBD(const QString &path) = 0;
    // Enables the Settings page's ComOptSave button.
    virtual void EnableComOptSave() = 0;
    // LBDSizeHid and LABDSizeHid: the sizes of the catalogue and of the people
    // register in KB, already formatted (see FileSizeKbText).
    virtual void SetLBDSize(const QString &kilobytes) = 0;
    virtual void SetLABDSize(const QString &kilobytes) = 0;
    // The hourglass pointer while a long operation runs.
    virtual void SetHourglass(bool busy) = 0;
    // Reads the settings of profile `name` (the catalogue's file name + ".ini").
    virtual void ReadSettings(const QString &name) = 0;
    // The main window takes the focus back after a file dialog.
    virtual void ActivateMainWindow() = 0;
    // Another catalogue, or the same one rewritten, is in use: the film list
    // is stale (FrmMain passes it on as a film notice).
    virtual void CatalogReplaced() = 0;
};
