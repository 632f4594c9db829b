#pragma once

#include "widgets/Dialogs.h"

#include <QList>
#include <deque>

// Scripted dialogs for tests: answers are queued beforehand, and every
// question asked is recorded with its text and flags.
class FakeDialogs : public Dialogs
{
public:
    struct Asked
    {
        QString kind; // "msg", "open", "save", "folder", "font", "printer", "item"
        QString text; // prompt, or the file dialog's filter
        int flags = 0; // a font dialog: 1 when it offers scalable fonts only
        QString title;
        FileRequest request;
    };

    int MsgBox(const QString &prompt, int flags, const QString &title = QString()) override;
    QString GetOpenFileName(FileRequest &request) override;
    QString GetSaveFileName(FileRequest &request) override;
    // Answered from `files` as the file dialogs are; recorded as "folder".
    QString GetFolderName(FileRequest &request) override;
    bool ChooseFont(FontChoice &choice) override;
    bool PrinterSetup(QString &printerName) override;
    int ChooseItem(const QString &title, const QString &label, const QStringList &items) override;

    // Queued answers; when a queue is empty a message box answers OK (or Yes
    // for Yes/No boxes), a file dialog is cancelled, font and printer cancel.
    std::deque<int> answers;
    std::deque<QString> files;        // "" cancels
    std::deque<int> fileFilterIndex;  // chosen filter, when given
    std::deque<FontChoice> fonts;
    std::deque<QString> printers;
    std::deque<int> items; // the index picked; -1 (or none queued) cancels

    QList<Asked> asked;
    // The prompts of the message boxes shown, in order.
    QStringList messages() const;
    void clear();

private:
    // An open or save dialog: recorded, answered by the next queued file.
    QString AnswerFileDialog(const QString &kind, FileRequest &request);
};
