// The catalogue list: rebuilding it from the catalogue and its own events.
#include "browser/FilmsPage.h"

#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PictureViewer.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmRowBuilder.h"
#include "browser/FrmFilter.h"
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

void FilmsPage::UnloadWindows()
{
    if (QWidget *bin = m_form.findChild<QWidget *>(QStringLiteral("FrmBin")))
        bin->close();
    if (m_filter)
    {
        m_filter->close();
        m_filter->deleteLater();
        m_filter.clear();
    }
    if (m_viewer)
        m_viewer->Unload();
}

void FilmsPage::FreezeList(bool frozen)
{
    ListView->setUpdatesEnabled(!frozen);
}

int32_t FilmsPage::RecNoOf(int row) const
{
    return m_model->Row(row).recNo;
}

bool FilmsPage::PositionOnRow(int row)
{
    if (row < 0 || row >= m_model->Count())
        return false;
    return CatalogRecord::MoveTo(s.m_rsCatalog.get(), RecNoOf(row));
}

void FilmsPage::AddChildItems()
{
    UnloadWindows();
    Hourglass busy;
    FreezeList(true);
    std::vector<FilmRow> rows;
    if (s.m_rsCatalog)
        rows = FilmRowBuilder::ReadRows(*s.m_rsCatalog, s.g_lLVFontColor);
    int selected = rows.empty() ? -1 : 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].recNo == s.g_lLastItem)
        {
            selected = static_cast<int>(i);
            break;
        }
    }
    m_model->Rebuild(std::move(rows));
    m_model->SetCurrent(selected);
    m_model->SelectOnly(selected);
    FreezeList(false);
    if (m_model->Count() == 0)
        return;
    if (s.g_bNewPage)
    {
        m_model->SetCurrent(m_model->Count() - 1);
        m_model->SelectOnly(m_model->Count() - 1);
    }
    if (s.g_iSortColumn > 0)
        SortListByColumn(s.g_iSortColumn);
    s.g_lListIndex = m_model->Current() + 1;
    if (s.g_bNewPage)
        ListView->EnsureVisible(m_model->Current());
    ListView_Click();
    if (!s.g_bMultiSel)
    {
        PositionOnRow(m_model->Current());
        LoadPicture(Image0, CatalogRecord::kSnapShot2);
        LoadPicture(PicFaceV, CatalogRecord::kFrontFace);
        PicFaceV->Commit();
        PicFaceV->Refresh();
        LayOutReloadedCover();
        SetAnnotation(GetFieldText(s.m_rsCatalog.get(), QStringLiteral("Annotation")));
    }
    ListView->SetMultiSelect(true);
    ListView->EnsureVisible(m_model->Current());
}

void FilmsPage::ListView_Click()
{
    Timer2->stop();
    if (!m_bSearchDisabledNext)
        ComNext->setEnabled(true);
    s.g_alSelected = {0};
    for (const FilmRow &row : m_model->Rows())
        if (row.selected)
            s.g_alSelected.append(row.recNo);
    s.g_bMultiSel = s.g_alSelected.size() - 1 > 1;
    Image0->RemovePicture();
    PicTempHid->RemovePicture();
    PicFaceV->RemovePicture();
    const int current = m_model->Current();
    if (s.g_bMultiSel || current < 0)
        return;
    PositionOnRow(current);
    s.g_lListIndex = current + 1;
    SetAnnotation(GetFieldText(s.m_rsCatalog.get(), QStringLiteral("Annotation")));
    g_iShotState = 2;
    Timer2->start();
    if (picScrollBoxV->isVisible())
        LoadPicture(PicFaceV, CatalogRecord::kFrontFace);
    if (s.m_bNoCover)
    {
        PicFaceV->SizeTo(0, 0);
        picScrollBoxV_Resize();
        LoadPicture(Image0, CatalogRecord::kSnapShot1);
        return;
    }
    LoadPicture(Image0, CatalogRecord::kSnapShot1);
    if (m_bFaceFit)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
}

void FilmsPage::ListView_KeyPress(int character)
{
    if (character == 1 && ListView->MultiSelect())
        m_model->SelectAll();
    ListView_Click();
}

void FilmsPage::ListView_KeyUp()
{
    Timer2->stop();
    ListView_Click();
}

void FilmsPage::ListView_MouseDown(int button, QPoint pixels)
{
    Timer2->stop();
    if (!s.g_bMultiSel && button == 1)
    {
        TextItemHid->clear();
        const QModelIndex cell = ListView->indexAt(pixels);
        if (cell.isValid())
            TextItemHid->setText(m_model->Row(cell.row()).Cell(cell.column() + 1));
    }
    if (button == 2)
        popLVHid->exec(QCursor::pos());
    if (!s.g_bMultiSel)
        Timer2->start();
}

void FilmsPage::ListView_DblClick()
{
    m_form.VerticalMenu_MenuItemClick(1, 2);
}

// Headers and widths from the settings; a new header text drops the sort marker.
void FilmsPage::ApplyListColumns()
{
    QHeaderView *header = ListView->header();
    for (int column = 1; column <= FilmListModel::kColumns; ++column)
    {
        const auto &setting = s.m_aListColumns[static_cast<size_t>(column)];
        QString text = setting.header;
        if (column == FilmListModel::kColumns)
            text = QStringLiteral("NN");
        m_model->SetHeader(column, text);
        const int width = column == 6 ? 0 : Twips::ToPixelsX(setting.width);
        if (m_aAppliedWidths[static_cast<size_t>(column)] != width + 1)
            header->resizeSection(column - 1, width);
        m_aAppliedWidths[static_cast<size_t>(column)] = width + 1;
    }
    ListView->setColumnHidden(5, true);
}
