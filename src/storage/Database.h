#pragma once

#include <QString>
#include <memory>

class RecordCursor;
struct sqlite3;

// An open catalogue or people database file: DAO's database object over SQLite.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens `path`; on failure returns nullptr and sets `error` to the engine's text.
    // Opening for writing creates the lock file, closing removes it.
    static std::unique_ptr<Database> OpenDatabase(const QString &path, bool readOnly,
                                                  QString *error = nullptr);
    // Writes a compacted, checked copy of `source` to `destination`.
    static bool CompactDatabase(const QString &source, const QString &destination,
                                QString *error = nullptr);

    // A table cursor in key order ("Storage" or "Acter"); nullptr when the table is missing.
    std::unique_ptr<RecordCursor> OpenRecordset(const QString &table, QString *error = nullptr);
    void Close();

    bool IsReadOnly() const;
    QString Path() const;

private:
    Database();
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class RecordCursor;
};

// Template ids: the empty catalogue and the empty people register.
enum TemplateId
{
    kCatalogTemplate = 101,
    kPeopleTemplate = 102,
};

// Writes the template's bytes to `path`, replacing the file's content.
bool WriteTemplate(int id, const QString &path, QString *error = nullptr);
