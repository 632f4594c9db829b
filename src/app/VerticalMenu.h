#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QToolButton;

// The vertical menu on the main window's left edge: one group with a caption
// and eight items. Clicking an item (or its hot key) emits MenuItemClick with
// the group number (always 1) and the item number 1-8.
class VerticalMenu : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString MenuCaption READ MenuCaption WRITE SetMenuCaption)
    Q_PROPERTY(int MenuItemCur READ MenuItemCur WRITE SetMenuItemCur)

public:
    static constexpr int kItemCount = 8;

    explicit VerticalMenu(QWidget *parent = nullptr);

    QString MenuCaption() const;
    void SetMenuCaption(const QString &caption);
    // Item captions, n = 1-8.
    Q_INVOKABLE QString MenuItemCaption(int n) const;
    Q_INVOKABLE void SetMenuItemCaption(int n, const QString &caption);
    // The item shown as current (0 none).
    int MenuItemCur() const { return m_iItemCur; }
    void SetMenuItemCur(int n);
    // A key (a letter) that clicks item n while the main window is active.
    void SetMenuItemHotKey(int n, QChar key);
    // The item's button, for tests and focus.
    QToolButton *Item(int n) const;

    // Clicks item n as the user would.
    void ClickItem(int n);

signals:
    void MenuItemClick(int group, int item);

private:
    QLabel *m_caption = nullptr;
    std::array<QToolButton *, kItemCount> m_items{};
    int m_iItemCur = 0;
};
