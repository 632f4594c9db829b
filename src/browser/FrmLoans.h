#pragma once

#include "storage/Loans.h"

#include <QAbstractTableModel>
#include <QDialog>

class FrmMain;
class QComboBox;
class QPushButton;
class QTreeView;

// The loans as a table: film, title, borrower, lent, due, returned, note.
// Overdue rows are drawn in red.
class LoanListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 7;
    explicit LoanListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetHeaders(const QStringList &headers) { m_headers = headers; }
    void SetLoans(QList<Loan> loans, const QDate &today);
    const Loan &LoanAt(int row) const { return m_loans[row]; }

private:
    QList<Loan> m_loans;
    QDate m_today;
    QStringList m_headers;
};

// The Loans window: what is out now (the ones due first), what is overdue,
// what came back, or everything, for every borrower or one; the selected
// open loans are returned from here.
class FrmLoans : public QDialog
{
    Q_OBJECT

public:
    enum Filter
    {
        kOut,
        kOverdue,
        kReturned,
        kAll,
    };
    explicit FrmLoans(FrmMain &form);

    // Reads the loans anew with the filters chosen.
    void Fill();
    // The borrower list anew (a lend may have added a name), then the loans.
    void Reload();
    LoanListModel *Model() const { return m_model; }

    QComboBox *CombLoanFilter = nullptr;
    QComboBox *CombLoanBorrower = nullptr;
    QTreeView *LoanList = nullptr;
    QPushButton *ComLoanReturn = nullptr;
    QPushButton *ComLoanClose = nullptr;

    void ComLoanReturn_Click();

private:
    void FillBorrowers();

    FrmMain &m_form;
    LoanListModel *m_model = nullptr;
};
