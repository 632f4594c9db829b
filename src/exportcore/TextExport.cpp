/*
 * Builds the plain text export, running single lines and whole selections through one line builder
 * so that their format cannot differ.
 */
#include "exportcore/TextExport.h"

namespace
{
const QString kSeparator = QStringLiteral(" | ");
const QString kCrLf = QStringLiteral("\r\n");

void AppendLine(QString &out, const FilmTexts &film, const ExportBoxes &boxes)
{
    const qsizetype start = out.size();
    for (const ExportTextField &f : ExportTextFields())
    {
        const QString &value = film.text[size_t(f.field)];
        if (!boxes[size_t(f.box)] || value.isEmpty())
            continue;
        // Measured from the start of this line, not of the whole text, so the second and later
        // films do not begin with a separator.
        if (out.size() > start)
            out += kSeparator;
        out += value;
    }
    out += kCrLf;
}
} // namespace

QString TextExportLine(const FilmTexts &film, const ExportBoxes &boxes)
{
    QString line;
    AppendLine(line, film, boxes);
    return line;
}

QString TextExport(const ExportSelection &films, const ExportBoxes &boxes)
{
    QString out;
    for (const FilmTexts &film : ReadFilmTexts(films, boxes))
        AppendLine(out, film, boxes);
    return out;
}
