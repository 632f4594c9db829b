/*
 * Streams the names from Acter to a callback one row at a time, so no list of them is built here.
 */
#include "storage/ActerNames.h"

#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"

Status WalkActerNames(Database &database, const std::function<void(QString &&)> &name)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    std::unique_ptr<SqliteStatement> names;
    const Status status =
        connection->Prepare("SELECT " + SqliteQuoteName(ActerColumns()[0]) +
                                " FROM Acter ORDER BY " + SqliteQuoteName(ActerColumns()[3]),
                            names);
    if (!status)
        return status;
    SqliteStep step;
    // Both the end of the rows and a failure leave this loop, so the last step is tested below;
    // names handed over before a failure stay delivered.
    while ((step = names->Step()) == SqliteStep::Row)
        name(names->ColumnText(0));
    if (step == SqliteStep::Error)
        return Status::Error(names->ErrorText());
    return Status::Ok();
}
