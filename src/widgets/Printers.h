#pragma once

#include <QString>
#include <QStringList>

// The installed printers' device names, in the system's order.
QStringList InstalledPrinters();
// Replaces the system's list (tests); nullptr restores it. Not owned.
void InstallPrinterList(const QStringList *names);
// True when no installed printer has `deviceName` (nothing changes then).
bool SelectPrinter(const QString &deviceName);
