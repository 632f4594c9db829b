/*
 * Asks who borrows the films or the disc and turns the answers into loan terms. The constructor
 * fills the fields with defaults, naming a known borrower brings up the contact kept for them, and
 * accepting needs a name that is not blank. Nothing is stored here: the caller reads Terms() and
 * Contact(), which take their values from the fields at the time of the call. The dialog holds its
 * own copy of the borrowers but only a reference to the state, which must outlive it.
 */
#include "app/FrmLend.h"

#include "app/AppState.h"
#include "app/LoanTexts.h"
#include "app/PackText.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmLend::FrmLend(QWidget *parent, const AppState &state, const QList<Borrower> &borrowers,
                 int films, const QString &disc)
    : QDialog(parent), m_state(state), m_borrowers(borrowers), m_sDisc(disc)
{
    setObjectName(QStringLiteral("FrmLend"));
    const auto text = [&](const char *key, const QString &fallback) {
        return PackText(state, key, fallback);
    };
    setWindowTitle(text("FrmLend.Caption", QStringLiteral("Выдать")));
    LblLendWhat = new QLabel(
        disc.isEmpty()
            ? text("Lend.Films", QStringLiteral("Фильмов: %1")).arg(films)
            : text("Lend.Disc", QStringLiteral("Весь диск %1, фильмов: %2")).arg(disc).arg(films),
        this);
    LblLendWhat->setObjectName(QStringLiteral("LblLendWhat"));
    CombBorrower = new QComboBox(this);
    CombBorrower->setObjectName(QStringLiteral("CombBorrower"));
    CombBorrower->setEditable(true);
    CombBorrower->setInsertPolicy(QComboBox::NoInsert);
    for (const Borrower &b : borrowers)
        CombBorrower->addItem(b.name);
    // Adding the first name to an empty combo box selects it. Index -1 undoes that, so the user
    // has to name a borrower instead of accepting the first in the list by accident.
    CombBorrower->setCurrentIndex(-1);
    CombBorrower->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    CombBorrower->completer()->setCompletionMode(QCompleter::InlineCompletion);
    TextContact = new QLineEdit(this);
    TextContact->setObjectName(QStringLiteral("TextContact"));
    ChLoanDue = new QCheckBox(text("ChLoanDue.Caption", QStringLiteral("Вернуть до")), this);
    ChLoanDue->setObjectName(QStringLiteral("ChLoanDue"));
    DateDue = new QDateEdit(this);
    DateDue->setObjectName(QStringLiteral("DateDue"));
    DateDue->setCalendarPopup(true);
    DateDue->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate today = LoanToday();
    DateDue->setMinimumDate(today);
    const QDate due = DefaultDueDate(today, state.g_lLoanDays);
    ChLoanDue->setChecked(due.isValid());
    // With no valid default due date the field is disabled, yet preset to two weeks from today, so
    // ticking ChLoanDue offers a usable date at once.
    DateDue->setDate(due.isValid() ? due : today.addDays(14));
    DateDue->setEnabled(due.isValid());
    TextLoanNote = new QLineEdit(this);
    TextLoanNote->setObjectName(QStringLiteral("TextLoanNote"));

    auto *form = new QFormLayout;
    form->addRow(text("Loans.Borrower", QStringLiteral("Кому")), CombBorrower);
    form->addRow(text("Loans.Contact", QStringLiteral("Контакт")), TextContact);
    form->addRow(ChLoanDue, DateDue);
    form->addRow(text("Loans.Note", QStringLiteral("Примечание")), TextLoanNote);
    // Buttons of its own: the standard ones take Qt's words again on a language change.
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(text("ComLendOk.Caption", QStringLiteral("Выдать")),
                                         QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ComLendOk"));
    ok->setDefault(true);
    buttons
        ->addButton(text("ComLendCancel.Caption", QStringLiteral("Отмена")),
                    QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ComLendCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblLendWhat);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmLend::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the fields have their first values, so filling them runs no handler; that is
    // why DateDue had its enabled state set directly above.
    connect(ChLoanDue, &QCheckBox::toggled, DateDue, &QWidget::setEnabled);
    connect(CombBorrower, &QComboBox::currentTextChanged, this, &FrmLend::CombBorrower_Change);
}

void FrmLend::CombBorrower_Change()
{
    // A known borrower shows the contact line kept for them.
    const QString name = CombBorrower->currentText();
    for (const Borrower &b : m_borrowers)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
        {
            TextContact->setText(b.contact);
            return;
        }
}

void FrmLend::Accept()
{
    // Spaces alone count as no name. Returning without accept() keeps the dialog open with what
    // was typed.
    if (CombBorrower->currentText().trimmed().isEmpty())
    {
        (void)TheDialogs().MsgBox(PackText(m_state, "Loans.NoBorrower",
                                           QStringLiteral("Укажите, кому выдан фильм (не длиннее "
                                                          "255 знаков).")),
                                  Dialogs::vbExclamation);
        CombBorrower->setFocus();
        return;
    }
    accept();
}

LoanTerms FrmLend::Terms() const
{
    LoanTerms terms;
    terms.borrower = CombBorrower->currentText().trimmed();
    terms.lent = LoanToday();
    // Left unticked, the due date stays as LoanTerms creates it, whatever date the disabled field
    // shows.
    if (ChLoanDue->isChecked())
        terms.due = DateDue->date();
    terms.note = TextLoanNote->text();
    terms.disc = m_sDisc;
    return terms;
}

// An empty result means there is no contact to write. With "555" kept for Ann, the name "ann" and
// an untouched "555" give an empty string, while "556" gives "556". For a name not in the list,
// the typed text is returned as it is.
QString FrmLend::Contact() const
{
    // Only a changed line is written, so lending never clears a kept one.
    const QString name = CombBorrower->currentText().trimmed();
    for (const Borrower &b : m_borrowers)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0 && b.contact == TextContact->text())
            return QString();
    return TextContact->text();
}
