#pragma once

#include "storage/Loans.h"

#include <QString>
#include <functional>

// The texts the window writes about loans, in the words of the language pack
// in use: `text(key, fallback)` gives a pack text.
using LoanPackText = std::function<QString(const char *key, const QString &fallback)>;

// The loans of one film for its detail pane: a heading and a line per loan,
// the open one first; "" when the film was never lent.
QString LoanHistoryText(const QList<Loan> &loans, const QDate &today, const LoanPackText &text);
// The start line: how many films are overdue; "" when none is.
QString OverdueLineText(int overdue, const LoanPackText &text);
// The message of a lend or return the catalogue refused (a Loans code), or ""
// for a failure of another kind.
QString LoanRefusalText(const Status &status, const LoanPackText &text,
                        const QString &films = QString());
// The due day a lend on `lent` gets by default: `days` later, none for 0 or less.
QDate DefaultDueDate(const QDate &lent, int days);
