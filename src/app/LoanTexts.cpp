/*
 * Puts loans into words for the window: the history of one film, the count of overdue films and
 * the reason for a refusal. Words come from the caller's text function with a Russian fallback,
 * while dates, names and notes are added here. An empty result tells the caller that there is
 * nothing to show.
 */
#include "app/LoanTexts.h"

namespace
{

QString Day(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// An overdue loan of 2024-03-01 due on 2024-03-15 reads "Anna, 2024-03-01 - вернуть до 2024-03-15
// (просрочен)", followed by "; " and the note if there is one.
QString LoanLine(const Loan &loan, const QDate &today, const LoanPackText &text)
{
    QString line = loan.borrower + QStringLiteral(", ") + Day(loan.lent);
    if (loan.returned.isValid())
        line += QStringLiteral(" - ") + Day(loan.returned);
    else
    {
        line += QStringLiteral(" - ");
        // Without a due day the line stops after the dash, which marks the loan as still open.
        if (loan.due.isValid())
            line += text("Loans.DueOn", QStringLiteral("вернуть до %1")).arg(Day(loan.due));
        if (loan.IsOverdue(today))
            line += QStringLiteral(" (") + text("Loans.Overdue", QStringLiteral("просрочен")) +
                    QStringLiteral(")");
    }
    if (!loan.note.isEmpty())
        line += QStringLiteral("; ") + loan.note;
    return line;
}

} // namespace

QString LoanHistoryText(const QList<Loan> &loans, const QDate &today, const LoanPackText &text)
{
    if (loans.isEmpty())
        return QString();
    QStringList lines{text("Loans.History", QStringLiteral("Выдачи:"))};
    // The loans keep the order in which the caller passes them.
    for (const Loan &loan : loans)
        lines << QStringLiteral("  ") + LoanLine(loan, today, text);
    return lines.join(u'\n');
}

QString OverdueLineText(int overdue, const LoanPackText &text)
{
    if (overdue <= 0)
        return QString();
    return text("Loans.OverdueLine", QStringLiteral("Просрочено фильмов: %1")).arg(overdue);
}

QString LoanRefusalText(const Status &status, const LoanPackText &text, const QString &films)
{
    // The films named without words of a language; the engine's English when none are.
    const QString detail = films.isEmpty() ? status.error : films;
    // Codes have a meaning only together with their source, so a foreign status is turned away
    // before the switch.
    if (status.source != QLatin1String(kLoanSource))
        return QString();
    switch (status.code)
    {
    case kLoanAlreadyOut:
        return text("Loans.AlreadyOut", QStringLiteral("Фильм уже выдан:")) + u'\n' + detail;
    case kLoanNotOut:
        return text("Loans.NotOut", QStringLiteral("Фильм не выдан:")) + u'\n' + detail;
    case kLoanDueBeforeLent:
        return text("Loans.DueBeforeLent", QStringLiteral("Срок возврата раньше дня выдачи."));
    case kLoanNoBorrower:
    case kLoanBorrowerTooLong:
        return text("Loans.NoBorrower", QStringLiteral("Укажите, кому выдан фильм (не длиннее "
                                                       "255 знаков)."));
    case kLoanNoFilm:
        return text("Loans.NoFilm", QStringLiteral("Нет фильмов для выдачи."));
    default:
        return status.error;
    }
}

// With 14 days, 2024-03-01 gives 2024-03-15. No due day is an invalid QDate, which LoanLine tests
// with isValid.
QDate DefaultDueDate(const QDate &lent, int days)
{
    return days > 0 ? lent.addDays(days) : QDate();
}
