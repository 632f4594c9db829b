#include "exportcore/ExportStream.h"

#include "storage/FilmList.h"
#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace
{

// Rows gathered before one write.
constexpr qsizetype kChunk = 64 * 1024;

// A ticked field as the walk reads it: its place in the walk's columns, or
// -1 when the file lacks the column.
struct WalkField
{
    int field;
    int column;
    bool text; // a text column of Film, not FileLen
};

std::vector<WalkField> TickedFields(const RecordCursor &cursor, const ExportBoxes &boxes,
                                    QStringList &columns)
{
    std::vector<WalkField> fields;
    const Film probe;
    for (const ExportTextField &f : ExportTextFields())
    {
        if (!boxes[size_t(f.box)])
            continue;
        WalkField w{f.field, -1, probe.Text(f.field) != nullptr};
        if (cursor.FilmColumnOrdinal(f.field) >= 0)
        {
            w.column = int(columns.size());
            columns << FilmColumnName(f.field);
        }
        fields.push_back(w);
    }
    return fields;
}

// A value as the record cursor gives it: a text through QString, a blob in
// a text column as Null (the cursor never reads blobs there).
QVariant CursorValue(const FilmList::RowValues &row, int column)
{
    if (row.IsText(column))
        return QString::fromUtf8(row.Utf8(column));
    if (row.IsNull(column) || row.IsBlob(column))
        return QVariant();
    return row.Value(column);
}

// The value as FilmTexts::Read makes it, as UTF-8: the engine's own bytes for
// a text in a text column when the round trip through QString would keep
// them (valid UTF-8, no byte-order mark in front, which it drops), else the
// value made as the cursor and Film make it.
QByteArrayView ValueUtf8(const FilmList::RowValues &row, const WalkField &f, QByteArray &scratch)
{
    if (f.column < 0 || row.IsNull(f.column))
        return {};
    if (f.text && row.IsText(f.column))
    {
        const QByteArrayView bytes = row.Utf8(f.column);
        if (!bytes.startsWith("\xEF\xBB\xBF") && bytes.isValidUtf8())
            return bytes;
    }
    const QVariant value = CursorValue(row, f.column);
    QString text;
    if (f.text)
        text = value.toString();
    else
    {
        Film film;
        film.SetValue(f.field, value);
        text = FieldText(film.Value(f.field));
    }
    scratch = text.toUtf8();
    return scratch;
}

// Walks the films, `row` appending each one's bytes to the chunk, which goes
// to `out` whenever it is full and at the end.
Status WalkInChunks(Database &database, const QStringList &columns, QByteArray &chunk,
                    ExportOutput &out, const std::function<void(const FilmList::RowValues &)> &row)
{
    bool written = true;
    // With no column ticked the walk still counts the films (a line each).
    const QStringList read = columns.isEmpty() ? QStringList{QStringLiteral("key")} : columns;
    const Status walked = FilmList::WalkRows(database, read, [&](const FilmList::RowValues &r) {
        if (!written)
            return;
        row(r);
        if (chunk.size() >= kChunk)
        {
            written = out.Write(chunk);
            chunk.clear();
        }
    });
    if (written && !chunk.isEmpty())
        written = out.Write(chunk);
    if (!walked)
        return walked;
    return written ? Status::Ok() : Status::Error(QStringLiteral("the file could not be written"));
}

} // namespace

void AppendCsvField(QByteArray &out, QByteArrayView utf8)
{
    bool quote = false;
    for (const char c : utf8)
    {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
        {
            quote = true;
            break;
        }
    }
    if (!quote)
    {
        out.append(utf8);
        return;
    }
    out.append('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i)
    {
        if (utf8[i] != '"')
            continue;
        out.append(utf8.sliced(from, i + 1 - from));
        out.append('"');
        from = i + 1;
    }
    out.append(utf8.sliced(from));
    out.append('"');
}

Status StreamCsvExport(Database &database, const RecordCursor &cursor, const ExportBoxes &boxes,
                       const ExportCaptions &captions, ExportOutput &out)
{
    QStringList columns;
    const std::vector<WalkField> fields = TickedFields(cursor, boxes, columns);
    QByteArray chunk("\xEF\xBB\xBF");
    chunk.reserve(kChunk + 4096);
    bool first = true;
    for (const ExportTextField &f : ExportTextFields())
    {
        if (!boxes[size_t(f.box)])
            continue;
        if (!first)
            chunk.append(',');
        first = false;
        AppendCsvField(chunk, captions.HeaderOf(f).toUtf8());
    }
    chunk.append("\r\n");
    QByteArray scratch;
    return WalkInChunks(database, columns, chunk, out, [&](const FilmList::RowValues &row) {
        for (size_t i = 0; i < fields.size(); ++i)
        {
            if (i > 0)
                chunk.append(',');
            AppendCsvField(chunk, ValueUtf8(row, fields[i], scratch));
        }
        chunk.append("\r\n");
    });
}

Status StreamTextExport(Database &database, const RecordCursor &cursor, const ExportBoxes &boxes,
                        ExportOutput &out)
{
    QStringList columns;
    const std::vector<WalkField> fields = TickedFields(cursor, boxes, columns);
    QByteArray chunk;
    chunk.reserve(kChunk + 4096);
    QByteArray scratch;
    return WalkInChunks(database, columns, chunk, out, [&](const FilmList::RowValues &row) {
        bool any = false;
        for (const WalkField &f : fields)
        {
            const QByteArrayView value = ValueUtf8(row, f, scratch);
            if (value.isEmpty())
                continue;
            if (any)
                chunk.append(" | ");
            any = true;
            chunk.append(value);
        }
        chunk.append("\r\n");
    });
}
