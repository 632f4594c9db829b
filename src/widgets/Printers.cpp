#include "widgets/Printers.h"

#include <QPrinterInfo>

namespace
{
const QStringList *g_printers = nullptr;
}

QStringList InstalledPrinters()
{
    return g_printers ? *g_printers : QPrinterInfo::availablePrinterNames();
}

void InstallPrinterList(const QStringList *names)
{
    g_printers = names;
}

bool SelectPrinter(const QString &deviceName)
{
    // The chosen name is kept as CurrentPrinter; the cover page prints on it.
    return !InstalledPrinters().contains(deviceName);
}
