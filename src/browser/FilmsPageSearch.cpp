// Search: "Начать поиск" from the top, "Далее" below the current row, and the
// annotation search that highlights the match.
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmSearch.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

// A chooser with no selection falls back to its first entry. The result is the number stored with
// the entry, or its index if none is stored; an empty chooser gives -1.
int ChosenItem(QComboBox *combo)
{
    if (combo->currentIndex() < 0 && combo->count() > 0)
        combo->setCurrentIndex(0);
    const QVariant data = combo->currentData();
    return data.isValid() ? data.toInt() : combo->currentIndex();
}

FilmSearch::SubItems SubItemsOf(const AppState &state)
{
    FilmSearch::SubItems sub;
    sub.label = state.g_iSubLabel;
    sub.director = state.g_iSubDirector;
    sub.role = state.g_iSubRole;
    sub.genre = state.g_iSubGenre;
    return sub;
}

} // namespace

// With add set, the rows selected before stay selected and the found one joins them; otherwise it
// becomes the only one. Either way it becomes the current row, but the catalogue cursor is not
// moved: callers follow with PositionOnRow.
void FilmsPage::SelectFound(int row, bool add)
{
    if (add)
        m_model->SetSelected(row, true);
    else
        m_model->SelectOnly(row);
    m_model->SetCurrent(row);
    m_c.ListView->setFocus();
    m_c.ListView->EnsureVisible(row);
}

void FilmsPage::ComFind_Click()
{
    m_c.Timer2->stop();
    // An earlier search may have disabled the button on running out of rows; a new search makes it
    // available again.
    m_c.ComNext->setEnabled(true);
    FreezeList(true);
    const QString needle = FilmSearch::Needle(m_c.TextFind->text());
    // Multiple selection is off during the search, which also makes AnnotationSearch replace the
    // selection even when marking is ticked.
    m_c.ListView->SetMultiSelect(false);
    const int item = ChosenItem(m_c.CombFind);
    if (item == FilmSearch::kAnnotation)
    {
        ComShowAn_Click();
        if (m_model->Count() > 0)
        {
            // Row 0 is made current because AnnotationSearch counts from the current row; this is
            // what makes the search begin at the top.
            SelectFound(0, false);
            PositionOnRow(0);
            g_bFindAnnot = true;
            AnnotationSearch(needle, true);
            g_bFindAnnot = false;
        }
    }
    else
    {
        const int column = FilmSearch::ColumnOf(item, SubItemsOf(m_state));
        const int row = FilmSearch::FindInColumn(m_model->Rows(), column, needle, -1);
        if (row >= 0)
        {
            SelectFound(row, false);
            PositionOnRow(row);
            ShowCurrentFilm();
        }
    }
    m_c.ListView->SetMultiSelect(true);
    // The flag tells ListView_Click that the search itself turned the button off. It holds for
    // this one call and is cleared right after it.
    m_bSearchDisabledNext = !m_c.ComNext->isEnabled();
    ListView_Click();
    m_bSearchDisabledNext = false;
    FreezeList(false);
}

void FilmsPage::ComNext_Click()
{
    m_c.Timer2->stop();
    FreezeList(true);
    const QString needle = FilmSearch::Needle(m_c.TextFind->text());
    const bool marking = m_c.ChMarkFindHid->isChecked();
    if (!marking)
        m_c.ListView->SetMultiSelect(false);
    // Found rows are added to the selection only when marking is ticked and the list still allows
    // several rows.
    const bool add = marking && m_c.ListView->MultiSelect();
    const int item = ChosenItem(m_c.CombFind);
    const int current = m_model->Current();
    if (item == FilmSearch::kAnnotation)
    {
        ComShowAn_Click();
        g_bFindAnnot = true;
        if (m_model->Count() > 0)
            AnnotationSearch(needle, false);
        else
            m_c.ComNext->setEnabled(false);
        g_bFindAnnot = false;
    }
    else if (m_model->Count() > 0 && current == m_model->Count() - 1)
        m_c.ComNext->setEnabled(false);
    else if (m_model->Count() > 0)
    {
        // g_lListIndex counts from 1 and rows from 0, hence the subtraction. When the two disagree
        // the search goes on from the earlier row: current 4 with g_lListIndex 3 gives p = 2.
        const int p = std::min(current, m_state.g_lListIndex - 1);
        const int column = FilmSearch::ColumnOf(item, SubItemsOf(m_state));
        const int row = FilmSearch::FindInColumn(m_model->Rows(), column, needle, p);
        if (row >= 0)
        {
            SelectFound(row, add);
            PositionOnRow(row);
            ShowCurrentFilm();
            m_state.g_lListIndex = row + 1;
        }
    }
    m_c.ListView->SetMultiSelect(true);
    m_bSearchDisabledNext = !m_c.ComNext->isEnabled();
    ListView_Click();
    m_bSearchDisabledNext = false;
    FreezeList(false);
}

bool FilmsPage::AnnotationSearch(const QString &needle, bool fromStart)
{
    const bool add = m_c.ChMarkFindHid->isChecked() && m_c.ListView->MultiSelect();
    // The search looks at rows below this one. From the start with row 0 current it is -1, so row
    // 0 itself is examined; when continuing from row 0 it is 0, and row 1 comes first.
    const int after = fromStart ? m_model->Current() - 1 : m_model->Current();
    RecordCursor *cursor = m_state.m_rsCatalog.get();
    int position = 0;
    int length = 0;
    int row = -1;
    std::vector<FilmSearch::TextMatch> matches;
    if (m_state.m_dbCatalog && cursor &&
        FilmSearch::MatchAnnotations(*m_state.m_dbCatalog, *cursor, needle, &matches))
    {
        row = FilmSearch::FirstMatchedRow(
            m_model->Count(), [this](int r) { return RecNoOf(r); }, matches, after, &position,
            &length);
    }
    else
    {
        // Without the walk, row by row through the cursor.
        const auto annotationOf = [&](int r) {
            // A row whose record cannot be reached counts as having no annotation, so the search
            // passes over it.
            if (!PositionOnRow(r))
                return QString();
            const QVariant value = cursor->Field(FilmColumnName(FilmColumn::Annotation));
            return value.isNull() ? QString() : value.toString();
        };
        row = FilmSearch::FindInAnnotation(m_model->Count(), annotationOf, needle, after, &position,
                                           &length);
    }
    if (row < 0)
    {
        // No match leaves the selection alone and disables the button, as no further row can
        // match.
        m_c.ComNext->setEnabled(false);
        return false;
    }
    SelectFound(row, add);
    // The row-by-row search may have left the cursor on another record, so it is set again before
    // ShowCurrentFilm reads from it.
    PositionOnRow(row);
    ShowCurrentFilm();
    m_c.TextVAnnot->setFocus();
    QTextCursor selection = m_c.TextVAnnot->textCursor();
    // The match position counts from 1 and the text cursor from 0: position 5 with length 3
    // selects from 4 to 7. The offsets hold because the pane begins with the annotation and the
    // loans come after it.
    selection.setPosition(position - 1);
    selection.setPosition(position - 1 + length, QTextCursor::KeepAnchor);
    m_c.TextVAnnot->setTextCursor(selection);
    return true;
}

void FilmsPage::CombFind_Click()
{
    // Choosing the annotation field brings its pane up at once, before any search is started.
    if (m_c.CombFind->currentData().toInt() == FilmSearch::kAnnotation)
        ComShowAn_Click();
}
