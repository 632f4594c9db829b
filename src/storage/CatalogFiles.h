#pragma once

#include <QString>

struct CatalogState;
class CatalogHost;
class RecordCursor;

// Opening, creating and compacting the catalogue and the people register.
// Messages go through ShowMessage by number; window effects through the host.

// Opens the catalogue at g_sCatalogPath. A missing file gives True with an
// empty path; a file that is not a catalogue gives message 20, False, and
// leaves the catalogue open before (and its flags) as they were.
bool OpenCatalog(CatalogState &state, CatalogHost &host);

// Opens people.mdb in the program folder, creating it from its template when
// missing. No message covers a failure here: it returns False with the text.
bool OpenPeopleRegister(CatalogState &state, QString *error = nullptr);

// "создать новую БД": asks for a file and writes the empty catalogue to it.
// The new file is not opened. False when cancelled or the file cannot be written.
bool ComNewBD(CatalogState &state, CatalogHost &host);

// "Открыть БД": asks for a catalogue and opens it.
bool ComOpenBD(CatalogState &state, CatalogHost &host);

// "Сжать БД" and "Сжать базу актеров": compact the catalogue and the people
// register. A compaction that fails leaves the file as it was and says why.
bool ComCompact(CatalogState &state, CatalogHost &host);
bool ComCompactA(CatalogState &state, CatalogHost &host);

// A freshly opened table is never left empty: add one blank record and move to it.
bool ApplyBlankRecordRule(RecordCursor &cursor, QString *error = nullptr);

// A file's size in KB as the size labels show it: bytes / 1024, not rounded,
// with the system's decimal separator.
QString FileSizeKbText(const QString &path);
