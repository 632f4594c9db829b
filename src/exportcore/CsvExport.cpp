/*
 * Builds the whole CSV file in memory. The header and the film records pass through the same box
 * filter in the same field order, which keeps captions above their values, and AppendRecord quotes
 * both alike.
 */
#include "exportcore/CsvExport.h"

namespace
{
void AppendRecord(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i)
    {
        // Commas stand only between fields, so {"a", ""} becomes a, with the comma kept for the
        // empty last field.
        if (i > 0)
            out += QLatin1Char(',');
        out += CsvField(fields[i]);
    }
    out += QStringLiteral("\r\n");
}
} // namespace

QString CsvField(const QString &text)
{
    bool quote = false;
    for (const QChar c : text)
    {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
        {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    // Inner quotes are doubled: 5" disc becomes "5"" disc", while a text without special
    // characters was returned unchanged above.
    QString out = QStringLiteral("\"");
    for (const QChar c : text)
    {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

QByteArray CsvExport(const ExportSelection &films, const ExportBoxes &boxes,
                     const ExportCaptions &captions)
{
    QString out;
    QStringList record;
    for (const ExportTextField &f : ExportTextFields())
        if (boxes[size_t(f.box)])
            record << captions.HeaderOf(f);
    AppendRecord(out, record);
    for (const FilmTexts &film : ReadFilmTexts(films, boxes))
    {
        record.clear();
        for (const ExportTextField &f : ExportTextFields())
            if (boxes[size_t(f.box)])
                record << film.text[size_t(f.field)];
        AppendRecord(out, record);
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}
