#pragma once

#include "platform/Status.h"

#include <QString>

#include <QStringList>

class RecordCursor;
class SqliteConnection;

// A database file is used only when it holds nothing but what this program
// makes: its one table (`table`), TvkMeta, the engine's own tables and indexes
// on plain columns of those tables. Triggers, views, other tables, virtual
// tables, generated columns, and indexes on expressions or with a WHERE clause
// would run code of the file's author whenever the program reads or writes.

// The source of a refusal for such objects (Status::source); `error` is
// kForeignObjectsText followed by their list, as `trigger "wipe", view "v"`.
constexpr const char *kForeignObjectsSource = "ForeignObjects";
constexpr const char *kForeignObjectsText = "The file holds objects this program does not make: ";

// Ok, or a failure naming the objects this program does not make; a file
// without the table at all fails as such, with no source.
Status CheckSchemaObjects(SqliteConnection &connection, const QString &table);

// The check every opening for writing makes, whatever the table: Ok, or a
// failure naming the objects that would run when the file is written.
Status CheckNoActiveObjects(SqliteConnection &connection);

// The list of objects of a refusal above, without its sentence.
QString ForeignObjectNames(const Status &status);

// Whether the file at `path` is a catalogue this program can open: the schema
// version one it knows or upgrades (else Message(27, path)), only its own
// objects, the columns of Storage in their order and a sound file. Anything
// else gives Message(20, what is wrong). The file is only read.
Status CheckCatalogCopy(const QString &path);

// True when the cursor's columns are `names`, in this order (case aside).
bool HasColumns(const RecordCursor &cursor, const QStringList &names);
