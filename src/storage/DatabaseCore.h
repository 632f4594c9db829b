#pragma once

#include "platform/Sqlite.h"
#include "storage/FileChecks.h"

#include <QString>
#include <memory>

// What a database and its cursors share: the connection and the lock file.
// Closing the database closes the connection; cursors still holding the core
// then see it closed and fail their operations instead of touching freed handles.
struct DatabaseCore
{
    std::unique_ptr<SqliteConnection> connection;
    std::unique_ptr<LockFileHolder> lock;
    QString path;
    bool readOnly = true;

    bool IsOpen() const { return connection != nullptr; }
    void Close()
    {
        connection.reset();
        lock.reset();
    }
};
