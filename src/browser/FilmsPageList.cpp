// The catalogue list: rebuilding it from the catalogue and its own events.
#include "browser/FilmsPage.h"

#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PictureViewer.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListUpdate.h"
#include "browser/FilmListView.h"
#include "browser/FilmRowBuilder.h"
#include "browser/FrmFilter.h"
#include "storage/CatalogSchema.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"

#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// Closes the windows that depend on the present rows. AddChildItems calls it first, so none of
// them outlives the rows it was opened for.
void FilmsPage::UnloadWindows()
{
    m_form.CloseAuxiliaryWindows();
    if (m_filter)
    {
        m_filter->close();
        m_filter->deleteLater();
        // Cleared at once because deleteLater() only deletes later; ComFilter_Click, possibly
        // still inside exec(), then finds no window to delete again.
        m_filter.clear();
    }
    if (m_viewer)
        m_viewer->Unload();
}

bool FilmsPage::IsListShown() const
{
    return m_c.ListView->isVisible();
}

void FilmsPage::FocusList(int32_t listIndex)
{
    m_c.ListView->setFocus();
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // Scrolls to the first row, then the last, then the wanted one. listIndex counts from one; a
    // value outside 1 to rows leaves the list at its last row.
    m_c.ListView->scrollTo(m_model->index(0, 0));
    m_c.ListView->scrollTo(m_model->index(rows - 1, 0));
    if (listIndex >= 1 && listIndex <= rows)
        m_c.ListView->scrollTo(m_model->index(listIndex - 1, 0));
}

// Takes the record number from the text of the NN column, not from the model's current row.
// Without a current cell in the view the first row answers, and text that is no number gives 0.
std::optional<int32_t> FilmsPage::CurrentListRecord() const
{
    if (m_model->rowCount() == 0)
        return std::nullopt;
    const QModelIndex current = m_c.ListView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const QString nn = m_model->index(row, m_state.g_iColNN - 1).data().toString();
    return int32_t(nn.trimmed().toLong());
}

// Widths are returned in twips, in the header's logical column order. A hidden section has size 0,
// so the column hidden by ApplyListColumns does not report its old width.
std::vector<int> FilmsPage::ListColumnWidths() const
{
    std::vector<int> widths;
    for (int n = 0; n < m_c.ListView->header()->count(); ++n)
        widths.push_back(Twips::ToTwipsX(m_c.ListView->header()->sectionSize(n)));
    return widths;
}

bool FilmsPage::IsViewerVisible() const
{
    return m_viewer && m_viewer->IsVisible();
}

// Freezing does not nest: the first call with false turns painting on again, whatever was frozen
// before. Each path that freezes the list must also thaw it before returning.
void FilmsPage::FreezeList(bool frozen)
{
    m_c.ListView->setUpdatesEnabled(!frozen);
}

int32_t FilmsPage::RecNoOf(int row) const
{
    return m_model->Row(row).recNo;
}

// Translates a list row to a record number before moving the cursor, because filtering and sorting
// make the two differ. A row out of range returns false and leaves the cursor where it was.
bool FilmsPage::PositionOnRow(int row)
{
    if (row < 0 || row >= m_model->Count())
        return false;
    return CatalogRecord::MoveTo(m_state.m_rsCatalog.get(), RecNoOf(row));
}

void FilmsPage::AddChildItems()
{
    UnloadWindows();
    Hourglass busy;
    FreezeList(true);
    std::vector<FilmRow> rows;
    if (m_state.m_rsCatalog)
        rows = FilmRowBuilder::ReadRows(m_state.m_dbCatalog.get(), *m_state.m_rsCatalog,
                                        m_state.g_lLVFontColor);
    // The first row is the fallback when g_lLastItem is not among the rows, and -1 marks an empty
    // list.
    int selected = rows.empty() ? -1 : 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].recNo == m_state.g_lLastItem)
        {
            selected = static_cast<int>(i);
            break;
        }
    }
    m_model->Rebuild(std::move(rows));
    // The model now holds each row that was read, so the filter remembered by DelFilterItems must
    // no longer apply to single-row updates.
    m_listUpdate->SetFilter(std::nullopt);
    StartFileStates();
    // Read anew, the list takes single rows again.
    if (m_eListState == ListState::Stale)
        m_eListState = ListState::Shown;
    // The cell it showed belonged to the rows just replaced, perhaps of
    // another catalogue.
    m_c.TextItemHid->clear();
    m_model->SetCurrent(selected);
    m_model->SelectOnly(selected);
    FreezeList(false);
    // The list is already thawed here, so an empty catalogue can leave early without blocking its
    // painting.
    if (m_model->Count() == 0)
        return;
    // Overrides the remembered film with the last row. This comes before sorting, while the rows
    // still stand in the order they were read.
    if (m_state.g_bNewPage)
    {
        m_model->SetCurrent(m_model->Count() - 1);
        m_model->SelectOnly(m_model->Count() - 1);
    }
    if (m_state.g_iSortColumn > 0)
        SortListByColumn(m_state.g_iSortColumn);
    // Computed after sorting, which may have moved the current row. Row 0 gives index 1.
    m_state.g_lListIndex = m_model->Current() + 1;
    if (m_state.g_bNewPage)
        m_c.ListView->EnsureVisible(m_model->Current());
    // Also recomputes g_bMultiSel from the new selection, and the test below depends on it. For a
    // single film it loads kSnapShot1 into Image0, which the branch below replaces with
    // kSnapShot2.
    ListView_Click();
    if (!m_state.g_bMultiSel)
    {
        PositionOnRow(m_model->Current());
        LoadPicture(m_c.Image0, CatalogRecord::kSnapShot2);
        LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
        m_c.PicFaceV->Commit();
        m_c.PicFaceV->Refresh();
        LayOutReloadedCover();
        ShowAnnotationAndLoans();
    }
    m_c.ListView->SetMultiSelect(true);
    m_c.ListView->EnsureVisible(m_model->Current());
}

// Rebuilds the selection state from the model and refills the panes. Besides the list's own
// events, AddChildItems calls it, so it must work without a real click.
void FilmsPage::ListView_Click()
{
    m_c.Timer2->stop();
    if (!m_bSearchDisabledNext)
        m_c.ComNext->setEnabled(true);
    // Element 0 is a filler, so the films start at index 1 and the count is size() - 1. Two
    // selected rows give size 3, and 3 - 1 > 1 means a multiple selection; one row gives size 2
    // and does not.
    m_state.g_alSelected = {0};
    for (const FilmRow &row : m_model->Rows())
        if (row.selected)
            m_state.g_alSelected.append(row.recNo);
    m_state.g_bMultiSel = m_state.g_alSelected.size() - 1 > 1;
    m_c.Image0->RemovePicture();
    m_c.PicTempHid->RemovePicture();
    m_c.PicFaceV->RemovePicture();
    const int current = m_model->Current();
    // With several films selected, or none current, the panes stay empty and the timer stays
    // stopped.
    if (m_state.g_bMultiSel || current < 0)
        return;
    PositionOnRow(current);
    m_state.g_lListIndex = current + 1;
    ShowAnnotationAndLoans();
    g_iShotState = 2;
    m_c.Timer2->start();
    if (m_c.picScrollBoxV->isVisible())
        LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
    if (m_state.m_bNoCover)
    {
        // The cover pane is shrunk to nothing and laid out again before the shot is loaded, so the
        // picture meets the final layout.
        m_c.PicFaceV->SizeTo(0, 0);
        picScrollBoxV_Resize();
        LoadPicture(m_c.Image0, CatalogRecord::kSnapShot1);
        return;
    }
    LoadPicture(m_c.Image0, CatalogRecord::kSnapShot1);
    if (m_bFaceFit)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
}

// Brings selection, cursor and focus back to the film in g_lListIndex. The index counts from one,
// so 0 becomes row -1 and is ignored, as is an index past the end of a shortened list.
void FilmsPage::RestoreCurrentFilm()
{
    const int row = m_state.g_lListIndex - 1;
    if (row < 0 || row >= m_model->Count())
        return;
    m_model->SetCurrent(row);
    m_model->SelectOnly(row);
    PositionOnRow(row);
    m_c.ListView->setFocus();
    m_c.ListView->EnsureVisible(row);
}

void FilmsPage::ListView_KeyPress(int character)
{
    // Character 1 is the control code that Ctrl+A produces. The selection is changed first so that
    // ListView_Click below collects the new rows.
    if (character == 1 && m_c.ListView->MultiSelect())
        m_model->SelectAll();
    ListView_Click();
}

void FilmsPage::ListView_KeyUp()
{
    m_c.Timer2->stop();
    ListView_Click();
}

void FilmsPage::ListView_MouseDown(int button, QPoint pixels)
{
    m_c.Timer2->stop();
    if (!m_state.g_bMultiSel && button == 1)
    {
        m_c.TextItemHid->clear();
        const QModelIndex cell = m_c.ListView->indexAt(pixels);
        // Cell() counts columns from one while the view counts from zero, hence the + 1.
        if (cell.isValid())
            m_c.TextItemHid->setText(m_model->Row(cell.row()).Cell(cell.column() + 1));
    }
    // exec() returns only after the menu closes, so a chosen command has already run when
    // g_bMultiSel is tested again below.
    if (button == 2)
        m_c.popLVHid->exec(QCursor::pos());
    if (!m_state.g_bMultiSel)
        m_c.Timer2->start();
}

void FilmsPage::ListView_DblClick()
{
    m_form.ShowPage(PageId::Editor);
}

// Headers and widths from the settings; a new header text drops the sort marker.
void FilmsPage::ApplyListColumns()
{
    QHeaderView *header = m_c.ListView->header();
    for (int column = 1; column <= FilmListModel::kColumns; ++column)
    {
        const auto &setting = m_state.m_aListColumns[static_cast<size_t>(column)];
        QString text = setting.header;
        if (column == FilmListModel::kColumns)
            text = QStringLiteral("NN");
        m_model->SetHeader(column, text);
        // Column 6 gets no width whatever its setting says; it is the section with index 5 that is
        // hidden at the end.
        const int width = column == 6 ? 0 : Twips::ToPixelsX(setting.width);
        // Widths are remembered as width + 1, so an applied width of 0 is stored as 1 and differs
        // from an entry of 0. The section is resized only when the setting changed, which keeps a
        // width the user dragged.
        if (m_aAppliedWidths[static_cast<size_t>(column)] != width + 1)
            header->resizeSection(column - 1, width);
        m_aAppliedWidths[static_cast<size_t>(column)] = width + 1;
    }
    m_c.ListView->setColumnHidden(5, true);
}
