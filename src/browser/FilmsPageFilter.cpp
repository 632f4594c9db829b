// The filter: opening the window, removing the rows that do not match, and
// bringing the whole list back.
#include "browser/FilmsPage.h"

#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListUpdate.h"
#include "browser/FilmListView.h"
#include "browser/FrmFilter.h"
#include "storage/CatalogSchema.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// The button's colour is the only sign set here that rows are missing. DelFilterItems turns it on
// when at least one row is dropped, and CommShowAll turns it off after the rebuild.
void FilmsPage::SetFilterColour(bool filtered)
{
    // &H00C0C0FF while rows are filtered out, the button face colour otherwise.
    m_c.ComFilter->setStyleSheet(filtered ? QStringLiteral("background: #ffc0c0;") : QString());
}

void FilmsPage::ComFilter_Click()
{
    // exec() below runs its own event loop, in which a running timer would still fire while the
    // filter window is open.
    m_c.Timer2->stop();
    if (m_filter)
        m_filter->deleteLater();
    FrmFilter::Commands commands;
    // Both commands run while exec() is still on the stack, so they work on the list behind the
    // open window.
    commands.ApplyFilter = [this](const FilmFilter::BoxTexts &texts) {
        m_form.Notice().ListLookChanged();
        DelFilterItems(texts);
    };
    commands.ShowAll = [this] { CommShowAll(); };
    m_filter = new FrmFilter(&m_form, m_state.g_sLangFile, std::move(commands));
    if (m_state.m_rsCatalog)
    {
        Hourglass busy;
        m_filter->Fill(FilmFilter::FillBoxes(m_state.m_dbCatalog.get(), *m_state.m_rsCatalog,
                                             QLocale::system()));
        // Filling walked the catalogue to its end; the current film stays current.
        PositionOnRow(m_model->Current());
    }
    m_filter->exec();
    // The pointer is tested again because ShowAll leads through AddChildItems to UnloadWindows,
    // which closes this window and clears m_filter before exec() returns.
    if (m_filter)
        m_filter->deleteLater();
    m_filter.clear();
}

void FilmsPage::CommShowAll()
{
    // AddChildItems selects the row whose recNo equals g_lLastItem, so the current film is handed
    // over before its row is replaced.
    if (m_model->Current() >= 0)
        m_state.KeepLastItem(RecNoOf(m_model->Current()));
    AddChildItems();
    SetFilterColour(false);
}

// Works on the rows the list holds now, so a second filter narrows the first one further. Removed
// rows return only when the list is rebuilt.
void FilmsPage::DelFilterItems(const FilmFilter::BoxTexts &texts)
{
    Hourglass busy;
    FreezeList(true);
    // Taken before KeepRows, since row numbers shift once rows are removed while the record number
    // still identifies the film. -1 stands for no current row.
    const int32_t shown = m_model->Current() >= 0 ? RecNoOf(m_model->Current()) : -1;
    const std::vector<bool> keep = FilmFilter::KeptRows(m_model->Rows(), texts);
    if (std::find(keep.begin(), keep.end(), false) != keep.end())
    {
        SetFilterColour(true);
        m_model->KeepRows(keep);
        m_listUpdate->SetFilter(texts);
    }
    if (m_model->Count() == 0)
    {
        m_c.Image0->RemovePicture();
        m_c.PicFaceV->RemovePicture();
        m_c.TextVAnnot->clear();
    }
    else
    {
        // With no current row, Current() is -1 and row 0 is used, which makes g_lListIndex 1, as
        // that index counts from one.
        const int current = std::max(0, m_model->Current());
        PositionOnRow(current);
        m_state.g_lListIndex = current + 1;
        m_model->SetCurrent(current);
        m_model->SetSelected(current, true);
        // A film that took over from a removed row never shows the removed one's pictures.
        const bool otherFilm = RecNoOf(current) != shown;
        if (otherFilm)
            ClearPanes();
        LoadPicture(m_c.Image0, CatalogRecord::kSnapShot2);
        LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
        if (otherFilm && m_state.m_bNoCover)
            m_c.PicFaceV->SizeTo(0, 0);
        m_c.PicFaceV->Commit();
        m_c.PicFaceV->Refresh();
        LayOutReloadedCover();
        ShowAnnotationAndLoans();
        m_c.Timer2->start();
    }
    FreezeList(false);
}
