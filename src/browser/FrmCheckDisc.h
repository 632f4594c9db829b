#pragma once

#include "intake/DiscCheck.h"

#include <QDialog>
#include <functional>
#include <vector>

struct AppState;
class FilmNotice;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Check disc...": what a walk of a disc or folder found, one line per file
// or film, each with a box; the user relinks the moved films, takes in the
// new files, marks the missing films in the list or deletes them.
class FrmCheckDisc : public QDialog
{
    Q_OBJECT

public:
    // `mark` marks films of the list by key.
    FrmCheckDisc(QWidget *mainWindow, AppState &state, FilmNotice &notice,
                 const DiscCheck::Result &result,
                 std::function<void(const std::vector<int64_t> &)> mark);

    QTreeWidget *ListCheck = nullptr;
    QPushButton *ComRelink = nullptr;
    QPushButton *ComTakeIn = nullptr;
    QPushButton *ComMarkMissing = nullptr;
    QPushButton *ComDeleteMissing = nullptr;
    QPushButton *ComClose = nullptr;

    void ComRelink_Click();
    void ComTakeIn_Click();
    void ComMarkMissing_Click();
    void ComDeleteMissing_Click();

private:
    // The ticked lines of `state` that are not done yet.
    std::vector<int> Ticked(DiscCheck::Entry::State state) const;
    void MarkDone(int entry, const QString &text);
    QString Text(const char *key, const QString &fallback) const;

    AppState &m_state;
    FilmNotice &m_notice;
    std::vector<DiscCheck::Entry> m_entries;
    std::vector<QTreeWidgetItem *> m_items;
    std::vector<bool> m_done;
    std::function<void(const std::vector<int64_t> &)> m_mark;
};
