/*
 * Defines which catalogue fields can be exported and reads their texts. The two static tables fix
 * the column order and tie each field to its box and caption, so the exports loop over them
 * instead of naming fields. ReadFilmTexts walks the shared cursor through the selected records and
 * returns the texts in list order; the cursor is left on the last record it read.
 */
#include "exportcore/ExportFields.h"

#include "storage/RecordCursor.h"

#include <algorithm>
#include <numeric>

using F = SettingsState;

const std::array<ExportTextField, 17> &ExportTextFields()
{
    // The order of the rows is the order of the columns. The header number is the field number
    // plus 1, except for the annotation with its 0.
    static const std::array<ExportTextField, 17> fields = {{
        {0, F::ChName, 1, "<td width=300 nowrap><b>", "</b></td>", false},
        {1, F::ChLbl, 2, "<td width=200 nowrap><b>", "</b></td>", false},
        {2, F::ChGenre, 3, "<td nowrap><b>", "</b></td>", false},
        {3, F::ChYear, 4, "<td nowrap><b>", "</b></td>", false},
        {4, F::ChCountry, 5, "<td nowrap><b>", "</b></td>", false},
        {6, F::ChDirector, 7, "<td width=200 nowrap><b>", "</b></td>", false},
        {7, F::ChRole, 8, "<td width=500 nowrap><b>", "</b></td>", true},
        {8, F::ChTime, 9, "<td nowrap><b>", "&nbsp; &nbsp; </b></td>", false},
        {9, F::ChRes, 10, "<td nowrap><b>", "&nbsp; &nbsp; &nbsp; </b></td>", false},
        {10, F::ChAudio, 11, "<td width=300 nowrap><b>", "</b></td>", false},
        {11, F::ChFPS, 12, "<td nowrap><b>", "&nbsp; &nbsp; &nbsp;</b></td>", false},
        {12, F::ChFileLen, 13, "<td nowrap><b>", "</b></td>", false},
        {13, F::ChCDN, 14, "<td nowrap><b>", "</b></td>", false},
        {14, F::ChVideo, 15, "<td width=300 nowrap><b>", "</b></td>", false},
        {15, F::ChFileName, 16, "<td nowrap><b>", "</b></td>", false},
        {16, F::ChUser, 17, "<td nowrap><b>", "</b></td>", false},
        {17, F::ChAnnot, 0, "<td width=2000 nowrap><b>", "</b></td>", true},
    }};
    return fields;
}

const std::array<ExportPictureField, 4> &ExportPictureFields()
{
    static const std::array<ExportPictureField, 4> fields = {{
        {19, F::ChSS1, false, " 1"},
        {20, F::ChSS2, false, " 2"},
        {21, F::ChSS3, false, " 3"},
        {22, F::ChFront, true, ""},
    }};
    return fields;
}

QString ExportCaptions::HeaderOf(const ExportTextField &f) const
{
    return f.header == 0 ? LblOverView : columnHeaders[size_t(f.header)];
}

QString ExportCaptions::HeaderOf(const ExportPictureField &f) const
{
    // With the default captions the second picture column becomes "Кадр 2".
    return f.cover ? LblCover : LblScrShot + QLatin1String(f.suffix);
}

QString FieldText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 is written as 0.3 and
    // not as 0.30000000000000004.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

void FilmTexts::Read(const RecordCursor &cursor, const ExportBoxes &boxes)
{
    // Fields without a tick are set to empty, so an object that is read again keeps no text of the
    // film before.
    for (const ExportTextField &f : ExportTextFields())
        text[size_t(f.field)] = boxes[size_t(f.box)] ? FieldText(cursor.Field(f.field)) : QString();
}

void ExportSelection::MakeCurrent(int k) const
{
    if (!moveToEach || !cursor)
        return;
    // Move counts from the current record, so the cursor has to go to the first one before a
    // record number can serve as the distance. k must be below Count().
    cursor->MoveFirst();
    cursor->Move(recNos[k]);
}

ExportSelection ExportSelection::AllFilms(RecordCursor &cursor)
{
    ExportSelection all;
    all.cursor = &cursor;
    const int32_t n = cursor.RecordCount();
    all.recNos.reserve(n);
    for (int32_t i = 0; i < n; ++i)
        all.recNos.append(i);
    return all;
}

std::vector<FilmTexts> ReadFilmTexts(const ExportSelection &films, const ExportBoxes &boxes)
{
    std::vector<FilmTexts> texts(size_t(films.Count()));
    if (!films.cursor)
        return texts;
    // The cursor is not moved here; the current record supplies the texts.
    if (!films.moveToEach)
    {
        for (FilmTexts &film : texts)
            film.Read(*films.cursor, boxes);
        return texts;
    }
    // The sort is on list positions, not on the numbers themselves. For recNos {7, 3, 4} the order
    // is {1, 2, 0}: jump to 3, step to 4, jump to 7.
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return films.recNos[a] < films.recNos[b]; });
    RecordCursor &cursor = *films.cursor;
    int32_t at = -1;
    for (int k : order)
    {
        const int32_t recNo = films.recNos[k];
        // The initial -1 forces a jump for the first film. A repeated record number is not at + 1
        // either, so it is jumped to and read again.
        if (at < 0 || recNo != at + 1)
        {
            cursor.MoveFirst();
            cursor.Move(recNo);
        }
        else
            cursor.MoveNext();
        at = recNo;
        // Storing under k restores the list order.
        texts[size_t(k)].Read(cursor, boxes);
    }
    return texts;
}
