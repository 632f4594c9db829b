#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

// Past these a file is refused rather than held in memory: a field may be a
// long annotation, but no picture is ever written into a CSV file.
constexpr qsizetype kFieldLimit = qsizetype(1) << 20; // characters of one field
constexpr qsizetype kLineLimit = qsizetype(8) << 20;  // characters of one record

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
// CR LF or LF ends a record; empty lines are skipped; blanks are part of a
// field, quoted or not. False with the line of the fault for an unclosed quote
// or a field or record past its limit.
Status ParseCsv(const QString &text, QChar separator, QList<CsvRecord> &records);

class Parser;

// A CSV file read as a stream, a piece at a time. Open reads it through once to
// learn its encoding, separator, header and number of rows, and refuses it
// before anything is stored; Next then gives the rows one by one.
class CsvReader
{
public:
    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader &) = delete;
    CsvReader &operator=(const CsvReader &) = delete;

    // Only a regular file is read: a pipe or a device could block or never end.
    Status Open(const QString &path);
    // The next row after the header; `end` at the end of the file.
    Status Next(CsvRecord &row, bool &end);

    QChar Separator() const { return m_separator; }
    QString Encoding() const
    {
        return m_utf8 ? QStringLiteral("UTF-8") : QStringLiteral("windows-1251");
    }
    const QStringList &Header() const { return m_header; }
    int Rows() const { return m_rows; }

private:
    Status Rewind(bool utf8);
    Status ReadText(QString &text, bool &end, bool &badUtf8);
    Status Scan(bool &badUtf8);

    QFile m_file;
    bool m_utf8 = true;
    bool m_bom = false;
    bool m_started = false;
    bool m_ended = false;
    QByteArray m_carry; // the start of a UTF-8 sequence the last piece cut
    QChar m_separator = u',';
    QStringList m_header;
    int m_rows = 0;
    std::unique_ptr<Parser> m_parser;
    QList<CsvRecord> m_pending;
    qsizetype m_next = 0;
    bool m_headerSkipped = false;
};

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
    int skipped = 0;            // rows that could not be stored
    int cut = 0;                // values cut to their column's width
    QList<Note> items;          // what was cut, emptied or not stored, in file order
    QStringList notes;          // the same as English lines
    QStringList unknownColumns; // header names matched to no field
    bool cancelled = false;
};

// Stores every row of `table` as a new film. `fields` maps a header name
// (lower case, trimmed) to a column of Storage (its FilmColumn number); every value is cut to its
// column's width. `progress(done, total)` returning false cancels. One
// transaction: cancelled or failed, the catalogue is as before.
Status Import(Database &database, const CsvTable &table, const QHash<QString, int> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress = {});
// The same, the rows read from `reader` as they are stored.
Status Import(Database &database, CsvReader &reader, const QHash<QString, int> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress = {});

} // namespace CsvImport
