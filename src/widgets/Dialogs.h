#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The one way the program asks the user something: message boxes and the
// open, save, font and printer dialogs. The real implementation shows Qt
// dialogs centred on the main window; tests install a scripted fake.
class Dialogs
{
public:
    // Message box type flags as the program passes them.
    enum Flags
    {
        vbOKOnly = 0,
        vbOKCancel = 1,
        vbYesNoCancel = 3,
        vbYesNo = 4,
        vbCritical = 16,
        vbQuestion = 32,
        vbExclamation = 48,
        vbInformation = 64,
    };
    // Answers.
    enum Answer
    {
        vbOK = 1,
        vbCancel = 2,
        vbYes = 6,
        vbNo = 7,
    };

    // A file dialog request. `filter` is in the "Text|*.a;*.b|Text|*.c" form;
    // `filterIndex` is 1-based and on return holds the filter the user chose.
    struct FileRequest
    {
        QString title;
        QString filter;
        int filterIndex = 1;
        QString defaultExt;
        QString initialDir;
        QString fileName;
        bool overwritePrompt = false;
        bool fileMustExist = false;
    };

    struct FontChoice
    {
        QFont font;
        QColor color;
        // Offer scalable fonts only (the cover's vertical text is drawn rotated).
        bool scalableOnly = false;
    };

    virtual ~Dialogs() = default;

    // Returns one of Answer. An empty title means the application title.
    virtual int MsgBox(const QString &prompt, int flags, const QString &title = QString()) = 0;
    // Each returns the chosen path, or "" when the user cancelled.
    virtual QString GetOpenFileName(FileRequest &request) = 0;
    virtual QString GetSaveFileName(FileRequest &request) = 0;
    // A folder chosen (`request.title` and `request.initialDir` are used), or "".
    virtual QString GetFolderName(FileRequest &request) = 0;
    // Returns false when the user cancelled; `choice` is left unchanged then.
    virtual bool ChooseFont(FontChoice &choice) = 0;
    // The printer set-up dialog; returns false when cancelled.
    virtual bool PrinterSetup(QString &printerName) = 0;
    // One item of a list picked (its index), or -1 when the dialog is cancelled.
    virtual int ChooseItem(const QString &title, const QString &label,
                           const QStringList &items) = 0;

    static int ButtonsOf(int flags) { return flags & 7; }
    static int IconOf(int flags) { return flags & 0x70; }
};

// The installed dialogs; the Qt implementation until another one is installed.
Dialogs &TheDialogs();
// Installs `dialogs` (not owned); nullptr restores the Qt implementation.
void InstallDialogs(Dialogs *dialogs);
// The window real dialogs are centred on and owned by.
void SetDialogOwner(QWidget *owner);
QWidget *DialogOwner();

// Turns a "Text|*.a|Text|*.b" filter into Qt's "Text (*.a);;Text (*.b)" list.
QStringList QtFilterList(const QString &vbFilter);
// The extension a save dialog gives a name typed without one while entry `index`
// (1-based) of the filter is chosen: that entry's own when it is a single "*.ext",
// else `defaultExt`; "" when `defaultExt` is "" (then nothing is ever added).
QString SaveExtension(const QString &vbFilter, int index, const QString &defaultExt);

// The file dialog's date column written in the default locale (the pack's),
// not in the system's. A native dialog keeps its own.
void DatesInDefaultLocale(QFileDialog &dialog);
