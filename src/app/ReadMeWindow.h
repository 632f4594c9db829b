#pragma once

#include <QDialog>

class QPlainTextEdit;

// The guide shown inside the program when no text editor of the system takes
// it: one read-only text, not modal, deleted when closed.
class ReadMeWindow : public QDialog
{
    Q_OBJECT

public:
    ReadMeWindow(QWidget *owner, const QString &title, const QString &text);

    QPlainTextEdit *TextReadMeHid = nullptr;
};
