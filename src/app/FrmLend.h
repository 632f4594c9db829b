#pragma once

#include "storage/Loans.h"

#include <QDialog>

struct AppState;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The lend dialog: whom to (the names lent to before are offered, with
// completion), an optional due date (the default period of the settings),
// a note and the borrower's contact line.
class FrmLend : public QDialog
{
    Q_OBJECT

public:
    // `films` films are lent, or the whole disc `disc` when it is not empty.
    FrmLend(QWidget *parent, const AppState &state, const QList<Borrower> &borrowers, int films,
            const QString &disc);

    LoanTerms Terms() const;
    QString Contact() const;

    QLabel *LblLendWhat = nullptr;
    QComboBox *CombBorrower = nullptr;
    QLineEdit *TextContact = nullptr;
    QCheckBox *ChLoanDue = nullptr;
    QDateEdit *DateDue = nullptr;
    QLineEdit *TextLoanNote = nullptr;

private:
    void CombBorrower_Change();
    void Accept();

    const AppState &m_state;
    QList<Borrower> m_borrowers;
    QString m_sDisc;
};
