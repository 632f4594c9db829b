/*
 * Builds the guide window: a borderless layout lets one read-only text fill it and follow its
 * size.
 */
#include "app/ReadMeWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ReadMeWindow::ReadMeWindow(QWidget *owner, const QString &title, const QString &text)
    : QDialog(owner, Qt::Window)
{
    setObjectName(QStringLiteral("ReadMeWindow"));
    // Closing destroys the object, so it must be created with new, and pointers to it must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    TextReadMeHid = new QPlainTextEdit(this);
    TextReadMeHid->setObjectName(QStringLiteral("TextReadMeHid"));
    TextReadMeHid->setReadOnly(true);
    // The guide's tables and underlines line up only in a fixed-width font.
    TextReadMeHid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    TextReadMeHid->setPlainText(text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TextReadMeHid);
    resize(720, 540);
}
