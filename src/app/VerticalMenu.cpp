/*
 * Shows a column of text buttons under a caption and reports clicks on them by number. Items count
 * from 1 outside and from 0 in m_items, and 0 as the current item means none. A click or a hot key
 * goes through ClickItem, which only emits MenuItemClick; the highlight moves when SetMenuItemCur
 * is called.
 */
#include "app/VerticalMenu.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

VerticalMenu::VerticalMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VerticalMenu"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
    setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: none; padding: 2px 0px; }"
        "QToolButton:hover { background: #9a9a9a; }"
        "QToolButton:checked { background: #4a5c8c; color: white; font-weight: bold; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Raised);
    m_caption->setAutoFillBackground(true);
    m_caption->setPalette(QWidget::palette());
    layout->addWidget(m_caption);
    for (int i = 0; i < kItemCount; ++i)
    {
        auto *button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(36);
        QFont small = button->font();
        // Nine tenths of the normal size: a 10-point font becomes 9 points.
        small.setPointSizeF(small.pointSizeF() * 0.9);
        button->setFont(small);
        // The 1-based number is captured by value, so each button reports its own item.
        const int item = i + 1;
        connect(button, &QToolButton::clicked, this, [this, item] { ClickItem(item); });
        m_items[size_t(i)] = button;
        layout->addWidget(button);
    }
    // The stretch takes the spare height and keeps the buttons together at the top.
    layout->addStretch(1);
}

QString VerticalMenu::MenuCaption() const
{
    return m_caption->text();
}

void VerticalMenu::SetMenuCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString VerticalMenu::MenuItemCaption(int n) const
{
    QToolButton *button = Item(n);
    return button ? button->text() : QString();
}

void VerticalMenu::SetMenuItemCaption(int n, const QString &caption)
{
    if (QToolButton *button = Item(n))
    {
        // A literal "&" in a caption is not a mnemonic here.
        QString text = caption;
        // Doubling makes Qt draw the sign itself: "R&B" is stored as "R&&B" and shown as "R&B".
        button->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void VerticalMenu::SetMenuItemCur(int n)
{
    // A number out of range becomes 0, which matches no button, so all of them end up unchecked.
    m_iItemCur = (n >= 1 && n <= kItemCount) ? n : 0;
    for (int i = 0; i < kItemCount; ++i)
        m_items[size_t(i)]->setChecked(i + 1 == m_iItemCur);
}

// Qt's letter key codes equal the uppercase character codes, so 'f' gives Alt+F. Each call adds
// another shortcut; give a key to one item only, as Qt does not emit activated for an ambiguous
// one.
void VerticalMenu::SetMenuItemHotKey(int n, QChar key)
{
    if (!Item(n))
        return;
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(key.toUpper().unicode())), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, n] { ClickItem(n); });
}

QToolButton *VerticalMenu::Item(int n) const
{
    return (n >= 1 && n <= kItemCount) ? m_items[size_t(n - 1)] : nullptr;
}

// A checkable button toggles itself when clicked, so the old look is put back first: with item 2
// current, a click on 4 leaves 2 checked and emits item 4.
void VerticalMenu::ClickItem(int n)
{
    // The checked look follows the page switch, not the click.
    for (int i = 0; i < kItemCount; ++i)
        m_items[size_t(i)]->setChecked(i + 1 == m_iItemCur);
    emit MenuItemClick(1, n);
}
