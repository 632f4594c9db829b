#pragma once

#include "browser/FilmRow.h"
#include "storage/CatalogSchema.h"
#include "platform/Status.h"

#include <QVariant>
#include <array>
#include <cstdint>
#include <vector>

class Database;
class RecordCursor;

// How a catalogue record becomes a list row: field 0 is the label, fields
// 1-16 the sub-items (Null and "" give ""), FPS (field 11) with the system's
// decimal mark, a lent film (User, field 16, not empty) drawn in the list's
// colour XOR 0x004080, the record number in column 18.
namespace FilmRowBuilder
{

constexpr int kFieldFPS = FilmColumn::FPS;
constexpr int kFieldUser = FilmColumn::User;
constexpr uint32_t kLentColourXor = 0x004080;

// Fields 0-16 of one record.
using RecordFields = std::array<QVariant, FilmRow::kTextColumns>;

FilmRow MakeRow(const RecordFields &fields, int32_t recNo, uint32_t listColour);

// The row of the film with `key` at record number `recNo`, read from the
// database alone; `found` is false when the film is not there.
Status ReadRow(Database &database, int64_t key, int32_t recNo, uint32_t listColour, FilmRow &row,
               bool &found);

// Reads every record of `cursor` from the first, in record order; record n
// gets record number n.
std::vector<FilmRow> ReadRows(RecordCursor &cursor, uint32_t listColour);

// The same rows read by the database's picture-free list walk; the cursor
// walk when there is no database or the walk fails.
std::vector<FilmRow> ReadRows(Database *database, RecordCursor &cursor, uint32_t listColour);

} // namespace FilmRowBuilder
