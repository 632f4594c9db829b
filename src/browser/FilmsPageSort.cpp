// Column sorting: a header click flips the one direction and moves the marker.
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmSort.h"

#include <QPushButton>

namespace
{

// Both markers are two characters long, and ListView_ColumnClick relies on that when it chops 2
// from a header.
const QString kAscending = QStringLiteral(" >");
const QString kDescending = QStringLiteral(" <");

} // namespace

void FilmsPage::ListView_ColumnClick(int column)
{
    m_state.g_iSortColumn = column;
    m_c.ComNext->setEnabled(true);
    FreezeList(true);
    // All columns share this direction, so a click on a different column flips it too. 1 is
    // descending, 0 ascending.
    m_iSortOrder = (m_iSortOrder + 1) % 2;
    // Every header is checked because g_iSortColumn already holds the new column and no longer
    // tells where the old marker is.
    for (int k = 1; k <= FilmListModel::kColumns; ++k)
    {
        const QString header = m_model->Header(k);
        if (header.endsWith(kAscending) || header.endsWith(kDescending))
            m_model->SetHeader(k, header.chopped(2));
    }
    m_model->SetHeader(column,
                       m_model->Header(column) + (m_iSortOrder == 1 ? kDescending : kAscending));
    SortListByColumn(column);
    FreezeList(false);
    // g_lListIndex counts from 1; without a current row (-1) it becomes 0.
    m_state.g_lListIndex = m_model->Current() + 1;
    m_c.ListView->EnsureVisible(m_model->Current());
}

void FilmsPage::SortListByColumn(int column)
{
    FreezeList(true);
    const FilmSort::Context context = FilmSort::Context::System();
    m_model->ApplyOrder(FilmSort::SortOrder(m_model->Rows(), column, m_iSortOrder == 1, context));
    FreezeList(false);
}
