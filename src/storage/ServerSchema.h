#pragma once

#include "platform/Status.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

class PgConnection;
struct FilmSchema;

// The statements that make the catalogue's tables on a server, translated
// from the tables of the program's own empty catalogue and people register,
// so a table added there is made on a server too. Every table with a key gets
// a row version (RowVersion, 1 for a new row). TvkMeta carries the schema
// version, as in a file.
Status ServerSchemaStatements(QByteArrayList &statements);

// The names of the tables a server catalogue holds, TvkMeta last.
Status ServerTableNames(QStringList &tables);

// Makes the tables in an empty database, in one transaction; refused when the
// database already holds a film table.
Status CreateServerCatalog(PgConnection &connection);

// Reads the film table's columns, widths and ranges from the server.
Status ReadServerFilmSchema(PgConnection &connection, FilmSchema &schema);
