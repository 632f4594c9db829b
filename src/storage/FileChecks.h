#pragma once

#include <QString>
#include <memory>

// The program's view of a database file on disk: whether it may be written,
// and the ".ldb" lock file that tells other instances it is open for writing.

// True when this user cannot write the file, when the file carries no write
// permission at all (the read-only attribute, honoured even by root), or when
// its folder cannot be written (the engine needs the folder for its journal).
bool IsFileReadOnly(const QString &path);

// The file's path with its extension replaced by ".ldb" (or ".ldb" appended
// when the file name has none).
QString LockFilePath(const QString &databasePath);

// True when the database's lock file exists and is held by another process.
// A lock file left by a process of this host that no longer runs is stale:
// it is removed and the answer is false. A lock held by this process is not
// "in use" either.
bool LockFileInUse(const QString &databasePath);

// Holds the lock file while a database is open for writing. Several holders
// in this process share one file, removed when the last is released.
class LockFileHolder
{
public:
    // Fails when another process holds the lock or the file cannot be made.
    static std::unique_ptr<LockFileHolder> Acquire(const QString &databasePath,
                                                   QString *error = nullptr);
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
