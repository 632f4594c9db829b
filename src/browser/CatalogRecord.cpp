/*
 * Moves a cursor to a record by its number and reads field texts there, answering false or an
 * empty string when something is absent.
 */
#include "browser/CatalogRecord.h"

#include "storage/RecordCursor.h"

namespace CatalogRecord
{

bool MoveTo(RecordCursor *cursor, int32_t recNo)
{
    if (!cursor || recNo < 0)
        return false;
    // Starting at the first record makes recNo absolute: 3 reaches the fourth record.
    cursor->MoveFirst();
    if (recNo > 0)
        cursor->Move(recNo);
    return !cursor->IsEOF() && !cursor->IsBOF();
}

} // namespace CatalogRecord

QString GetFieldText(const RecordCursor *cursor, const QString &fieldName)
{
    if (!cursor || cursor->IsEOF() || cursor->IsBOF())
        return {};
    if (cursor->FieldOrdinal(fieldName) < 0)
        return {};
    const QVariant value = cursor->Field(fieldName);
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}
