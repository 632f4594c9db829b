/*
 * Describes the fields an export can write and reads their texts from the catalogue. The two
 * tables tie each field to its settings box and caption, and the other code walks them instead of
 * naming fields itself. ReadFilmTexts turns the ticked boxes into a column set once, then steps
 * the shared cursor through the selection and has FilmTexts::Read copy the current record. The
 * cursor is borrowed and left on whichever record was read last. The due date has no column: it
 * comes from a separate table of open loans.
 */
#include "exportcore/ExportFields.h"

#include "storage/FilmStore.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"

#include <algorithm>
#include <numeric>
#include <utility>

using F = SettingsState;
namespace C = FilmColumn;

const std::array<ExportTextField, 18> &ExportTextFields()
{
    // The third value selects the caption in HeaderOf: a positive number indexes columnHeaders, 0
    // takes the annotation's caption and -1 the due date's. Number 6 is absent because it belongs
    // to the company column.
    static const std::array<ExportTextField, 18> fields = {{
        {C::MovieName, F::ChName, 1, "<td width=300 nowrap><b>", "</b></td>", false},
        {C::Label, F::ChLbl, 2, "<td width=200 nowrap><b>", "</b></td>", false},
        {C::Janr, F::ChGenre, 3, "<td nowrap><b>", "</b></td>", false},
        {C::Year, F::ChYear, 4, "<td nowrap><b>", "</b></td>", false},
        {C::Country, F::ChCountry, 5, "<td nowrap><b>", "</b></td>", false},
        {C::Regisser, F::ChDirector, 7, "<td width=200 nowrap><b>", "</b></td>", false},
        {C::Role, F::ChRole, 8, "<td width=500 nowrap><b>", "</b></td>", true},
        {C::Time, F::ChTime, 9, "<td nowrap><b>", "&nbsp; &nbsp; </b></td>", false},
        {C::Resolution, F::ChRes, 10, "<td nowrap><b>", "&nbsp; &nbsp; &nbsp; </b></td>", false},
        {C::AudioFormat, F::ChAudio, 11, "<td width=300 nowrap><b>", "</b></td>", false},
        {C::FPS, F::ChFPS, 12, "<td nowrap><b>", "&nbsp; &nbsp; &nbsp;</b></td>", false},
        {C::FileLen, F::ChFileLen, 13, "<td nowrap><b>", "</b></td>", false},
        {C::CDN, F::ChCDN, 14, "<td nowrap><b>", "</b></td>", false},
        {C::Video, F::ChVideo, 15, "<td width=300 nowrap><b>", "</b></td>", false},
        {C::FileName, F::ChFileName, 16, "<td nowrap><b>", "</b></td>", false},
        {C::User, F::ChUser, 17, "<td nowrap><b>", "</b></td>", false},
        {kExportDueField, F::ChDue, -1, "<td nowrap><b>", "</b></td>", false},
        {C::Annotation, F::ChAnnot, 0, "<td width=2000 nowrap><b>", "</b></td>", true},
    }};
    return fields;
}

const std::array<ExportPictureField, 4> &ExportPictureFields()
{
    static const std::array<ExportPictureField, 4> fields = {{
        {C::SnapShot1, F::ChSS1, false, " 1"},
        {C::SnapShot2, F::ChSS2, false, " 2"},
        {C::SnapShot3, F::ChSS3, false, " 3"},
        {C::FrontFace, F::ChFront, true, ""},
    }};
    return fields;
}

QString ExportCaptions::HeaderOf(const ExportTextField &f) const
{
    // The negative case must come first, since the number is cast to an unsigned index below.
    if (f.header < 0)
        return ChDue;
    return f.header == 0 ? LblOverView : columnHeaders[size_t(f.header)];
}

QString ExportCaptions::HeaderOf(const ExportPictureField &f) const
{
    return f.cover ? LblCover : LblScrShot + QLatin1String(f.suffix);
}

QString FieldText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 comes out as 0.3, and
    // 700.0 as 700.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

FilmColumnSet TickedTextColumns(const ExportBoxes &boxes)
{
    // The due date has a box but no column, so it sets no bit here; Read recognises it by its
    // pseudo field number.
    FilmColumnSet columns;
    for (const ExportTextField &f : ExportTextFields())
        if (boxes[size_t(f.box)] && f.field != kExportDueField)
            columns.set(size_t(f.field));
    return columns;
}

void FilmTexts::Read(const RecordCursor &cursor, const ExportBoxes &boxes)
{
    // No loan table is passed on, so the due date stays empty on this path even when its box is
    // ticked.
    Read(cursor, TickedTextColumns(boxes));
}

// The fields straight from the cursor, as ReadFilm reads them: building a
// whole Film per row costs the text export a tenth of its time.
void FilmTexts::Read(const RecordCursor &cursor, const FilmColumnSet &columns,
                     const QHash<int64_t, QDate> *due)
{
    // With the cursor before the first or past the last record, nothing is read and all the texts
    // end up empty.
    const bool current = !cursor.IsEOF() && !cursor.IsBOF();
    for (const ExportTextField &f : ExportTextFields())
    {
        QString &out = text[size_t(f.field)];
        // Cleared before any test, so an object used again keeps no text of the previous film.
        out = QString();
        if (f.field == kExportDueField)
        {
            // Loans are looked up by film key. A film without an open loan yields a null date,
            // whose text is empty.
            const int keyOrdinal = current && due ? cursor.FilmColumnOrdinal(FilmColumn::Key) : -1;
            if (keyOrdinal >= 0)
                out = due->value(cursor.Field(keyOrdinal).toLongLong()).toString(Qt::ISODate);
            continue;
        }
        const int ordinal =
            current && columns.test(size_t(f.field)) ? cursor.FilmColumnOrdinal(f.field) : -1;
        if (ordinal < 0)
            continue;
        const QVariant value = cursor.Field(ordinal);
        if (!value.isValid() || value.isNull())
            continue;
        // The file length is a number, whatever the engine holds.
        out = f.field == FilmColumn::FileLen ? FieldText(QVariant(qlonglong(value.toLongLong())))
                                             : value.toString();
    }
}

void ExportSelection::MakeCurrent(int k) const
{
    if (!moveToEach || !cursor)
        return;
    // Move counts from the current record, so the cursor has to return to the first one before the
    // number can serve as an offset: record 0 stays there, record 5 goes five forward.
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
    const FilmColumnSet columns = TickedTextColumns(boxes);
    // Sized up front, so the result has one entry per selected film even when there is no cursor
    // and the texts stay empty.
    std::vector<FilmTexts> texts(size_t(films.Count()));
    if (!films.cursor)
        return texts;
    // The due dates are read once for the whole run; unread, the column stays empty.
    QHash<int64_t, QDate> dueDates;
    const QHash<int64_t, QDate> *due = nullptr;
    if (boxes[SettingsState::ChDue] && ReadOpenDueDates(*films.cursor, dueDates))
        due = &dueDates;
    if (!films.moveToEach)
    {
        for (FilmTexts &film : texts)
            film.Read(*films.cursor, columns, due);
        return texts;
    }
    // Sorts positions, not record numbers, so each text can go back to its place in the list. For
    // recNos {7, 3, 4} the order is {1, 2, 0}: jump to 3, step to 4, jump to 7. The caller still
    // gets film 7 first.
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return films.recNos[a] < films.recNos[b]; });
    RecordCursor &cursor = *films.cursor;
    int32_t at = -1;
    for (int k : order)
    {
        const int32_t recNo = films.recNos[k];
        // The test for a negative position is needed for record 0: it equals -1 + 1, but the
        // cursor has not been placed yet. A record number listed twice is no successor of itself,
        // so it jumps again.
        if (at < 0 || recNo != at + 1)
        {
            cursor.MoveFirst();
            cursor.Move(recNo);
        }
        else
            cursor.MoveNext();
        at = recNo;
        texts[size_t(k)].Read(cursor, columns, due);
    }
    return texts;
}
