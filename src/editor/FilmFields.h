#pragma once

#include "storage/FilmStore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>

class RecordCursor;

// The texts of one film as the editor holds them: the typed fields and the
// technical values. Converting to and from the record's columns needs no window.
struct FilmFields
{
    // Typed fields, one per control.
    QString MovieName, Label, Janr, Country, Year, Regisser, Role, User, CDN, FileName, Annotation;
    // Technical values: m_sFileLen, m_sTime, g_sVideo, m_sFPS, m_sResolution,
    // m_sAudioFormat, m_sTimeMS.
    QString FileLen, Time, Video, FPS, Resolution, AudioFormat, TimeMS;
};

// Widest texts the columns take.
constexpr int kFileNameWidth = 255;
constexpr int kVideoWidth = 50;
constexpr int kAudioFormatWidth = 255;
constexpr int kCountryWidth = 50;

// The fields of a record, each column read as text ("" for Null or a missing column).
FilmFields FilmFieldsFrom(const std::function<QVariant(const QString &)> &column);
// The fields of a new record.
FilmFields ClearedFilmFields();
// The column values a save writes, in the order the save writes them. A file
// name longer than its column keeps its last 255 characters, and `fields`
// takes the cut name too so the box can show what was stored.
QList<QPair<QString, QVariant>> FilmColumnsToStore(FilmFields &fields);

// The columns a save writes, in that order.
const std::array<int, 18> &SavedFilmColumns();
FilmColumnSet SavedFilmColumnSet();
// The film a save writes, its technical texts cut to the widths of `schema`
// (the widths above when there is none); `fields` takes the cut file name.
Film FilmToStore(FilmFields &fields, const FilmSchema *schema = nullptr);

// The same on the catalogue cursor: read the current record, write into the
// record being edited or added (no Update).
FilmFields LoadFilmFieldsFrom(const RecordCursor &cursor);
// A failure carries the cursor's reason.
Status StoreFilmFieldsInto(RecordCursor &cursor, FilmFields &fields);
// The 0-based record number of the current record (its place in key order);
// 0 when there is no current record.
int32_t RecordNumberOf(const RecordCursor &cursor);
