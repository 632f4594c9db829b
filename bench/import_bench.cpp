// Import of a 30,000-row CSV file (CsvImport: read, decode, parse, map, cut,
// one transaction) against a bare prepared INSERT of the same rows in one
// transaction, alternately in one run; medians.
//   import_bench [ROWS] [RUNS]
#include "BenchStatus.h"
#include "ColdCache.h"
#include "exportcore/CsvHeaders.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace
{

// Seventeen columns, in the same order as the fields of Row and the column list of the INSERT in
// BareInsert.
const char *const kHeader = "Название;Метка;Жанр;Год;Страна;Режиссер;В ролях;Время;Формат;Звук;"
                            "FPS;Размер;№№ CD;Видео;Имя файла (первого);У кого находится;Описание";

// The row depends on n alone, so every run imports the same data. Row 1234 gets label 34, year
// 1994 and director 334. The last field contains a semicolon and quotes, so each CSV line
// exercises quoting.
QStringList Row(int n)
{
    return {QStringLiteral("Фильм номер %1").arg(n), QStringLiteral("Диск %1").arg(n % 300),
            QStringLiteral("Драма, Комедия"), QString::number(1950 + n % 70),
            QStringLiteral("СССР, США"), QStringLiteral("Режиссер %1").arg(n % 900),
            QStringLiteral("Актер А, Актер Б, Актер В, Актриса Г, Актриса Д"),
            QStringLiteral("01:32:05"), QStringLiteral("640 x 480"),
            QStringLiteral("48000 Hz, Stereo, MPEG Layer-3 (~128 kbps)"), QStringLiteral("25"),
            QString::number(700000000 + n), QStringLiteral("1"), QStringLiteral("XVID, MPEG-4"),
            QStringLiteral("/media/cdrom/film%1.avi").arg(n), QString(),
            QStringLiteral("Аннотация фильма %1: человек, время и место; \"цитата\".").arg(n)};
}

// Takes the rows ready made, so no CSV work is measured; opening and closing the database also
// stay outside the timer.
double BareInsert(const QString &path, const std::vector<QStringList> &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A rollback journal with full synchronisation makes the commit wait for the disk, which
    // belongs to the cost being measured.
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr,
                 nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Storage (MovieName, Label, Janr, Year, Country, Regisser, "
                       "Role, Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, "
                       "User, Annotation) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                       "?12, ?13, ?14, ?15, ?16, ?17)",
                       -1, &insert, nullptr);
    for (const QStringList &row : rows)
    {
        // A statement that has been stepped must be reset before new values can be bound. Old
        // bindings survive the reset, but all seventeen are replaced for each row.
        sqlite3_reset(insert);
        for (int i = 0; i < row.size(); ++i)
        {
            // This buffer dies at the end of the pass, before the statement is stepped, hence
            // SQLITE_TRANSIENT, which makes SQLite take its own copy.
            const QByteArray text = row[i].toUtf8();
            // Fields count from 0 and parameters from 1: field 11 is ?12, FileLen, the one column
            // bound as an integer.
            if (i == 11)
                sqlite3_bind_int64(insert, i + 1, text.toLongLong());
            else
                sqlite3_bind_text(insert, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Read after the COMMIT, so that the writes to disk are included.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    std::vector<QStringList> rows;
    // The same rows are kept in two forms: as text for the import and as lists for BareInsert.
    QByteArray csv = QByteArray(kHeader) + "\r\n";
    for (int n = 0; n < count; ++n)
    {
        rows.push_back(Row(n));
        // A field with a semicolon or a quote is wrapped in quotes and its inner quotes are
        // doubled: a; "b" becomes "a; ""b""".
        QStringList fields;
        for (const QString &field : rows.back())
            fields << (field.contains(u';') || field.contains(u'"')
                           ? QLatin1Char('"') + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"')
                           : field);
        csv += fields.join(u';').toUtf8() + "\r\n";
    }
    const QString csvPath = dir.filePath(QStringLiteral("films.csv"));
    QFile out(csvPath);
    out.open(QIODevice::WriteOnly);
    out.write(csv);
    // Closing flushes the buffered data, so the import reads the whole file.
    out.close();
    const auto fields = CsvHeaderFields(CsvHeaderPacks());
    std::vector<double> ours, bare;
    for (int i = 0; i < runs; ++i)
    {
        // Each run gets two new catalogues from the same template, so neither side inserts into a
        // table that earlier runs have filled.
        const QString a = dir.filePath(QStringLiteral("a%1.mdb").arg(i));
        const QString b = dir.filePath(QStringLiteral("b%1.mdb").arg(i));
        MustSucceed(WriteTemplate(kCatalogTemplate, a), "template");
        MustSucceed(WriteTemplate(kCatalogTemplate, b), "template");
        QElapsedTimer timer;
        // Started before the catalogue is opened and read after it is released, so both are part
        // of the import's time, unlike in BareInsert.
        timer.start();
        CsvImport::CsvTable table;
        CsvImport::Summary summary;
        std::unique_ptr<Database> db;
        MustSucceed(Database::OpenDatabase(a, false, db), "catalogue");
        // The count of added rows is checked as well, so an import that dropped some rows cannot
        // pass as a fast one.
        if (!CsvImport::ReadCsvFile(csvPath, table) ||
            !CsvImport::Import(*db, table, fields, summary) || summary.added != count)
            qFatal("import failed");
        db.reset();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Running both sides in turn spreads changes in the machine's load over both.
        bare.push_back(BareInsert(b, rows));
    }
    std::printf("%d rows, %d runs, medians:\n", count, runs);
    std::printf("  CSV import (read, parse, map, insert)  %8.1f ms\n", Median(ours));
    std::printf("  bare prepared INSERT, one transaction  %8.1f ms\n", Median(bare));
    // Above 1 the import is slower: 300 ms against 200 ms prints 1.50.
    std::printf("  ours / bare                            %8.2f\n", Median(ours) / Median(bare));
    return 0;
}
