#pragma once

#include "platform/Status.h"

#include <QString>
#include <memory>

// The program's view of a database file on disk: whether it may be written,
// and the ".ldb" lock file that tells other instances it is open for writing.
// The lock is the system's advisory lock on that file, which ends with the
// process holding it; the host and process id written in it are for the user.

// True when this user cannot write the file, when the file carries no write
// permission at all (the read-only attribute, honoured even by root), or when
// its folder cannot be written (the engine needs the folder for its journal).
bool IsFileReadOnly(const QString &path);

// The file's path with its extension replaced by ".ldb" (or ".ldb" appended
// when the file name has none).
QString LockFilePath(const QString &databasePath);

// True when another process holds the database's lock. A lock file nobody
// holds (left by a process that ended, empty, naming anything at all) is no
// lock, and neither is one this process holds.
bool LockFileInUse(const QString &databasePath);

// Holds the lock file while a database is open for writing. Several holders
// in this process share one file, removed when the last is released.
class LockFileHolder
{
public:
    // Fails when another process holds the lock, or (with the system's reason)
    // when the lock file cannot be made or written.
    static Status Acquire(const QString &databasePath, std::unique_ptr<LockFileHolder> &holder);
    ~LockFileHolder();
    LockFileHolder(const LockFileHolder &) = delete;
    LockFileHolder &operator=(const LockFileHolder &) = delete;

    QString Path() const { return m_path; }

private:
    explicit LockFileHolder(const QString &path) : m_path(path) {}
    QString m_path;
};

// Flushes a file, and the folder that names it, to the disk.
bool SyncFileToDisk(const QString &path);
bool SyncFolderOf(const QString &path);
