// The list's owner: notices of single films change their rows in place; the
// rest leave the list to be read anew when the page is shown next.
#include "browser/FilmsListReceiver.h"
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "app/FilmExporter.h"
#include "app/FrmMain.h"
#include "app/PictureViewer.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListUpdate.h"
#include "browser/FilmListView.h"
#include "browser/FilmRowBuilder.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

void FilmsPage::AttachListOwner()
{
    m_listUpdate = std::make_unique<FilmListUpdate>(*m_model, FilmSort::Context::System());
    m_listReceiver = std::make_unique<ListReceiver>(*this);
    m_form.SetListOwner(m_listReceiver.get());
}

FilmsPage::~FilmsPage()
{
    m_form.SetListOwner(nullptr);
}

FilmNotice &FilmsPage::ListOwner() const
{
    return *m_listReceiver;
}

namespace
{

// Every film of the catalogue is a row unless a filter took some out.
bool CountsAgree(const FilmListModel &model, const RecordCursor &cursor, bool filtered)
{
    return filtered ? model.Count() <= cursor.RecordCount() : model.Count() == cursor.RecordCount();
}

// The list row of the film with `key` as the catalogue holds it now; false
// when there is no catalogue, the film is not in it or could not be read.
bool ReadListRow(const AppState &state, int64_t key, FilmRow &row)
{
    RecordCursor *rs = state.m_rsCatalog.get();
    if (!rs || !state.m_dbCatalog)
        return false;
    const int32_t recNo = rs->IndexOfKey(key);
    bool found = false;
    return recNo >= 0 &&
           FilmRowBuilder::ReadRow(*state.m_dbCatalog, key, recNo, state.g_lLVFontColor, row,
                                   found) &&
           found;
}

} // namespace

void FilmsPage::ApplyAddedFilm(int64_t key)
{
    FilmRow row;
    if (m_eListState == ListState::Stale || m_model->IndexOfKey(key) >= 0 ||
        !ReadListRow(m_state, key, row))
        return MarkListStale();
    m_listUpdate->Insert(std::move(row), {m_state.g_iSortColumn, SortDescending()});
    RecheckFileState(key);
    m_lAddedKey = key;
    m_eListState = ListState::RowsUpdated;
}

void FilmsPage::ApplyChangedFilm(int64_t key)
{
    FilmRow row;
    if (m_eListState == ListState::Stale || !ReadListRow(m_state, key, row))
        return MarkListStale();
    m_listUpdate->Change(std::move(row), {m_state.g_iSortColumn, SortDescending()});
    RecheckFileState(key);
    m_eListState = ListState::RowsUpdated;
}

void FilmsPage::ApplyRemovedFilm(int64_t key)
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    const int index = m_model->IndexOfKey(key);
    // A film the list does not show leaves no record number to close up.
    if (m_eListState == ListState::Stale || !rs || index < 0 || rs->IndexOfKey(key) >= 0)
        return MarkListStale();
    m_listUpdate->Remove(key, m_model->Row(index).recNo);
    if (m_lAddedKey == key)
        m_lAddedKey = -1;
    m_eListState = ListState::RowsUpdated;
}

void FilmsPage::CheckListCount()
{
    // E.g. the last film deleted leaves a blank one the list does not have.
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (m_eListState == ListState::RowsUpdated &&
        (!rs || !CountsAgree(*m_model, *rs, m_listUpdate->Filtered())))
        MarkListStale();
}

void FilmsPage::ShowUpdatedRows()
{
    int row = -1;
    if (m_state.g_bNewPage && m_lAddedKey >= 0)
        row = m_model->IndexOfKey(m_lAddedKey);
    else
    {
        // The film the editor showed last, as a list read anew selects it.
        const int current = m_model->Current();
        if (current < 0 || RecNoOf(current) != m_state.g_lLastItem)
            for (int i = 0; i < m_model->Count() && row < 0; ++i)
                if (RecNoOf(i) == m_state.g_lLastItem)
                    row = i;
    }
    if (row < 0 && m_model->Current() < 0 && m_model->Count() > 0)
        row = 0;
    if (row >= 0)
    {
        m_model->SetCurrent(row);
        m_model->SelectOnly(row);
    }
    if (m_model->Count() == 0)
        return;
    m_state.g_lListIndex = m_model->Current() + 1;
    ListView_Click();
    m_c.ListView->EnsureVisible(m_model->Current());
}
