// Lending from the editor: the film shown is lent (or taken back) as from the
// Films list, after its pending changes are saved.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FrmMain.h"
#include "app/LoanActions.h"
#include "app/PackText.h"
#include "storage/Database.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"

#include <QLineEdit>
#include <QPushButton>

void EditorPage::ShowLendButton()
{
    // The borrower field names the borrower of the open loan, so it tells which.
    const bool out = !m_c.TextUser->text().isEmpty();
    m_c.ComLend->setText(out ? PackText(m_state, "mnuReturn.Caption", QStringLiteral("Вернули"))
                             : PackText(m_state, "mnuLend.Caption", QStringLiteral("Выдать...")));
}

void EditorPage::ComLend_Click()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (!rs || !m_state.m_dbCatalog)
        return;
    // A pending edit is saved first: its borrower field would undo the loan.
    if (rs->EditMode() != RecordCursor::dbEditNone)
    {
        ComSaveRec_Click();
        if (rs->EditMode() != RecordCursor::dbEditNone)
            return;
    }
    const int64_t key = rs->Key();
    if (key < 0)
        return;
    std::optional<Loan> loan;
    if (!ReadOpenLoan(*m_state.m_dbCatalog, key, loan))
        return;
    const bool done =
        loan ? LoanActions::Return(m_form, {key}) : LoanActions::Lend(m_form, &m_form, {key});
    if (done)
        LoadFilmFields();
}
