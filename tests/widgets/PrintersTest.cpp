/*
 * Checks that SelectPrinter returns true for a name that is not installed, with case counting:
 * "Lab" is found, "lab" is not.
 */
#include "widgets/Printers.h"

#include <gtest/gtest.h>

TEST(Printers, SelectingAnUninstalledNameReportsIt)
{
    const QStringList installed = {QStringLiteral("Office"), QStringLiteral("Lab")};
    InstallPrinterList(&installed);
    EXPECT_FALSE(SelectPrinter(QStringLiteral("Lab")));
    EXPECT_TRUE(SelectPrinter(QStringLiteral("lab")));
    EXPECT_TRUE(SelectPrinter(QStringLiteral("Null")));
    EXPECT_EQ(InstalledPrinters(), installed);
    InstallPrinterList(nullptr);
}
