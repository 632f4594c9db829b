#pragma once

#include "exportcore/ExportFields.h"
#include "exportcore/ExportFiles.h"
#include "platform/Status.h"

class Database;
class RecordCursor;

// The CSV and text exports of every film of a catalogue, in key order, as a
// stream: each row goes from the engine's walk to `out` as it is read, its
// texts taken as the UTF-8 the engine holds. The bytes are those CsvExport and
// TextExport give for ExportSelection::AllFilms of the same catalogue.
// `cursor` names the columns the file has (a column it lacks is empty). A
// failure of the walk or of a write stops the export and is returned.
Status StreamCsvExport(Database &database, const RecordCursor &cursor, const ExportBoxes &boxes,
                       const ExportCaptions &captions, ExportOutput &out);
Status StreamTextExport(Database &database, const RecordCursor &cursor, const ExportBoxes &boxes,
                        ExportOutput &out);

// One CSV field as CsvField writes it, UTF-8 in and out.
void AppendCsvField(QByteArray &out, QByteArrayView utf8);

// Collects the bytes in memory (standard output is written at the end).
class ExportBytes : public ExportOutput
{
public:
    explicit ExportBytes(QByteArray &bytes) : m_bytes(bytes) {}
    bool Write(QByteArrayView bytes) override
    {
        m_bytes.append(bytes);
        return true;
    }

private:
    QByteArray &m_bytes;
};
