#pragma once

#include "settings/SettingsState.h"
#include "storage/CatalogSchema.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

class RecordCursor;

// The export boxes of the Settings page, indexed by SettingsState::ExportField.
using ExportBoxes = std::array<bool, SettingsState::kExportCount>;

// A text field as both exports write it: its column, its box, where its
// caption comes from and how the HTML page frames its header and cells.
struct ExportTextField
{
    int field; // a FilmColumn
    SettingsState::ExportField box;
    // Number k of the list's column header CH k; 0 for the annotation, whose
    // caption is that of LblOverView.
    int header;
    // The header cell is headOpen + caption + headClose.
    const char *headOpen;
    const char *headClose;
    // Cast and annotation are written in the small font.
    bool smallFont;
};

// The picture columns, written before the text columns.
struct ExportPictureField
{
    int field; // a FilmColumn
    SettingsState::ExportField box;
    // The caption is LblCover's for the cover, else LblScrShot's + suffix.
    bool cover;
    const char *suffix;
};

// The pseudo field of the due date of the film's open loan (not a column).
constexpr int kExportDueField = 18;

// Fields 0-17 without 5 (Company), in field order, the due date after the borrower.
const std::array<ExportTextField, 18> &ExportTextFields();
// SnapShot1, SnapShot2, SnapShot3, FrontFace.
const std::array<ExportPictureField, 4> &ExportPictureFields();

// The texts the exports take from the language pack and the window.
struct ExportCaptions
{
    // The main window's caption, line 3 of every page.
    QString mainCaption = QStringLiteral("Tavro Video Catalog");
    // Column headers CH 1-17 of the film list; element 0 unused.
    std::array<QString, 18> columnHeaders;
    QString LblScrShot = QStringLiteral("Кадр");
    QString LblCover = QStringLiteral("Обложка");
    QString LblOverView = QStringLiteral("Описание");
    // The due date's header: the caption of its export box.
    QString ChDue = QStringLiteral("Вернуть до");

    QString HeaderOf(const ExportTextField &f) const;
    QString HeaderOf(const ExportPictureField &f) const;
};

// The texts of one film, read from the cursor's current record: the value of
// every ticked text field ("" for Null), by field number.
struct FilmTexts
{
    std::array<QString, 19> text; // element kExportDueField: the due date
    void Read(const RecordCursor &cursor, const ExportBoxes &boxes);
    // The same with the ticked fields' columns (TickedTextColumns); `due`, when
    // given, has the due dates of the open loans by film.
    void Read(const RecordCursor &cursor, const std::bitset<FilmColumn::kCount> &columns,
              const QHash<int64_t, QDate> *due = nullptr);
};

// The columns of the ticked text fields.
std::bitset<FilmColumn::kCount> TickedTextColumns(const ExportBoxes &boxes);

// A stored value as text: Null is "", numbers in their plain form.
QString FieldText(const QVariant &value);

// The films an export writes, in list order. With several films each is made
// current by its record number (first record, then forward by the number);
// with one, `moveToEach` is false and the cursor's current record is used.
struct ExportSelection
{
    RecordCursor *cursor = nullptr;
    QVector<int32_t> recNos;
    bool moveToEach = true;

    int Count() const { return int(recNos.size()); }
    // Makes film k (0-based, list order) the current record.
    void MakeCurrent(int k) const;
    // Every film of the catalogue in key order.
    static ExportSelection AllFilms(RecordCursor &cursor);
};

// The texts of the selected films, in list order. The catalogue is read in
// record order (runs of neighbouring rows instead of one jump per film).
std::vector<FilmTexts> ReadFilmTexts(const ExportSelection &films, const ExportBoxes &boxes);
