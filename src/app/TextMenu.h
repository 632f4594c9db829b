#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// The main window's text context menu mnuTextMenuHid: the people link on top,
// then the edit commands, which act on whichever text box has the focus.
// Pages pop it up through ShowTextMenu instead of the box's own menu.
class TextMenu : public QObject
{
    Q_OBJECT
public:
    explicit TextMenu(QWidget *owner);
    ~TextMenu() override;

    QMenu *mnuTextMenuHid = nullptr;
    QAction *mnuShowThisActer = nullptr; // "Выделите актера", wired by the people links
    QAction *mnuCut = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuSelectAll = nullptr;

    // Disables and re-enables the box, focuses it, enables Cut, Copy and
    // Delete only when it has a selection, and pops the menu up at the cursor.
    void ShowTextMenu(QWidget *textBox);
    // The same without blocking, for tests and keyboard use: prepares the items.
    void PrepareTextMenu(QWidget *textBox);

    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuDelete_Click();
    void mnuSelectAll_Click();
};

// Selected text of a line or multi-line text box ("" for other widgets).
QString SelectedTextOf(QWidget *textBox);
