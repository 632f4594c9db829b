#include "storage/FilmList.h"

#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"

#include <QFile>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace FilmList
{
namespace
{

QByteArray ColumnList()
{
    QByteArrayList names;
    for (int column = 0; column < kFields; ++column)
        names.append(SqliteQuoteName(FilmColumnName(column)));
    return names.join(", ");
}

} // namespace

bool HasIndex(SqliteConnection &connection)
{
    QVariant found;
    return connection
               .QueryValue(
                   "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ListCover'",
                   found)
               .IsOk() &&
           found.toLongLong() > 0;
}

QByteArray IndexSql()
{
    return "CREATE INDEX IF NOT EXISTS \"ListCover\" ON Storage (\"key\", " + ColumnList() + ")";
}

Status CreateIndex(SqliteConnection &connection)
{
    return connection.Execute(IndexSql());
}

QByteArray WalkSql(bool indexed)
{
    // INDEXED BY makes SQLite refuse the statement when the index is absent, so `indexed` must be
    // true only for a file that has it.
    return "SELECT \"key\", " + ColumnList() + " FROM Storage" +
           (indexed ? " INDEXED BY \"ListCover\"" : "") + " ORDER BY \"key\"";
}

namespace
{

// The index's pages lie a few pages apart all through a file without
// pictures, and the system reads such a walk page by page from the disk (its
// readahead takes it for random reads, and asked for a whole file it reads
// only its window). A thread asks for the file in runs of that window, from
// the start, while the walk goes on; the walk then finds its pages read in
// long runs, and waits at its end for the last asks (on a cold disk the file
// is read by then; on a warm one each ask returns at once). Not done for a
// file of pictures, which would be read whole for a small part of it.
class ReadAhead
{
public:
    ReadAhead(SqliteConnection &connection, const QString &path)
    {
        QVariant pages, pageSize, films;
        if (!connection.QueryValue("PRAGMA page_count", pages) ||
            !connection.QueryValue("PRAGMA page_size", pageSize) ||
            !connection.QueryValue("SELECT max(\"key\") FROM Storage", films) ||
            films.toLongLong() <= 0)
            return;
        const int64_t size = pages.toLongLong() * pageSize.toLongLong();
        if (size / films.toLongLong() > kReadAheadBytes)
            return;
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return; // only a hint: the walk reads the file anyway
        m_thread = std::thread([this, size] {
            constexpr int64_t kRun = 256 * 1024;
            for (int64_t at = 0; at < size; at += kRun)
                (void)::posix_fadvise(m_fd, at, kRun, POSIX_FADV_WILLNEED);
        });
    }
    ~ReadAhead()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

private:
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace

Status Walk(Database &database, const std::function<void(int64_t key, const Fields &)> &row)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    const ReadAhead ahead(*connection, database.Path());
    std::unique_ptr<SqliteStatement> walk;
    const Status status = connection->Prepare(WalkSql(HasIndex(*connection)), walk);
    if (!status)
        return status;
    Fields fields;
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
    {
        for (int i = 0; i < kFields; ++i)
            fields[size_t(i)] = walk->ColumnVariant(i + 1);
        row(walk->ColumnInt64(0), fields);
    }
    if (step == SqliteStep::Error)
        return Status::Error(walk->ErrorText());
    return Status::Ok();
}

Status ReadOne(Database &database, int64_t key, Fields &fields, bool &found)
{
    found = false;
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    SqliteStatement *read = nullptr;
    const Status status =
        connection->Cached("SELECT " + ColumnList() + " FROM Storage WHERE \"key\" = ?1", read);
    if (!status)
        return status;
    read->BindInt64(1, key);
    const SqliteStep step = read->Step();
    if (step == SqliteStep::Row)
    {
        found = true;
        for (int i = 0; i < kFields; ++i)
            fields[size_t(i)] = read->ColumnVariant(i);
    }
    const QString error = step == SqliteStep::Error ? read->ErrorText() : QString();
    read->Reset();
    return error.isEmpty() ? Status::Ok() : Status::Error(error);
}

int64_t RowValues::Key() const
{
    return m_statement.ColumnInt64(0);
}

bool RowValues::IsNull(int column) const
{
    return m_statement.ColumnIsNull(column + 1);
}

bool RowValues::IsBlob(int column) const
{
    return m_statement.ColumnType(column + 1) == SqliteType::Blob;
}

bool RowValues::IsText(int column) const
{
    return m_statement.ColumnType(column + 1) == SqliteType::Text;
}

QByteArrayView RowValues::Utf8(int column) const
{
    return m_statement.ColumnUtf8(column + 1);
}

QVariant RowValues::Value(int column) const
{
    return m_statement.ColumnVariant(column + 1);
}

Status WalkRows(Database &database, const QStringList &columns,
                const std::function<void(const RowValues &)> &row)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    QByteArrayList names;
    for (const QString &column : columns)
        names.append(SqliteQuoteName(column));
    std::unique_ptr<SqliteStatement> walk;
    const Status status = connection->Prepare(
        "SELECT \"key\", " + names.join(", ") + " FROM Storage ORDER BY \"key\"", walk);
    if (!status)
        return status;
    const RowValues values(*walk);
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
        row(values);
    if (step == SqliteStep::Error)
        return Status::Error(walk->ErrorText());
    return Status::Ok();
}

Status WalkColumns(Database &database, const QStringList &columns,
                   const std::function<void(int64_t key, const QVariantList &)> &row)
{
    QVariantList values;
    return WalkRows(database, columns, [&](const RowValues &walked) {
        values.clear();
        for (int i = 0; i < columns.size(); ++i)
            values.append(walked.Value(i));
        row(walked.Key(), values);
    });
}

} // namespace FilmList
