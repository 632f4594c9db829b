#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class FrmMain;
class QWidget;

// Lending and returning from the window: the lend dialog, the question about
// a disc lent as a whole, the messages, and the notices that bring the film
// list (its row colours) up to date.
namespace LoanActions
{
// Asks whom to lend `films` to (the whole disc `disc` when not empty) and
// lends them. True when they were lent.
bool Lend(FrmMain &form, QWidget *parent, const QList<int64_t> &films,
          const QString &disc = QString());
// Returns `films`. One lent with its whole disc whose other films are still
// out asks whether the whole disc came back; Yes returns those too. True when
// something was returned.
bool Return(FrmMain &form, const QList<int64_t> &films);
// The films on the disc of the film `key` (its number and, when known, its
// volume); empty when it has no disc number.
QList<int64_t> DiscOf(FrmMain &form, int64_t key, QString &disc);
} // namespace LoanActions
