/*
 * Shows the film list and carries its selection both ways between the view and FilmListModel. When
 * the model reports a reset, PushSelection copies its flags and current row into the view; when
 * the user selects, PullSelection and PullCurrent write the change back. Both directions share
 * m_bPushing, which stops a change from echoing back to the side it came from. SetFilmModel has to
 * run before any of this works. Key, mouse and header events go to QTreeView first where its
 * handling is wanted, then leave as signals.
 */
#include "browser/FilmListView.h"

#include "browser/FilmListModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

FilmListView::FilmListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Sorting stays off in the view: a header click is only reported through ColumnClick, and the
    // receiver decides the order.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // A minimum of 0 lets a column be narrowed until it disappears.
    header()->setMinimumSectionSize(0);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { emit ColumnClick(logical + 1); });
}

void FilmListView::SetFilmModel(FilmListModel *model)
{
    m_model = model;
    // setModel gives the view a new selection model, so the two selectionModel() connections must
    // come after it. The view also connects its own reset handling here, so on modelReset it
    // clears its selection first and PushSelection then restores it from the model's flags.
    setModel(model);
    connect(model, &FilmListModel::SelectionReset, this, &FilmListView::PushSelection);
    connect(model, &QAbstractItemModel::modelReset, this, &FilmListView::PushSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FilmListView::PullSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FilmListView::PullCurrent);
}

void FilmListView::SetMultiSelect(bool multi)
{
    if (multi == MultiSelect())
        return;
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
    if (!multi && m_model)
        m_model->SelectOnly(m_model->Current());
}

bool FilmListView::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

// Rows outside 0 to Count() - 1 are ignored, so -1 for "no row" can be passed.
void FilmListView::EnsureVisible(int row)
{
    if (m_model && row >= 0 && row < m_model->Count())
        scrollTo(m_model->index(row, 0));
}

// The model's selection flags and current row into the view.
void FilmListView::PushSelection()
{
    if (!m_model || m_bPushing)
        return;
    // The select and setCurrentIndex calls below raise selectionChanged and currentChanged. With
    // the flag set, PullSelection and PullCurrent return at once instead of writing half-updated
    // state into the model.
    m_bPushing = true;
    QItemSelection selection;
    const int count = m_model->Count();
    const int last = m_model->columnCount() - 1;
    // Neighbouring selected rows are joined into one range, which keeps the selection small when
    // many rows are marked. With rows 2, 3, 4 and 7 selected, the ranges are 2-4 and 7-7.
    for (int i = 0; i < count;)
    {
        if (!m_model->IsSelected(i))
        {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < count && m_model->IsSelected(j + 1))
            ++j;
        selection.select(m_model->index(i, 0), m_model->index(j, last));
        i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const int current = m_model->Current();
    // NoUpdate moves the current row without touching the selection just set; a current row of -1
    // becomes an invalid index, meaning none.
    selectionModel()->setCurrentIndex(current >= 0 ? m_model->index(current, 0) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    m_bPushing = false;
}

void FilmListView::PullSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!m_model || m_bPushing)
        return;
    // Just the ranges that changed arrive here, so rows outside them keep their flags in the
    // model.
    for (const QItemSelectionRange &range : deselected)
        m_model->SetSelectedQuietly(range.top(), range.bottom(), false);
    for (const QItemSelectionRange &range : selected)
        m_model->SetSelectedQuietly(range.top(), range.bottom(), true);
}

void FilmListView::PullCurrent(const QModelIndex &current)
{
    if (!m_model || m_bPushing)
        return;
    // Set so that a SelectionReset raised while the model takes the new current row does not start
    // PushSelection in the middle of the view's own change.
    m_bPushing = true;
    m_model->SetCurrent(current.isValid() ? current.row() : -1);
    m_bPushing = false;
}

void FilmListView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+A is kept from QTreeView, so its built-in select-all does not run; listeners get
    // character 1 and act on it themselves.
    const bool ctrlA = event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier);
    if (!ctrlA)
        QTreeView::keyPressEvent(event);
    // Like a character-key event: keys that type nothing (arrows, F-keys) raise none.
    if (ctrlA)
        emit KeyPress(1);
    else if (!event->text().isEmpty() && event->text().front().isPrint())
        emit KeyPress(event->text().front().unicode());
}

void FilmListView::keyReleaseEvent(QKeyEvent *event)
{
    QTreeView::keyReleaseEvent(event);
    // A held key sends repeated releases; skipping them leaves one KeyUp, when the key is really
    // let go.
    if (!event->isAutoRepeat())
        emit KeyUp();
}

void FilmListView::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first, so the selection already reflects the press when MouseDown is
    // emitted.
    QTreeView::mousePressEvent(event);
    m_bPressed = event->button() == Qt::LeftButton;
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::RightButton)
        button = 2;
    else if (event->button() == Qt::MiddleButton)
        button = 4;
    emit MouseDown(button, event->modifiers(), event->position().toPoint());
}

void FilmListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    // Click needs a left press before the left release. The double-click handler does not set
    // m_bPressed itself, so a double click on one row gives Click, then DblClick, and no second
    // Click.
    if (m_bPressed && event->button() == Qt::LeftButton)
    {
        m_bPressed = false;
        emit Click();
    }
}

void FilmListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}
