#include "storage/CsvImport.h"

#include "platform/Sqlite.h"
#include "platform/WindowsText.h"
#include "storage/Database.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace CsvImport
{
namespace
{

// A column of Storage and the width its CHECK gives (-1: none).
struct Column
{
    QString name;
    int width = -1;
    bool integer = false;
};

Status ReadColumns(SqliteConnection &connection, QList<Column> &columns)
{
    QVariant definition;
    Status status = connection.QueryValue(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Storage'", definition);
    const QString sql = definition.toString();
    if (!status && !status.error.isEmpty())
        return status;
    if (!status || sql.isEmpty())
        return Status::Error(QStringLiteral("The file holds no film table."));
    std::unique_ptr<SqliteStatement> info;
    status = connection.Prepare("SELECT name, upper(type) FROM pragma_table_info('Storage')", info);
    if (!status)
        return status;
    while (info->Step() == SqliteStep::Row)
    {
        Column column;
        column.name = info->ColumnText(0);
        column.integer = info->ColumnText(1).contains(QLatin1String("INT"));
        const QRegularExpression width(
            QStringLiteral("length\\(\\s*\"?%1\"?\\s*\\)\\s*<=\\s*(\\d+)")
                .arg(QRegularExpression::escape(column.name)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = width.match(sql);
        if (match.hasMatch())
            column.width = match.captured(1).toInt();
        columns.append(column);
    }
    return Status::Ok();
}

// Cuts `value` to `width` characters as the engine counts them (code points,
// so a pair of surrogates is one and is never split). True when it cut.
bool CutToWidth(QString &value, int width)
{
    qsizetype units = 0;
    int characters = 0;
    while (units < value.size())
    {
        const qsizetype next =
            value[units].isHighSurrogate() && units + 1 < value.size() ? units + 2 : units + 1;
        if (characters == width)
        {
            value.truncate(units);
            return true;
        }
        units = next;
        ++characters;
    }
    return false;
}

} // namespace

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

Status ParseCsv(const QString &text, QChar separator, QList<CsvRecord> &records)
{
    records.clear();
    int line = 1;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false, wasQuoted = false, any = false;
    int quoteLine = 0;
    const auto endField = [&] {
        record.values.append(field);
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        // An empty line is no record.
        if (any)
            records.append(record);
        record = CsvRecord{line, {}};
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text[i];
        if (quoted)
        {
            if (c == u'"')
            {
                if (i + 1 < text.size() && text[i + 1] == u'"')
                {
                    field += u'"';
                    ++i;
                }
                else
                    quoted = false;
            }
            else
            {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty() && !wasQuoted)
        {
            quoted = wasQuoted = any = true;
            quoteLine = line;
        }
        else if (c == separator)
        {
            any = true;
            endField();
        }
        else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        else if (c == u'\n' || c == u'\r')
        {
            ++line;
            endRecord();
        }
        else
        {
            any = true;
            field += c;
        }
    }
    if (quoted)
        return Status::Error(QStringLiteral("line %1: a quote is not closed").arg(quoteLine));
    endRecord();
    return Status::Ok();
}

Status ReadCsvFile(const QString &path, CsvTable &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Error(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Status::Error(file.errorString());
    // A text file holds no NUL: anything else is not a table.
    if (bytes.contains('\0'))
        return Status::Error(QStringLiteral("%1 is not a text file.").arg(path));
    const QString text = DecodeCsv(bytes, &table.encoding);
    table.separator = DetectSeparator(text);
    QList<CsvRecord> records;
    const Status parsed = ParseCsv(text, table.separator, records);
    if (!parsed)
        return parsed;
    if (records.isEmpty())
        return Status::Error(QStringLiteral("%1 holds no header row.").arg(path));
    table.header = records.takeFirst().values;
    table.rows = records;
    return Status::Ok();
}

Status Import(Database &database, const CsvTable &table, const QHash<QString, QString> &fields,
              Summary &summary, const std::function<bool(int, int)> &progress)
{
    summary = Summary();
    SqliteConnection *connection = database.Connection();
    if (!connection || database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    QList<Column> columns;
    Status status = ReadColumns(*connection, columns);
    if (!status)
        return status;
    // Which CSV column feeds which field; the first of two columns naming one field wins.
    QList<int> sourceOf;    // CSV column per target
    QList<Column> targets;
    for (int c = 0; c < table.header.size(); ++c)
    {
        const QString name = table.header[c].trimmed();
        const QString field = fields.value(name.toLower());
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const Column &col) {
            return col.name.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (field.isEmpty() || column == columns.end())
        {
            if (!name.isEmpty())
                summary.unknownColumns.append(name);
            continue;
        }
        if (std::any_of(targets.begin(), targets.end(),
                        [&](const Column &t) { return t.name == column->name; }))
            continue;
        targets.append(*column);
        sourceOf.append(c);
    }
    if (targets.isEmpty())
        return Status::Error(QStringLiteral("No column of the file names a field of the catalogue."));
    QByteArrayList names, marks;
    for (int t = 0; t < targets.size(); ++t)
    {
        names.append(SqliteQuoteName(targets[t].name));
        marks.append("?" + QByteArray::number(t + 1));
    }
    std::unique_ptr<SqliteStatement> insert;
    status = connection->Prepare(
        "INSERT INTO Storage (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", insert);
    if (!status)
        return status;
    SqliteTransaction transaction(*connection);
    if (!(status = transaction.Begin()))
        return status;
    const int total = int(table.rows.size());
    for (int r = 0; r < total; ++r)
    {
        if (progress && (r % 64 == 0) && !progress(r, total))
        {
            transaction.Rollback();
            summary = Summary();
            summary.cancelled = true;
            return Status::Ok();
        }
        const CsvRecord &row = table.rows[r];
        // A row without a single value (",,,," at the end of a sheet, the
        // catalogue's blank record in an export) is no film.
        const bool empty = std::all_of(sourceOf.begin(), sourceOf.end(), [&](int source) {
            return source >= row.values.size() || row.values[source].trimmed().isEmpty();
        });
        if (empty)
            continue;
        insert->Reset();
        insert->ClearBindings();
        for (int t = 0; t < targets.size(); ++t)
        {
            const int source = sourceOf[t];
            QString value = source < row.values.size() ? row.values[source].trimmed() : QString();
            const Column &column = targets[t];
            if (value.isEmpty())
            {
                insert->BindNull(t + 1);
                continue;
            }
            if (column.integer)
            {
                bool ok = false;
                const qlonglong number = value.toLongLong(&ok);
                if (!ok || number < std::numeric_limits<int32_t>::min() ||
                    number > std::numeric_limits<int32_t>::max())
                {
                    summary.items.append({Note::NotNumber, row.line,
                                          table.header[source].trimmed(), 0, value});
                    summary.notes.append(QStringLiteral("line %1: %2: \"%3\" is not a number; left empty")
                                             .arg(row.line)
                                             .arg(table.header[source].trimmed(), value));
                    insert->BindNull(t + 1);
                }
                else
                    insert->BindInt64(t + 1, number);
                continue;
            }
            if (column.width >= 0 && CutToWidth(value, column.width))
            {
                ++summary.cut;
                summary.items.append(
                    {Note::Cut, row.line, table.header[source].trimmed(), column.width, {}});
                summary.notes.append(QStringLiteral("line %1: %2: cut to %3 characters")
                                         .arg(row.line)
                                         .arg(table.header[source].trimmed())
                                         .arg(column.width));
            }
            insert->BindText(t + 1, value);
        }
        if (insert->Step() == SqliteStep::Done)
            ++summary.added;
        else
        {
            ++summary.skipped;
            summary.items.append({Note::NotStored, row.line, {}, 0, insert->ErrorText()});
            summary.notes.append(
                QStringLiteral("line %1: not stored: %2").arg(row.line).arg(insert->ErrorText()));
        }
    }
    insert->Reset();
    if (progress)
        progress(total, total);
    if (!(status = transaction.Commit()))
    {
        summary = Summary();
        return status;
    }
    return Status::Ok();
}

} // namespace CsvImport
