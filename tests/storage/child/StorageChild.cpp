// The second process of the storage tests.
//   tvk_storage_child hold <database>     opens it for writing, reports "held", waits
//   tvk_storage_child compact <catalogue> compacts it in a loop, "C <n>" after each
// Both run until killed.
#include "storage/CompactFile.h"
#include "storage/Database.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <unistd.h>

namespace
{

void Report(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        std::_Exit(3);
}

int Hold(const QString &path)
{
    std::unique_ptr<Database> db;
    const Status opened = Database::OpenDatabase(path, false, db);
    if (!opened)
    {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return 1;
    }
    Report("held");
    for (;;)
        ::pause();
}

int Compact(const QString &path)
{
    for (long n = 0;; ++n)
    {
        const Status status = CompactDatabaseFile(path, QStringLiteral("tvkmdb.tmp"));
        if (!status)
        {
            std::fprintf(stderr, "%s\n", qPrintable(status.error));
            return 1;
        }
        Report("C " + QByteArray::number(qlonglong(n)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray verb = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (verb == "hold")
        return Hold(path);
    if (verb == "compact")
        return Compact(path);
    return 2;
}
