// Lends and returns the films of a catalogue in rounds, the ways the program
// does: a lend and a return of the loans, and the borrower field typed and
// cleared through the cursor. Prints "R <n>" after each round.
// Usage: tvk_storage_lender <catalogue> <rounds>
#include "storage/Database.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

void Report(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        std::_Exit(3);
}

bool Type(RecordCursor &rs, int64_t film, const QVariant &user)
{
    rs.MoveFirst();
    rs.Move(rs.IndexOfKey(film));
    if (!rs.Edit())
        return false;
    rs.SetField(QStringLiteral("User"), user);
    return rs.Update().IsOk();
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
    const long rounds = std::atol(argv[2]);
    const QList<int64_t> films = {rs->KeyAt(1), rs->KeyAt(2), rs->KeyAt(3), rs->KeyAt(4)};
    for (long n = 0; n < rounds; ++n)
    {
        const QString who = QStringLiteral("borrower %1").arg(n);
        // Whatever a kill left out is returned first, so every lend can go through.
        for (int64_t film : films)
        {
            std::optional<Loan> open;
            if (!ReadOpenLoan(*db, film, open))
                return 1;
            if (open && !ReturnFilms(*db, {film}))
                return 1;
        }
        LoanTerms terms;
        terms.borrower = who;
        if (!LendFilms(*db, {films[0], films[1]}, terms))
            return 1;
        if (!Type(*rs, films[2], who) || !Type(*rs, films[3], who))
            return 1;
        if (!ReturnFilms(*db, {films[0], films[1]}))
            return 1;
        if (!Type(*rs, films[2], QStringLiteral("other %1").arg(n)) ||
            !Type(*rs, films[3], QVariant()))
            return 1;
        Report("R " + QByteArray::number(qlonglong(n)));
    }
    return 0;
}
