#include "settings/LangPack.h"

#include "platform/AtomicFile.h"
#include "platform/MainMod.h"
#include "platform/WindowsText.h"
#include "settings/INI.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

namespace
{

const QString kSection = QStringLiteral("Language");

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

void ApplyCombo(QComboBox *combo, const LangPack &pack, const QString &name)
{
    struct ComboRule
    {
        const char *name;
        int first;
        int last;
        bool keepEmpty;
        bool itemData;
    };
    static const ComboRule rules[] = {
        {"ComboGenre", 1, 22, true, false},
        {"CombFind", 0, 5, true, true},
        {"ComboCountry", 1, 20, true, false},
        {"ComboSites", 1, 5, false, false},
    };
    for (const ComboRule &rule : rules)
    {
        if (name != QLatin1String(rule.name))
            continue;
        combo->clear();
        for (int n = rule.first; n <= rule.last; ++n)
        {
            const QString text = pack.Read(name + QStringLiteral(".Item") + QString::number(n));
            if (text.isEmpty() && !rule.keepEmpty)
                continue;
            if (rule.itemData)
                combo->addItem(text, n);
            else
                combo->addItem(text);
        }
        if (combo->count() > 0 && (rule.itemData || !rule.keepEmpty))
            combo->setCurrentIndex(0);
        return;
    }
}

void ApplyVerticalMenu(QWidget *menu, const LangPack &pack)
{
    menu->setProperty("MenuCaption", pack.Read(QStringLiteral("VerticalMenu.MenuCaption")));
    for (int n = 1; n <= 8; ++n)
    {
        const QString text = pack.Read(QStringLiteral("VerticalMenu.MenuItemCaption%1").arg(n));
        QMetaObject::invokeMethod(menu, "SetMenuItemCaption", Q_ARG(int, n), Q_ARG(QString, text));
    }
}

void ApplyWidget(QWidget *w, const LangPack &pack, LangScope scope)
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
        if (qobject_cast<QRadioButton *>(w))
            return;
        if (qobject_cast<QCheckBox *>(w))
        {
            if (scope == LangScope::MainWindow)
                button->setText(caption);
            return;
        }
        button->setText(caption);
        button->setToolTip(pack.Read(name + QStringLiteral(".ToolTip")));
        return;
    }
    if (scope != LangScope::MainWindow)
        return;
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        frame->setTitle(caption);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        ApplyCombo(combo, pack, name);
    else if (name == QLatin1String("VerticalMenu"))
        ApplyVerticalMenu(w, pack);
}

} // namespace

bool LangPack::Load(const QString &path)
{
    if (!LangFileExists(path))
        return false;
    return m_file.Load(path);
}

QString LangPack::Read(const QString &key) const
{
    return IniValueOrEmpty(m_file.Value(kSection, key));
}

QString ReadLang(const QString &key, const QString &langFile)
{
    return IniRead(kSection, key, langFile);
}

bool LangFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void ApplyLangPack(QWidget *root, const LangPack &pack, LangScope scope)
{
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets)
    {
        if (IsTranslatable(w->objectName(), scope) && OwnerWindow(w) == root)
            ApplyWidget(w, pack, scope);
    }
    if (scope != LangScope::MainWindow)
        return;
    const QList<QAction *> actions = root->findChildren<QAction *>();
    for (QAction *action : actions)
    {
        if (IsTranslatable(action->objectName(), scope) && OwnerWindow(action) == root)
            action->setText(pack.Read(action->objectName() + QStringLiteral(".Caption")));
    }
    for (QMenu *menu : root->findChildren<QMenu *>())
    {
        if (IsTranslatable(menu->objectName(), scope) && OwnerWindow(menu) == root)
            menu->setTitle(pack.Read(menu->objectName() + QStringLiteral(".Caption")));
    }
}

bool ApplyLangPackToSmallWindow(QWidget *window, const QString &langFile)
{
    LangPack pack;
    if (!pack.Load(langFile))
        return false;
    ApplyLangPack(window, pack, LangScope::SmallWindow);
    return true;
}

void LoadMessageTable(SharedState &state, const LangPack &pack)
{
    for (int n = 1; n <= 26; ++n)
    {
        QString text = pack.Read(QStringLiteral("msg%1").arg(n));
        state.g_asMsg[size_t(n)] = BackslashToNewLine(text);
    }
}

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
    return WriteFileAtomically(path, EncodeWindowsText(text)).IsOk();
}
