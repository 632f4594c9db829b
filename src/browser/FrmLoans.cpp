/*
 * Lists the loans of the open catalogue in a table and returns the selected ones. The two boxes
 * above the table choose the state and the borrower; Fill reads the matching loans from the
 * database and hands them to LoanListModel, which formats them for the view. Returning loans goes
 * through LoanActions and then Fill again, so the table shows what the database holds. The
 * borrower box has to be filled before the loans are read, because Fill takes the borrower from
 * it.
 */
#include "browser/FrmLoans.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/LoanActions.h"
#include "app/PackText.h"
#include "storage/Database.h"
#include "widgets/Dialogs.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// The table is flat: only the invisible root has rows, so a valid parent, which is a cell, must
// answer 0.
int LoanListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_loans.size());
}

int LoanListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant LoanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_loans.size())
        return {};
    const Loan &loan = m_loans[index.row()];
    // Overdue is judged by the day stored with the loans, not by the clock, so all rows are
    // coloured by the same date until SetLoans is called again.
    if (role == Qt::ForegroundRole)
        return loan.IsOverdue(m_today) ? QVariant(QBrush(Qt::red)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column())
    {
    case 0:
        return QString::number(loan.film);
    case 1:
        return loan.title;
    case 2:
        return loan.borrower;
    case 3:
        return loan.lent.toString(Qt::ISODate);
    case 4:
        return loan.due.toString(Qt::ISODate);
    // A date that is not set turns into an empty string, so a loan without a return date shows an
    // empty cell here.
    case 5:
        return loan.returned.toString(Qt::ISODate);
    // Column 6, the last of kColumns; a column added after it needs its own case above.
    default:
        return loan.note;
    }
}

QVariant LoanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_headers.value(section);
}

// The reset makes the view drop its selection and its indexes, so rows selected before the call
// are no longer selected after it. References obtained from LoanAt must not be kept across it
// either.
void LoanListModel::SetLoans(QList<Loan> loans, const QDate &today)
{
    beginResetModel();
    m_loans = std::move(loans);
    m_today = today;
    endResetModel();
}

FrmLoans::FrmLoans(FrmMain &form) : QDialog(&form), m_form(form)
{
    const AppState &state = form.State();
    const auto text = [&](const char *key, const QString &fallback) {
        return PackText(state, key, fallback);
    };
    setObjectName(QStringLiteral("FrmLoans"));
    setWindowTitle(text("FrmLoans.Caption", QStringLiteral("Выданные фильмы")));
    resize(820, 480);
    CombLoanFilter = new QComboBox(this);
    CombLoanFilter->setObjectName(QStringLiteral("CombLoanFilter"));
    // The order of these entries must match the filters array in Fill, which picks the filter by
    // position.
    CombLoanFilter->addItems({text("Loans.Out", QStringLiteral("На руках")),
                              text("Loans.OverdueFilter", QStringLiteral("Просроченные")),
                              text("Loans.Returned", QStringLiteral("Возвращённые")),
                              text("Loans.All", QStringLiteral("Все"))});
    CombLoanBorrower = new QComboBox(this);
    CombLoanBorrower->setObjectName(QStringLiteral("CombLoanBorrower"));
    m_model = new LoanListModel(this);
    // SetHeaders sends no change signal, so the headers are set before the view gets the model.
    m_model->SetHeaders({text("Loans.Key", QStringLiteral("№")),
                         text("Loans.Film", QStringLiteral("Фильм")),
                         text("Loans.Borrower", QStringLiteral("Кому")),
                         text("Loans.Lent", QStringLiteral("Выдан")),
                         text("Loans.Due", QStringLiteral("Вернуть до")),
                         text("Loans.ReturnedOn", QStringLiteral("Возвращён")),
                         text("Loans.Note", QStringLiteral("Примечание"))});
    LoanList = new QTreeView(this);
    LoanList->setObjectName(QStringLiteral("LoanList"));
    LoanList->setRootIsDecorated(false);
    LoanList->setUniformRowHeights(true);
    LoanList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LoanList->setModel(m_model);
    LoanList->header()->resizeSection(1, 260);
    ComLoanReturn = new QPushButton(text("ComLoanReturn.Caption", QStringLiteral("Вернуть")), this);
    ComLoanReturn->setObjectName(QStringLiteral("ComLoanReturn"));
    ComLoanClose = new QPushButton(text("ComLoanClose.Caption", QStringLiteral("Закрыть")), this);
    ComLoanClose->setObjectName(QStringLiteral("ComLoanClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(CombLoanFilter);
    top->addWidget(CombLoanBorrower);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ComLoanReturn);
    bottom->addWidget(ComLoanClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LoanList);
    layout->addLayout(bottom);

    FillBorrowers();
    Fill();
    // activated comes only from a choice by the user. FillBorrowers can therefore clear and refill
    // the box without starting a read of the loans at each step.
    connect(CombLoanFilter, &QComboBox::activated, this, &FrmLoans::Fill);
    connect(CombLoanBorrower, &QComboBox::activated, this, &FrmLoans::Fill);
    connect(ComLoanReturn, &QPushButton::clicked, this, &FrmLoans::ComLoanReturn_Click);
    connect(ComLoanClose, &QPushButton::clicked, this, &QDialog::close);
}

void FrmLoans::Reload()
{
    FillBorrowers();
    Fill();
}

void FrmLoans::FillBorrowers()
{
    // The borrower chosen stays chosen.
    const QString chosen =
        CombLoanBorrower->currentIndex() > 0 ? CombLoanBorrower->currentText() : QString();
    CombLoanBorrower->clear();
    CombLoanBorrower->addItem(
        PackText(m_form.State(), "Loans.AllBorrowers", QStringLiteral("(все)")));
    QList<Borrower> borrowers;
    // Without a catalogue, or when the read fails, the box keeps only its first entry, which
    // stands for all borrowers.
    if (m_form.State().m_dbCatalog && ReadBorrowers(*m_form.State().m_dbCatalog, borrowers))
        for (const Borrower &b : borrowers)
            CombLoanBorrower->addItem(b.name);
    // The name is looked up again because its position may have moved: one at 3 is found at 4 if a
    // new name now comes before it. A name no longer listed gives -1, which becomes 0, the entry
    // for all borrowers.
    CombLoanBorrower->setCurrentIndex(std::max(0, CombLoanBorrower->findText(chosen)));
}

void FrmLoans::Fill()
{
    const AppState &state = m_form.State();
    QList<Loan> loans;
    if (!state.m_dbCatalog)
        return m_model->SetLoans({}, LoanToday());
    static const LoanFilter filters[] = {LoanFilter::Out, LoanFilter::Overdue, LoanFilter::Returned,
                                         LoanFilter::All};
    // A box with nothing chosen reports -1; the clamp turns that into 0, so the array is never
    // indexed outside its four entries.
    const int chosen = std::clamp(CombLoanFilter->currentIndex(), 0, 3);
    const QString borrower =
        CombLoanBorrower->currentIndex() > 0 ? CombLoanBorrower->currentText() : QString();
    const Status status = ReadLoans(*state.m_dbCatalog, filters[chosen], loans, 0, borrower);
    // A failure is reported, yet the table is still set below, so rows read with the earlier
    // filters do not stay under the new ones.
    if (!status)
        (void)ReportFailure(state, status, Dialogs::vbCritical);
    m_model->SetLoans(std::move(loans), LoanToday());
}

// Loans are returned by film key, not by row. The keys are gathered before anything is changed,
// since Fill replaces the list the rows point into.
void FrmLoans::ComLoanReturn_Click()
{
    QList<int64_t> films;
    for (const QModelIndex &index : LoanList->selectionModel()->selectedRows())
    {
        const Loan &loan = m_model->LoanAt(index.row());
        // Loans already returned are skipped and a film is taken once: selected rows for film 12
        // open, 12 returned and 15 open give 12 and 15.
        if (loan.IsOpen() && !films.contains(loan.film))
            films << loan.film;
    }
    if (films.isEmpty())
        return;
    if (LoanActions::Return(m_form, films))
        Fill();
}
