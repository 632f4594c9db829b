#include "platform/Postgres.h"
#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/FilmEngine.h"

namespace
{

Status Closed()
{
    return Status::Error(QStringLiteral("The catalogue is closed."));
}

// The catalogue file through the film store's own functions.
class FileEngine final : public FilmEngine
{
public:
    FileEngine(std::unique_ptr<Database> catalogue, std::unique_ptr<Database> people)
        : m_catalogue(std::move(catalogue)), m_people(std::move(people))
    {
    }

    Status Init() { return FilmSchema::Read(*m_catalogue, m_schema); }

    bool IsReadOnly() const override { return m_catalogue->IsReadOnly(); }
    const FilmSchema &Schema() const override { return m_schema; }
    QString DisplayName() const override { return m_catalogue->Path(); }

    Status Store(Film &film, const FilmColumnSet &columns, const FilmFit &fit) override
    {
        return StoreFilm(*m_catalogue, film, columns, fit);
    }
    Status Update(const Film &film, const FilmColumnSet &columns) override
    {
        return UpdateFilm(*m_catalogue, film, columns);
    }
    Status Read(int64_t key, Film &film, const FilmColumnSet &columns) override
    {
        return ReadFilm(*m_catalogue, key, film, columns);
    }
    Status Walk(const FilmColumnSet &columns, const std::function<void(const Film &)> &row) override
    {
        return WalkFilms(*m_catalogue, columns, row);
    }
    Status Remove(int64_t key) override
    {
        SqliteConnection *connection = m_catalogue->Connection();
        if (!connection)
            return Closed();
        if (m_catalogue->IsReadOnly())
            return Status::Error(QStringLiteral("The catalogue is open read-only."));
        SqliteStatement *remove = nullptr;
        Status status = connection->Cached("DELETE FROM Storage WHERE \"key\" = ?1", remove);
        if (!status)
            return status;
        remove->BindInt64(1, key);
        if (remove->Step() != SqliteStep::Done)
            return Status::Error(remove->ErrorText());
        if (connection->Changes() == 0)
            return Status::Error(QStringLiteral("There is no film %1.").arg(key));
        return Status::Ok();
    }
    Status Count(int64_t &films) override
    {
        SqliteConnection *connection = m_catalogue->Connection();
        if (!connection)
            return Closed();
        QVariant value;
        Status status = connection->QueryValue("SELECT count(*) FROM Storage", value);
        films = value.toLongLong();
        return status;
    }

    Status WalkPeople(const std::function<void(int64_t, const QString &)> &row) override
    {
        SqliteConnection *connection = m_people ? m_people->Connection() : nullptr;
        if (!connection)
            return Status::Error(QStringLiteral("The people register is not open."));
        std::unique_ptr<SqliteStatement> walk;
        Status status =
            connection->Prepare("SELECT \"key\", Name FROM Acter ORDER BY \"key\"", walk);
        if (!status)
            return status;
        SqliteStep step;
        while ((step = walk->Step()) == SqliteStep::Row)
            row(walk->ColumnInt64(0), walk->ColumnText(1));
        return step == SqliteStep::Error ? Status::Error(walk->ErrorText()) : Status::Ok();
    }
    Status AddPerson(const QString &name, int64_t &key) override
    {
        SqliteConnection *connection = m_people ? m_people->Connection() : nullptr;
        if (!connection)
            return Status::Error(QStringLiteral("The people register is not open."));
        if (m_people->IsReadOnly())
            return Status::Error(QStringLiteral("The people register is open read-only."));
        std::unique_ptr<SqliteStatement> insert;
        Status status = connection->Prepare("INSERT INTO Acter (Name) VALUES (?1)", insert);
        if (!status)
            return status;
        insert->BindText(1, name);
        if (insert->Step() != SqliteStep::Done)
            return Status::Error(insert->ErrorText());
        key = connection->LastInsertRowId();
        return Status::Ok();
    }

private:
    std::unique_ptr<Database> m_catalogue;
    std::unique_ptr<Database> m_people;
    FilmSchema m_schema;
};

} // namespace

Status FileFilmEngine(std::unique_ptr<Database> catalogue, std::unique_ptr<Database> people,
                      std::unique_ptr<FilmEngine> &engine)
{
    engine.reset();
    if (!catalogue)
        return Closed();
    auto opened = std::make_unique<FileEngine>(std::move(catalogue), std::move(people));
    Status status = opened->Init();
    if (status)
        engine = std::move(opened);
    return status;
}

Status OpenFilmEngine(const QString &catalog, bool readOnly, std::unique_ptr<FilmEngine> &engine)
{
    engine.reset();
    if (IsServerCatalog(catalog))
        return ServerFilmEngine(catalog, readOnly, engine);
    std::unique_ptr<Database> database;
    Status status = Database::OpenDatabase(catalog, readOnly, database);
    if (!status)
        return status;
    return FileFilmEngine(std::move(database), nullptr, engine);
}
