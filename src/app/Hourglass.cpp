#include "app/Hourglass.h"

#include "storage/Database.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

Hourglass::Hourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass()
{
    QApplication::restoreOverrideCursor();
}

namespace
{

void BusyWhileLocked()
{
    // Another thread (the daily copy) waits without a pointer of its own.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait blocks the event loop, so this runs once it is over.
    QTimer::singleShot(0, qApp, [] { QApplication::restoreOverrideCursor(); });
}

} // namespace

void ShowBusyPointerWhileDatabaseWaits()
{
    Database::SetBusyHook(&BusyWhileLocked);
}
