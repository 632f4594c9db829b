#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Films from a spreadsheet: a CSV file with a header row becomes new records
// of Storage in one transaction.
namespace CsvImport
{

// One record of the file and the line it starts on (1-based).
struct CsvRecord
{
    int line = 0;
    QStringList values;
};

struct CsvTable
{
    QChar separator;
    QString encoding; // "UTF-8" or "windows-1251"
    QStringList header;
    QList<CsvRecord> rows;
};

// UTF-8 with or without a byte-order mark, or windows-1251 when the bytes are
// not UTF-8; `encoding` gets which.
QString DecodeCsv(const QByteArray &bytes, QString *encoding = nullptr);
// Comma, semicolon or tab: the one the header line (outside quotes) holds most.
QChar DetectSeparator(const QString &text);
// RFC 4180: quoted fields may hold separators, doubled quotes and line breaks;
// CR LF or LF ends a record; empty lines are skipped. False with the line of
// the fault for an unclosed quote.
Status ParseCsv(const QString &text, QChar separator, QList<CsvRecord> &records);
// Reads, decodes and parses a file: the first record is the header.
Status ReadCsvFile(const QString &path, CsvTable &table);

// One thing the import had to change or leave out.
struct Note
{
    enum Kind
    {
        Cut,       // the value was cut to `width` characters
        NotNumber, // `value` is no number for a number column; left empty
        NotStored, // the row was not stored; `value` is the engine's text
    };
    Kind kind;
    int line;
    QString column; // the header name
    int width = 0;
    QString value;
};

struct Summary
{
    int added = 0;
    int skipped = 0;             // rows that could not be stored
    int cut = 0;                 // values cut to their column's width
    QList<Note> items;           // what was cut, emptied or not stored, in file order
    QStringList notes;           // the same as English lines
    QStringList unknownColumns;  // header names matched to no field
    bool cancelled = false;
};

// Stores every row of `table` as a new film. `fields` maps a header name
// (lower case, trimmed) to a column of Storage; every value is cut to its
// column's width. `progress(done, total)` returning false cancels. One
// transaction: cancelled or failed, the catalogue is as before.
Status Import(Database &database, const CsvTable &table, const QHash<QString, QString> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress = {});

} // namespace CsvImport
