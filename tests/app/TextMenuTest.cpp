/*
 * Checks the context menu for text boxes: its items, when they are enabled, and which box they
 * change. PrepareTextMenu gives a box the focus and sets the items to match its selection; a
 * triggered command then works on whichever box has the focus. The last test therefore switches
 * boxes by focus alone.
 */
#include "app/TextMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

// A shown, active window with both kinds of text box. The boxes are children of top, which deletes
// them; top is declared first, so it exists before them and outlives the menu.
struct Window
{
    QWidget top;
    QLineEdit *line = new QLineEdit(&top);
    QPlainTextEdit *memo = new QPlainTextEdit(&top);
    TextMenu menu{&top};
    Window()
    {
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(line);
        layout->addWidget(memo);
        top.show();
        top.activateWindow();
        (void)QTest::qWaitForWindowActive(&top);
    }
};

} // namespace

TEST(TextMenu, ItemsInOrder)
{
    Window w;
    QStringList names;
    for (QAction *a : w.menu.mnuTextMenuHid->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "=" + a->text());
    EXPECT_EQ(names.join('|'), QString::fromUtf8("mnuShowThisActer=Выделите актера|-|mnuCut=Cu&t|"
                                                 "mnuCopy=&Copy|mnuPaste=&Paste|mnuDelete=&Delete|"
                                                 "-|mnuSelectAll=Select &All"));
    EXPECT_FALSE(w.menu.mnuShowThisActer->isEnabled());
    EXPECT_EQ(w.menu.mnuCut->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(w.menu.mnuSelectAll->shortcut(), QKeySequence("Ctrl+A"));
}

TEST(TextMenu, EditCommandsNeedASelection)
{
    Window w;
    w.line->setText("Иван Петров");
    w.line->deselect();
    w.menu.PrepareTextMenu(w.line);
    EXPECT_TRUE(w.line->hasFocus());
    EXPECT_FALSE(w.menu.mnuCut->isEnabled());
    EXPECT_FALSE(w.menu.mnuCopy->isEnabled());
    EXPECT_FALSE(w.menu.mnuDelete->isEnabled());
    // Paste needs no selection, unlike the other three.
    EXPECT_TRUE(w.menu.mnuPaste->isEnabled());
    w.line->setSelection(0, 1);
    // Prepared again because the selection has changed since; one selected character is enough.
    w.menu.PrepareTextMenu(w.line);
    EXPECT_TRUE(w.menu.mnuCut->isEnabled());
    EXPECT_TRUE(w.menu.mnuCopy->isEnabled());
    EXPECT_TRUE(w.menu.mnuDelete->isEnabled());
}

TEST(TextMenu, CommandsActOnTheFocusedBox)
{
    Window w;
    w.line->setText("Иван Петров");
    w.memo->setPlainText("one two");
    w.line->setSelection(0, 4);
    w.menu.PrepareTextMenu(w.line);
    w.menu.mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Иван"));
    w.menu.mnuCut->trigger();
    EXPECT_EQ(w.line->text(), QString::fromUtf8(" Петров"));
    // Cutting left a blank in front; selecting it makes the paste replace it rather than insert
    // beside it.
    w.line->setSelection(0, 1);
    w.menu.mnuPaste->trigger();
    EXPECT_EQ(w.line->text(), QString::fromUtf8("ИванПетров"));

    // PrepareTextMenu is not called for the memo, so the commands have to find it through the
    // focus.
    w.memo->setFocus();
    QApplication::processEvents();
    w.menu.mnuSelectAll->trigger();
    EXPECT_EQ(w.memo->textCursor().selectedText(), "one two");
    w.menu.mnuDelete->trigger();
    EXPECT_EQ(w.memo->toPlainText(), "");
    EXPECT_EQ(w.line->text(), QString::fromUtf8("ИванПетров")); // untouched
}
