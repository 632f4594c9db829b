/*
 * Puts the texts of a language pack on a window, using object names as keys: a control named X
 * takes its text from "X.Caption". ApplyLangPack walks the children of the window, drops those
 * whose name or owning window does not fit, and passes each remaining widget to the code for its
 * kind. A small window gets label and button texts only; the main window also gets check boxes,
 * frames, combos, the vertical menu, actions and menus. The same filter picks the names for the
 * controls list.
 */
#include "app/LangPackApply.h"

#include "platform/AtomicFile.h"

#include "app/VerticalMenu.h"
#include "platform/WindowsText.h"
#include "settings/LangPack.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSaveFile>
#include <QTextDocument>

namespace
{

// An unnamed object has no key, and names beginning with "qt_" belong to Qt's own inner widgets.
// In the main window a name ending in "Hid" is passed over too, so its text stays as the program
// set it.
bool IsTranslatable(const QString &name, LangScope scope)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return false;
    return scope == LangScope::SmallWindow || !name.endsWith(QLatin1String("Hid"));
}

// The top-level window an object is shown in; menus count for the window
// they pop up from.
QWidget *OwnerWindow(QObject *object)
{
    for (QObject *o = object; o; o = o->parent())
    {
        auto *widget = qobject_cast<QWidget *>(o);
        if (widget && widget->isWindow() && !qobject_cast<QMenu *>(widget))
            return widget;
    }
    return nullptr;
}

// Refills a combo by the first rule bearing its name; a combo without a rule keeps its items.
void ApplyCombo(QComboBox *combo, const LangPack &pack, const QString &name,
                const std::vector<LangComboRule> &rules)
{
    for (const LangComboRule &rule : rules)
    {
        if (name != rule.name)
            continue;
        combo->clear();
        for (int n = rule.first; n <= rule.last; ++n)
        {
            const QString text = pack.Read(name + QStringLiteral(".Item") + QString::number(n));
            // Skipping shifts the positions: with first 0, last 2 and an empty Item1, the entries
            // are Item0 and Item2 at indexes 0 and 1. Where itemData is set, the data still holds
            // the numbers 0 and 2.
            if (text.isEmpty() && !rule.keepEmpty)
                continue;
            if (rule.itemData)
                combo->addItem(text, n);
            else
                combo->addItem(text);
        }
        // Clearing lost the selection, so the first entry is chosen, except for a combo that keeps
        // empty items and carries no data.
        if (combo->count() > 0 && (rule.itemData || !rule.keepEmpty))
            combo->setCurrentIndex(0);
        return;
    }
}

// Packs are files users download: a tool tip that looks like markup would be
// rendered as rich text, images and all. Escaped, it shows as typed.
QString PlainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal)
                                     : text;
}

void ApplyVerticalMenu(VerticalMenu *menu, const LangPack &pack)
{
    menu->SetMenuCaption(pack.Read(QStringLiteral("VerticalMenu.MenuCaption")));
    for (int n = 1; n <= VerticalMenu::kItemCount; ++n)
        menu->SetMenuItemCaption(
            n, pack.Read(QStringLiteral("VerticalMenu.MenuItemCaption%1").arg(n)));
}

void ApplyWidget(QWidget *w, const LangPack &pack, LangScope scope,
                 const std::vector<LangComboRule> &combos)
{
    const QString name = w->objectName();
    const QString caption = pack.Read(name + QStringLiteral(".Caption"));
    if (auto *label = qobject_cast<QLabel *>(w))
    {
        label->setText(caption);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w))
    {
        // Radio buttons and check boxes are QAbstractButtons as well, so they are sorted out
        // before the general case. Radio buttons keep their text, and neither kind gets a tool
        // tip.
        if (qobject_cast<QRadioButton *>(w))
            return;
        if (qobject_cast<QCheckBox *>(w))
        {
            if (scope == LangScope::MainWindow)
                button->setText(caption);
            return;
        }
        button->setText(caption);
        button->setToolTip(PlainToolTip(pack.Read(name + QStringLiteral(".ToolTip"))));
        return;
    }
    if (scope != LangScope::MainWindow)
        return;
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        frame->setTitle(caption);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        ApplyCombo(combo, pack, name, combos);
    else if (auto *menu = qobject_cast<VerticalMenu *>(w))
        ApplyVerticalMenu(menu, pack);
}

} // namespace

void ApplyLangPack(QWidget *root, const LangPack &pack, LangScope scope,
                   const std::vector<LangComboRule> &combos)
{
    // Finds children at every depth but not root itself, so the window's own title is not changed
    // here.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets)
    {
        // Pages compose label texts from the pack too: no label reads markup.
        if (auto *label = qobject_cast<QLabel *>(w); label && OwnerWindow(w) == root)
            label->setTextFormat(Qt::PlainText);
        // A dialog parented to root is also among its descendants; the owner test keeps its
        // controls from being given this window's texts.
        if (IsTranslatable(w->objectName(), scope) && OwnerWindow(w) == root)
            ApplyWidget(w, pack, scope, combos);
    }
    if (scope != LangScope::MainWindow)
        return;
    const QList<QAction *> actions = root->findChildren<QAction *>();
    for (QAction *action : actions)
    {
        if (IsTranslatable(action->objectName(), scope) && OwnerWindow(action) == root)
            action->setText(pack.Read(action->objectName() + QStringLiteral(".Caption")));
    }
    // The widget loop meets menus too, but ApplyWidget has no case for them, so their titles are
    // set here.
    for (QMenu *menu : root->findChildren<QMenu *>())
    {
        if (IsTranslatable(menu->objectName(), scope) && OwnerWindow(menu) == root)
            menu->setTitle(pack.Read(menu->objectName() + QStringLiteral(".Caption")));
    }
}

// Returns false when the pack cannot be loaded, and the window then keeps the texts it has.
bool ApplyLangPackToSmallWindow(QWidget *window, const QString &langFile)
{
    LangPack pack;
    if (!pack.Load(langFile))
        return false;
    ApplyLangPack(window, pack, LangScope::SmallWindow);
    return true;
}

// Lists actions and menus by the main window's naming rules, whatever root is.
QStringList MenuNames(QWidget *root)
{
    QStringList names;
    for (QObject *object : root->findChildren<QObject *>())
    {
        if (!qobject_cast<QAction *>(object) && !qobject_cast<QMenu *>(object))
            continue;
        const QString name = object->objectName();
        if (IsTranslatable(name, LangScope::MainWindow) && OwnerWindow(object) == root)
            names << name;
    }
    return names;
}

bool WriteControlsList(QWidget *root, const QString &path)
{
    QString text;
    for (const QString &name : MenuNames(root))
        text += name + QStringLiteral("\r\n");
    // One name to a line, each ended by CR LF; false means the file could not be written.
    return WriteFileAtomically(path, EncodeWindowsText(text)).IsOk();
}
