#pragma once

#include <QTreeView>

class FilmListModel;

// The film list control: a flat QTreeView over FilmListModel that keeps the
// view's selection and the model's selection flags in step, and reports the
// list's events (Click, KeyPress, KeyUp, MouseDown, DblClick, ColumnClick).
class FilmListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FilmListView(QWidget *parent = nullptr);

    void SetFilmModel(FilmListModel *model);
    FilmListModel *FilmModel() const { return m_model; }

    // Multiple selection on or off; switching it off keeps only the current row.
    void SetMultiSelect(bool multi);
    bool MultiSelect() const;
    // Scrolls the row into view.
    void EnsureVisible(int row);

signals:
    void Click();
    // Character code of a key typed in the list (1 for Ctrl+A).
    void KeyPress(int character);
    void KeyUp();
    // Button 1 left, 2 right; position in pixels of the viewport.
    void MouseDown(int button, Qt::KeyboardModifiers shift, QPoint position);
    void DblClick();
    // 1-based column of the clicked header.
    void ColumnClick(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void PushSelection();
    void PullSelection(const QItemSelection &selected, const QItemSelection &deselected);
    void PullCurrent(const QModelIndex &current);

    FilmListModel *m_model = nullptr;
    bool m_bPushing = false;
    bool m_bPressed = false;
};
