#pragma once

#include <QString>
#include <cstdint>

class RecordCursor;

// Reaching and reading catalogue records the way the list does.
namespace CatalogRecord
{

// Picture fields of a film.
enum PictureField
{
    kSnapShot1 = 19,
    kSnapShot2 = 20,
    kSnapShot3 = 21,
    kFrontFace = 22,
};

// Makes record `recNo` current: the first record, then forward by recNo.
// False when there is no cursor or the record does not exist.
bool MoveTo(RecordCursor *cursor, int32_t recNo);

} // namespace CatalogRecord

// The text of the named field of the current record; "" for Null, for no
// current record and for a field that does not exist.
QString GetFieldText(const RecordCursor *cursor, const QString &fieldName);
