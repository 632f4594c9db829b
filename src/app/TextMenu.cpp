/*
 * Builds a shared context menu for text boxes and carries out its edit commands. The commands keep
 * no pointer to a box: each one looks up the focused widget when triggered, so PrepareTextMenu
 * must give the box the focus before the menu opens. Line, plain-text and rich-text boxes are told
 * apart by casts, and other widgets are ignored. Cut, Copy and Delete are enabled according to the
 * selection found at that moment.
 */
#include "app/TextMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{

QAction *AddItem(QMenu *menu, const char *name, const QString &caption, QKeySequence keys = {})
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty())
        a->setShortcut(keys);
    return a;
}

// Inserting replaces the selection, so an empty text deletes it; with nothing selected the text
// goes in at the cursor. A null or unsupported widget is left alone.
void ReplaceSelection(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->insert(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->insertPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->insertPlainText(text);
}

void PutOnClipboard(const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

// Qt separates the paragraphs of a multi-line selection with U+2029. It is turned into a Windows
// line break, so two selected lines "a" and "b" give "a\r\nb".
QString SelectedTextOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->selectedText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"));
    if (auto *rich = qobject_cast<QTextEdit *>(box))
        return rich->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"));
    return QString();
}

TextMenu::TextMenu(QWidget *owner) : QObject(owner)
{
    mnuTextMenuHid = new QMenu(owner);
    mnuTextMenuHid->setObjectName(QStringLiteral("mnuTextMenuHid"));
    mnuShowThisActer =
        AddItem(mnuTextMenuHid, "mnuShowThisActer", QString::fromUtf8("Выделите актера"));
    mnuShowThisActer->setEnabled(false);
    mnuTextMenuHid->addSeparator();
    mnuCut = AddItem(mnuTextMenuHid, "mnuCut", QStringLiteral("Cu&t"), QKeySequence("Ctrl+X"));
    mnuCopy = AddItem(mnuTextMenuHid, "mnuCopy", QStringLiteral("&Copy"), QKeySequence("Ctrl+C"));
    mnuPaste =
        AddItem(mnuTextMenuHid, "mnuPaste", QStringLiteral("&Paste"), QKeySequence("Ctrl+V"));
    mnuDelete = AddItem(mnuTextMenuHid, "mnuDelete", QStringLiteral("&Delete"));
    mnuTextMenuHid->addSeparator();
    mnuSelectAll = AddItem(mnuTextMenuHid, "mnuSelectAll", QStringLiteral("Select &All"),
                           QKeySequence("Ctrl+A"));
    // The shortcuts are shown in the menu only; the boxes keep their own keys.
    for (QAction *a : mnuTextMenuHid->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(mnuCut, &QAction::triggered, this, &TextMenu::mnuCut_Click);
    connect(mnuCopy, &QAction::triggered, this, &TextMenu::mnuCopy_Click);
    connect(mnuPaste, &QAction::triggered, this, &TextMenu::mnuPaste_Click);
    connect(mnuDelete, &QAction::triggered, this, &TextMenu::mnuDelete_Click);
    connect(mnuSelectAll, &QAction::triggered, this, &TextMenu::mnuSelectAll_Click);
}

TextMenu::~TextMenu() = default;

void TextMenu::PrepareTextMenu(QWidget *textBox)
{
    // Losing the focus while disabled drops a line box's selection; keep it.
    auto *line = qobject_cast<QLineEdit *>(textBox);
    // selectionStart() is -1 when nothing is selected, which is also the value used for boxes that
    // are not line edits; either way nothing is restored below.
    const int start = line ? line->selectionStart() : -1;
    const int length = line ? line->selectionLength() : 0;
    textBox->setEnabled(false);
    textBox->setEnabled(true);
    // Disabling the box took its focus away, and the commands act on the focused widget. The popup
    // reason also avoids the select-all a line edit does when it is entered by Tab.
    textBox->setFocus(Qt::PopupFocusReason);
    if (line && start >= 0)
        line->setSelection(start, length);
    // Checked after the selection is restored; earlier, a line box could look empty and lose its
    // Cut, Copy and Delete.
    const bool selected = !SelectedTextOf(textBox).isEmpty();
    mnuCut->setEnabled(selected);
    mnuCopy->setEnabled(selected);
    mnuDelete->setEnabled(selected);
}

void TextMenu::ShowTextMenu(QWidget *textBox)
{
    PrepareTextMenu(textBox);
    // exec() returns only when the menu has closed; a chosen command has run by then.
    mnuTextMenuHid->exec(QCursor::pos());
}

void TextMenu::mnuCut_Click()
{
    QWidget *box = QApplication::focusWidget();
    // The copy must come before the replacement, which removes the selection it reads.
    PutOnClipboard(SelectedTextOf(box));
    ReplaceSelection(box, QString());
}

void TextMenu::mnuCopy_Click()
{
    PutOnClipboard(SelectedTextOf(QApplication::focusWidget()));
}

void TextMenu::mnuPaste_Click()
{
    // Only plain text is pasted, even into a rich-text box; formatting on the clipboard is
    // dropped.
    ReplaceSelection(QApplication::focusWidget(), QApplication::clipboard()->text());
}

void TextMenu::mnuDelete_Click()
{
    ReplaceSelection(QApplication::focusWidget(), QString());
}

void TextMenu::mnuSelectAll_Click()
{
    QWidget *box = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->selectAll();
}
