// Saves films into a catalogue in a loop until it is killed. After each save
// returns it reports on stdout: "N <n>" for a new film, "L <n>" for an edit.
// Usage: tvk_storage_saver <catalogue> <first film number>
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QByteArray>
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    Status status = Database::OpenDatabase(QString::fromLocal8Bit(argv[1]), false, db);
    if (status)
        status = db->OpenRecordset(QStringLiteral("Storage"), rs);
    if (!status)
    {
        std::fprintf(stderr, "%s\n", qPrintable(status.error));
        return 1;
    }
    for (long n = std::atol(argv[2]);; ++n)
    {
        if (!rs->AddNew())
            return 1;
        rs->SetField(QStringLiteral("MovieName"), QStringLiteral("film %1").arg(n));
        rs->SetField(QStringLiteral("FileLen"), qlonglong(n));
        rs->SetField(QStringLiteral("SnapShot1"), QByteArray(int(3000 + n % 7 * 4000), char(n)));
        if (!rs->Update())
            return 1;
        Report("N " + QByteArray::number(qlonglong(n)));
        if (n % 3 == 0)
        {
            rs->MoveLast();
            if (!rs->Edit())
                return 1;
            rs->SetField(QStringLiteral("Label"), QStringLiteral("L %1").arg(n));
            if (!rs->Update())
                return 1;
            Report("L " + QByteArray::number(qlonglong(n)));
        }
    }
}
