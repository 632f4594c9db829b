// Saves the settings in a loop, alternating between two sets of values, until
// it is killed. Reports "S <n>" on stdout after each save returns.
// Usage: tvk_settings_saver (the program folder comes from TVK_HOME)
#include "SaverStates.h"

#include <QByteArray>
#include <QCoreApplication>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (long n = 0;; ++n)
    {
        if (!SaveSettings(SaverState(n % 2 == 0)))
            return 1;
        const QByteArray line = "S " + QByteArray::number(qlonglong(n)) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 3;
    }
}
