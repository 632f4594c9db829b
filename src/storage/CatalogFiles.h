#pragma once

#include "platform/Status.h"

#include <QString>

struct CatalogState;
class Database;
class RecordCursor;

// Opening, creating and compacting the catalogue and the people register.
// These operations ask nothing and show nothing: each returns a Status that
// names the message to show or carries the engine's text; app shows it.

// Opens the catalogue file `path` (read-only when asked) into m_dbCatalog and
// m_rsCatalog, with the blank-record rule. A file that is not a catalogue
// gives Message(20) with the engine's text, one written by a newer version of
// the program Message(27) with its path (the file is left untouched); either
// leaves the catalogue open before as it was. An older version is upgraded.
Status OpenCatalogFile(CatalogState &state, const QString &path, bool readOnly);
// Upgrades a catalogue opened for writing without a cursor (the verbs) as
// OpenCatalogFile does; an older file that cannot be written now stays as it was.
Status UpgradeCatalogFile(Database &database);

// Opens the people register file `path` into m_dbPeople and m_rsPeople;
// Message(27) with the path for a newer version, else Error(text) when it
// cannot (no message covers that).
Status OpenPeopleFile(CatalogState &state, const QString &path, bool readOnly);

// Writes the empty catalogue or people register to `path`, replacing the
// file's content; Error(text) when it cannot be written.
Status CreateCatalogFile(const QString &path);
Status CreatePeopleFile(const QString &path);

// The two files "Сжать БД" and "Сжать базу актеров" compact.
enum class CompactionKind
{
    Catalogue,
    People,
};

// Whether the file at `path` may be compacted now: Ok; Message(24) or (25)
// when it is read-only, Message(22) or (23) when locked (read-only first);
// a failure without message or text when no file is named.
Status CompactionRefusal(const CatalogState &state, CompactionKind kind, const QString &path);

// Closes the database, replaces its file at `path` by a checked, compacted
// copy and opens it again. Refuses as CompactionRefusal says. A compaction
// that fails leaves the file as it was and gives Error(why); the database is
// open again afterwards whenever the file can be opened. `setAside` gets the
// path of an earlier compacted copy of other content put aside ("" for none).
Status CompactDatabaseFile(CatalogState &state, CompactionKind kind, const QString &path,
                           QString *setAside = nullptr);

// A freshly opened table is never left empty: add one blank record and move
// to it. Error(the engine's text) when the record cannot be written.
Status ApplyBlankRecordRule(RecordCursor &cursor);

// A file's size in KB as the size labels show it: bytes / 1024, not rounded,
// with the system's decimal separator.
QString FileSizeKbText(const QString &path);
