/*
 * Reads a CSV table and stores its rows as films. CsvReader::Open scans the whole file piece by
 * piece to settle encoding, separator, header and row count, then rewinds it, and Next hands out
 * the rows one by one. Both passes turn bytes into text in ReadText and text into records in
 * Parser, which keeps its state between pieces. ImportRows maps header names to film fields,
 * converts the rows and writes them in a single transaction: a cancelled or broken read leaves the
 * catalogue as it was, while a row that cannot be stored is merely noted in the Summary.
 */
#include "storage/CsvImport.h"

#include "platform/Sqlite.h"
#include "platform/WindowsText.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace CsvImport
{

// Tells the encoding by trial: a byte order mark settles UTF-8 whatever follows it, otherwise the
// bytes must decode as UTF-8 without an error, and failing that they are read as windows-1251.
// Plain ASCII therefore reports UTF-8. `encoding` may be null.
QString DecodeCsv(const QByteArray &bytes, QString *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
    {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(bytes.mid(3));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
    {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("windows-1251");
    return DecodeWindowsText(bytes);
}

// Counts the candidates outside quotes in the first line, so "a,b";c;d has two semicolons and no
// comma. A tab must outnumber the commas and at least equal the semicolons; a semicolon must
// outnumber the commas. Where neither holds the answer is a comma, also for a line with no
// separator at all.
QChar DetectSeparator(const QString &text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text)
    {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++comma;
        else if (!quoted && c == u';')
            ++semicolon;
        else if (!quoted && c == u'\t')
            ++tab;
    }
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

// Records from text given a piece at a time; a piece may end anywhere, even
// between the two characters of CR LF or of a doubled quote.
class Parser
{
public:
    explicit Parser(QChar separator) : m_separator(separator) {}

    // From now on records are only counted (Counted), their texts not kept:
    // the first pass over a file needs no more, and no string per field.
    void CountOnly() { m_bCountOnly = true; }
    int Counted() const { return m_counted; }

    // Complete records are appended, and an unfinished one stays in the parser for the next call.
    // FeedQuoted and FeedPlain leave `i` on the last character they used, and the loop steps past
    // it.
    Status Feed(QStringView text, QList<CsvRecord> &records)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
        {
            bool taken = false;
            if (m_quoted)
            {
                if (Status fed = FeedQuoted(text, i, taken); !fed)
                    return fed;
                if (taken)
                    continue;
            }
            if (Status fed = FeedPlain(text, i, records); !fed)
                return fed;
        }
        return Status::Ok();
    }

    // Ends the last record, which needs no line end behind it; after a final line end nothing is
    // left and no record is added. A quote still pending in m_closing closed its field at the very
    // end of the text, so it is no error.
    Status Finish(QList<CsvRecord> &records)
    {
        if (m_quoted && !m_closing)
            return Status::Error(QStringLiteral("line %1: a quote is not closed").arg(m_quoteLine));
        m_quoted = m_closing = false;
        EndRecord(records);
        return Status::Ok();
    }

private:
    // Ordinary characters go in by runs: a file is mostly those. The end of
    // the run that starts at `i`.
    qsizetype RunEnd(QStringView text, qsizetype i, bool quoted) const
    {
        // Starts past `i`, so a run holds at least one character even when that one would end a
        // run, such as a stray quote in a plain field.
        for (++i; i < text.size(); ++i)
        {
            const QChar c = text[i];
            if (c == u'"' || c == u'\n' || (!quoted && (c == m_separator || c == u'\r')))
                break;
        }
        return i;
    }

    // Character `i` inside quotes; `taken` stays false when the quote before
    // it closed the field and it is read as outside quotes.
    Status FeedQuoted(QStringView text, qsizetype &i, bool &taken)
    {
        const QChar c = text[i];
        taken = true;
        if (m_closing)
        {
            // The character before was a quote inside quotes, and this one decides its meaning: in
            // "a""b" a second quote follows and one of the pair is kept as text, while in "a",b
            // the comma shows that the field was closed. The flag is a member because the two
            // characters may come in different pieces.
            m_closing = false;
            if (c == u'"')
                return Add(text.sliced(i, 1));
            m_quoted = false; // the quote closed the field
            taken = false;
            return Status::Ok();
        }
        if (c == u'"')
        {
            m_closing = true;
            return Status::Ok();
        }
        // A line feed goes in alone so that the line is counted. A CR inside quotes is ordinary
        // text, so CR LF counts as one line here too.
        const qsizetype end = c == u'\n' ? i + 1 : RunEnd(text, i, true);
        if (c == u'\n')
            ++m_line;
        const Status added = Add(text.sliced(i, end - i));
        i = end - 1;
        return added;
    }

    // Character `i` outside quotes.
    Status FeedPlain(QStringView text, qsizetype &i, QList<CsvRecord> &records)
    {
        const QChar c = text[i];
        // The CR of a CR LF pair has already ended the record and counted the line; counting the
        // LF as well would put later line numbers off.
        if (m_afterCr)
        {
            m_afterCr = false;
            if (c == u'\n')
                return Status::Ok();
        }
        // A quote opens a quoted field only at the field's very start. After text, or after a
        // quoted part that was closed, it is an ordinary character: 5"x stays 5"x.
        if (c == u'"' && m_fieldSize == 0 && !m_wasQuoted)
        {
            m_quoted = m_wasQuoted = m_any = true;
            m_quoteLine = m_line;
        }
        else if (c == m_separator)
        {
            m_any = true;
            // Separators count toward the line's length, so a line of nothing but separators meets
            // the limit too.
            if (Status counted = Count(); !counted)
                return counted;
            EndField();
        }
        else if (c == u'\r' || c == u'\n')
        {
            // The line goes up first because EndRecord takes m_line as the starting line of the
            // next record.
            ++m_line;
            EndRecord(records);
            m_afterCr = c == u'\r';
        }
        else
        {
            m_any = true;
            const qsizetype end = RunEnd(text, i, false);
            const Status added = Add(text.sliced(i, end - i));
            i = end - 1;
            return added;
        }
        return Status::Ok();
    }

    Status Count()
    {
        if (++m_recordSize > kLineLimit)
            return Status::Error(QStringLiteral("line %1 is longer than %2 characters")
                                     .arg(m_record.line)
                                     .arg(kLineLimit));
        return Status::Ok();
    }

    // The field error comes first where both limits break at one character.
    Status Add(QStringView run)
    {
        // Both limits are checked before the run is copied. With 10 characters left in the field
        // and 4 in the line, a run of 12 gives the line error, since the line would break first.
        const qsizetype fits = kFieldLimit - m_fieldSize;
        const qsizetype room = kLineLimit - m_recordSize;
        if (run.size() > fits && fits <= room)
            return Status::Error(QStringLiteral("line %1: a field is longer than %2 characters")
                                     .arg(m_line)
                                     .arg(kFieldLimit));
        if (run.size() > room)
            return Status::Error(QStringLiteral("line %1 is longer than %2 characters")
                                     .arg(m_record.line)
                                     .arg(kLineLimit));
        m_recordSize += run.size();
        m_fieldSize += run.size();
        if (!m_bCountOnly)
            m_field += run;
        return Status::Ok();
    }

    void EndField()
    {
        if (!m_bCountOnly)
            m_record.values.append(m_field);
        m_field.clear();
        m_fieldSize = 0;
        m_wasQuoted = false;
    }

    void EndRecord(QList<CsvRecord> &records)
    {
        EndField();
        // An empty line is no record.
        if (m_any && m_bCountOnly)
            ++m_counted;
        else if (m_any)
            records.append(std::move(m_record));
        m_record = CsvRecord{m_line, {}};
        m_any = false;
        m_recordSize = 0;
    }

    QChar m_separator;
    int m_line = 1;
    CsvRecord m_record{1, {}};
    QString m_field;
    qsizetype m_fieldSize = 0; // m_field's size, also when it is not kept
    qsizetype m_recordSize = 0;
    bool m_bCountOnly = false;
    int m_counted = 0;
    // m_any tells a record from an empty line: an opening quote, a separator or text sets it, so a
    // line holding just "" is a record. m_wasQuoted lasts until the field ends.
    bool m_quoted = false, m_closing = false, m_wasQuoted = false, m_any = false, m_afterCr = false;
    int m_quoteLine = 0;
};

namespace
{

constexpr qint64 kPiece = 64 * 1024;
const QByteArray kBom("\xEF\xBB\xBF");

// Reads on through `text` from `from`, with `quoted` carried between calls;
// true when it meets the end of the header line (outside quotes).
bool HeaderEnds(const QString &text, qsizetype &from, bool &quoted)
{
    for (; from < text.size(); ++from)
    {
        if (text[from] == u'"')
            quoted = !quoted;
        else if (!quoted && (text[from] == u'\n' || text[from] == u'\r'))
            return true;
    }
    return false;
}

// The length of `bytes` without a UTF-8 sequence cut at its end.
qsizetype WholeUtf8(const QByteArray &bytes)
{
    // Looks back for the lead byte and compares the length it announces with what is there. In a
    // piece ending in E2 82 the lead stands at `back` 2 and announces 3, so both bytes are held
    // over. Three continuation bytes need no cut: they end a four-byte sequence or are an error
    // for the decoder to find.
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back)
    {
        const uchar c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

Status ParseCsv(const QString &text, QChar separator, QList<CsvRecord> &records)
{
    records.clear();
    Parser parser(separator);
    if (Status fed = parser.Feed(text, records); !fed)
        return fed;
    return parser.Finish(records);
}

CsvReader::CsvReader() = default;
CsvReader::~CsvReader() = default;

// The scan goes through the whole file, so an unclosed quote or an overlong line near its end
// fails here, before a row is handed out. m_file owns the descriptor once its open succeeds; until
// then the failing paths close it themselves.
Status CsvReader::Open(const QString &path)
{
    m_file.close();
    const QByteArray name = QFile::encodeName(path);
    // Opened without blocking, so that a pipe with no writer cannot hang the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Status::Error(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return Status::Error(QStringLiteral("not a regular file"));
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        return Status::Error(m_file.errorString());
    }
    // UTF-8 unless some byte of the file says otherwise, then windows-1251.
    bool badUtf8 = false;
    // badUtf8 goes in as the choice of encoding and comes back as the finding. The first scan
    // tries UTF-8; a bad sequence makes the second one run with windows-1251, which does not
    // report any.
    Status scanned = Scan(badUtf8);
    if (scanned && badUtf8)
        scanned = Scan(badUtf8);
    if (!scanned)
        return scanned;
    // The scan has used up the file. This starts it over with a parser for the separator that was
    // found; the header and the row count are kept.
    return Rewind(m_utf8);
}

Status CsvReader::Rewind(bool utf8)
{
    if (!m_file.seek(0))
        return Status::Error(m_file.errorString());
    m_utf8 = utf8;
    m_bom = m_started = m_ended = m_headerSkipped = false;
    m_carry.clear();
    m_pending.clear();
    m_next = 0;
    m_parser = std::make_unique<Parser>(m_separator);
    return Status::Ok();
}

// Reads and decodes one piece. The call that sets `end` may still bring text, so the caller must
// feed it before stopping. badUtf8 is set here but not cleared.
Status CsvReader::ReadText(QString &text, bool &end, bool &badUtf8)
{
    text.clear();
    end = false;
    if (m_ended)
    {
        end = true;
        return Status::Ok();
    }
    QByteArray bytes = m_file.read(kPiece);
    if (m_file.error() != QFileDevice::NoError)
        return Status::Error(m_file.errorString());
    // A text file holds no NUL: anything else is not a table.
    if (bytes.contains('\0'))
        return Status::Error(QStringLiteral("not a text file"));
    if (!m_started)
    {
        // The mark is looked for at the start of the file alone. It overrides the encoding asked
        // for, and bad bytes after it become replacement characters instead of causing a switch to
        // windows-1251.
        m_started = true;
        if (bytes.startsWith(kBom))
        {
            m_bom = true;
            m_utf8 = true;
            bytes.remove(0, kBom.size());
        }
    }
    if (bytes.isEmpty())
    {
        m_ended = end = true;
        // A sequence the file cuts short is not UTF-8.
        if (!m_carry.isEmpty() && !m_bom)
            badUtf8 = true;
        else if (!m_carry.isEmpty())
            text = QString::fromUtf8(m_carry);
        m_carry.clear();
        return Status::Ok();
    }
    // windows-1251 has one byte to a character, so a piece can end anywhere and nothing is
    // carried.
    if (!m_utf8)
    {
        QStringDecoder decoder("windows-1251", QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        return Status::Ok();
    }
    // A letter split between two pieces waits in m_carry and is decoded with its other half.
    // Without this the split would look like bad UTF-8 and turn a good file into windows-1251.
    bytes.prepend(m_carry);
    const qsizetype whole = WholeUtf8(bytes);
    m_carry = bytes.mid(whole);
    bytes.truncate(whole);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError() && !m_bom)
        badUtf8 = true;
    return Status::Ok();
}

Status CsvReader::Scan(bool &badUtf8)
{
    Status status = Rewind(!badUtf8);
    if (!status)
        return status;
    badUtf8 = false;
    m_header.clear();
    m_rows = 0;
    // The separator is the one the header line holds most, so that line is read first.
    QString head;
    bool end = false, quoted = false;
    qsizetype scanned = 0;
    // `scanned` and `quoted` carry over, so text already looked through is not read again. A
    // header without an end stops the loop past kLineLimit, and the parser then applies its limits
    // to it.
    while (!end && !HeaderEnds(head, scanned, quoted) && head.size() <= kLineLimit)
    {
        QString text;
        if (!(status = ReadText(text, end, badUtf8)))
            return status;
        // No error yet: Open scans again with the other encoding, which sets the header and the
        // row count anew.
        if (badUtf8)
            return Status::Ok();
        head += text;
    }
    m_separator = DetectSeparator(head);
    Parser parser(m_separator);
    QList<CsvRecord> records;
    QString text = head;
    // The first record becomes the header. Rows that came in the same piece are counted here,
    // later ones in the parser: 10 of the one and 90 of the other make m_rows 100 at the end.
    const auto take = [&] {
        for (CsvRecord &record : records)
        {
            if (m_header.isEmpty())
                m_header = record.values;
            else
                ++m_rows;
        }
        records.clear();
        // Past the header the rows are only counted.
        if (!m_header.isEmpty())
            parser.CountOnly();
    };
    for (;;)
    {
        if (!(status = parser.Feed(text, records)))
            return status;
        take();
        if (end)
            break;
        if (!(status = ReadText(text, end, badUtf8)))
            return status;
        if (badUtf8)
            return Status::Ok();
    }
    if (!(status = parser.Finish(records)))
        return status;
    take();
    m_rows += parser.Counted();
    if (m_header.isEmpty())
        return Status::Error(QStringLiteral("no header row"));
    return Status::Ok();
}

// Pending records go first, so the rows completed by the last piece still come out after m_parser
// is released; the missing parser then marks the end, for later calls as well. The header is
// parsed again in this pass and dropped once.
Status CsvReader::Next(CsvRecord &row, bool &end)
{
    end = false;
    for (;;)
    {
        if (m_next < m_pending.size())
        {
            row = std::move(m_pending[m_next++]);
            if (!m_headerSkipped)
            {
                m_headerSkipped = true;
                continue;
            }
            return Status::Ok();
        }
        m_pending.clear();
        m_next = 0;
        if (!m_parser)
        {
            end = true;
            return Status::Ok();
        }
        QString text;
        bool ended = false, badUtf8 = false;
        Status status = ReadText(text, ended, badUtf8);
        // Open has already read the whole file in this encoding, so a bad sequence found now was
        // not there before.
        if (status && badUtf8)
            status = Status::Error(QStringLiteral("the file changed while it was read"));
        if (status)
            status = m_parser->Feed(text, m_pending);
        if (status && ended)
        {
            status = m_parser->Finish(m_pending);
            m_parser.reset();
        }
        if (!status)
            return status;
    }
}

// Holds the whole table in memory. When reading fails midway, `table` keeps the rows read up to
// then.
Status ReadCsvFile(const QString &path, CsvTable &table)
{
    CsvReader reader;
    Status status = reader.Open(path);
    if (!status)
        return status;
    table.separator = reader.Separator();
    table.encoding = reader.Encoding();
    table.header = reader.Header();
    table.rows.clear();
    for (;;)
    {
        CsvRecord row;
        bool end = false;
        if (!(status = reader.Next(row, end)))
            return status;
        if (end)
            return Status::Ok();
        table.rows.append(std::move(row));
    }
}

namespace
{

// Where a field of the new films comes from: a column of the file.
struct Target
{
    int column = 0; // FilmColumn
    int source = 0; // column of the file
};

// Which CSV column feeds which field; the first of two columns naming one
// field wins. Pictures and the key are never read from a file.
QList<Target> MapColumns(const FilmSchema &schema, const QStringList &header,
                         const QHash<QString, int> &fields, Summary &summary)
{
    QList<Target> targets;
    for (int c = 0; c < header.size(); ++c)
    {
        const QString name = header[c].trimmed();
        // The name is lowered before the lookup, so the keys of `fields` have to be lower case.
        const int column = fields.value(name.toLower(), -1);
        const bool storable = column >= 0 && column < FilmColumn::kCount &&
                              schema.present[size_t(column)] && column != FilmColumn::Key &&
                              !(column >= FilmColumn::SnapShot1 && column <= FilmColumn::FrontFace);
        if (!storable)
        {
            if (!name.isEmpty())
                summary.unknownColumns.append(name);
            continue;
        }
        // A second column for a field already taken is dropped without a note.
        if (std::none_of(targets.begin(), targets.end(),
                         [&](const Target &t) { return t.column == column; }))
            targets.append({column, c});
    }
    return targets;
}

// A row without a single value (",,,," at the end of a sheet, the
// catalogue's blank record in an export) is no film.
bool IsEmptyRow(const CsvRecord &row, const QList<Target> &targets)
{
    // Looks at the mapped columns alone: a row with values just in unknown columns counts as
    // empty, and fields missing from a short row count as blank.
    return std::all_of(targets.begin(), targets.end(), [&](const Target &t) {
        return t.source >= row.values.size() || row.values[t.source].trimmed().isEmpty();
    });
}

// The film a row gives; a number that is none is left empty and noted.
Film FilmOfRow(const FilmSchema &schema, const CsvRecord &row, const QStringList &header,
               const QList<Target> &targets, Summary &summary)
{
    Film film;
    for (const Target &t : targets)
    {
        // Blanks are part of a text field; a number may stand among them.
        QString value = t.source < row.values.size() ? row.values[t.source] : QString();
        const bool integer = schema.integer[size_t(t.column)];
        if (integer)
            value = value.trimmed();
        // A text of blanks alone is not empty here and is kept as it stands; an integer field was
        // trimmed above.
        if (value.isEmpty())
            continue; // NULL
        if (!integer)
        {
            if (QString *text = film.Text(t.column))
                *text = value;
            continue;
        }
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // The value must fit 32 bits: "3000000000" converts but is noted like "1.5" or "abc".
        if (ok && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max())
        {
            film.SetValue(t.column, QVariant(number));
            continue;
        }
        const QString name = header[t.source].trimmed();
        summary.items.append({Note::NotNumber, row.line, name, 0, value});
        summary.notes.append(QStringLiteral("line %1: %2: \"%3\" is not a number; left empty")
                                 .arg(row.line)
                                 .arg(name, value));
    }
    return film;
}

// Cuts the row's texts to their widths and stores it, noting what was cut or
// why it was not stored.
void StoreRow(FilmWriter &writer, const FilmColumnSet &columns, Film &film, const CsvRecord &row,
              const QStringList &header, const QList<Target> &targets, Summary &summary)
{
    FilmFit fit;
    fit.cut = columns;
    QList<int> cut;
    Status stored = FitFilm(writer.Schema(), fit, columns, film, &cut);
    for (const Target &t : targets)
    {
        if (!cut.contains(t.column))
            continue;
        const QString name = header[t.source].trimmed();
        const int width = writer.Schema().width[size_t(t.column)];
        // Counts fields, not rows: two texts cut in one row add 2. This comes before the row is
        // stored, so a row that then fails has both kinds of note.
        ++summary.cut;
        summary.items.append({Note::Cut, row.line, name, width, {}});
        summary.notes.append(
            QStringLiteral("line %1: %2: cut to %3 characters").arg(row.line).arg(name).arg(width));
    }
    if (stored)
        stored = writer.Add(film);
    if (stored)
    {
        ++summary.added;
        return;
    }
    // The failure stays with this row, and the import goes on with the next.
    ++summary.skipped;
    summary.items.append({Note::NotStored, row.line, {}, 0, stored.error});
    summary.notes.append(QStringLiteral("line %1: not stored: %2").arg(row.line).arg(stored.error));
}

// Cancelled: the catalogue as before and the summary says so.
Status Cancel(SqliteTransaction &transaction, Summary &summary)
{
    transaction.Rollback();
    summary = Summary();
    summary.cancelled = true;
    return Status::Ok();
}

// The shared body of both imports. `next` gives rows until it sets `end`; `total` serves the
// progress reports alone and does not bound the loop.
Status ImportRows(Database &database, const QStringList &header, int total,
                  const std::function<Status(CsvRecord &, bool &)> &next,
                  const QHash<QString, int> &fields, Summary &summary,
                  const std::function<bool(int, int)> &progress)
{
    summary = Summary();
    if (!database.Connection() || database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    FilmSchema schema;
    Status status = FilmSchema::Read(database, schema);
    if (!status)
        return status;
    const QList<Target> targets = MapColumns(schema, header, fields, summary);
    // `summary` keeps the unknown column names on this error, so the caller can show what did not
    // match.
    if (targets.isEmpty())
        return Status::Error(
            QStringLiteral("No column of the file names a field of the catalogue."));
    FilmColumnSet columns;
    for (const Target &t : targets)
        columns.set(size_t(t.column));
    FilmWriter writer;
    if (!(status = writer.Open(database, columns)))
        return status;
    SqliteTransaction transaction(*database.Connection());
    if (!(status = transaction.Begin()))
        return status;
    for (int r = 0;; ++r)
    {
        // With 150 rows the reports are 0, 64, 128 and, after the loop, 150. Blank rows count in
        // `r` because `total` includes them too.
        if (progress && (r % 64 == 0) && !progress(std::min(r, total), total))
            return Cancel(transaction, summary);
        CsvRecord row;
        bool end = false;
        // Unlike a row that cannot be stored, a failure to read the next one undoes the rows
        // already added.
        if (!(status = next(row, end)))
        {
            transaction.Rollback();
            summary = Summary();
            return status;
        }
        if (end)
            break;
        if (IsEmptyRow(row, targets))
            continue;
        Film film = FilmOfRow(schema, row, header, targets, summary);
        StoreRow(writer, columns, film, row, header, targets, summary);
    }
    // A stop asked at the last report still comes before the commit.
    if (progress && !progress(total, total))
        return Cancel(transaction, summary);
    if (!(status = transaction.Commit()))
    {
        summary = Summary();
        return status;
    }
    return Status::Ok();
}

} // namespace

Status Import(Database &database, const CsvTable &table, const QHash<QString, int> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress)
{
    qsizetype r = 0;
    const auto next = [&](CsvRecord &row, bool &end) {
        end = r >= table.rows.size();
        // The row is copied, since the table is const and stays whole for the caller.
        if (!end)
            row = table.rows[r++];
        return Status::Ok();
    };
    return ImportRows(database, table.header, int(table.rows.size()), next, fields, summary,
                      progress);
}

Status Import(Database &database, CsvReader &reader, const QHash<QString, int> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress)
{
    // The reader should come straight from Open: rows already taken with Next are not imported. A
    // finished import leaves it at its end.
    const auto next = [&](CsvRecord &row, bool &end) { return reader.Next(row, end); };
    return ImportRows(database, reader.Header(), reader.Rows(), next, fields, summary, progress);
}

} // namespace CsvImport
