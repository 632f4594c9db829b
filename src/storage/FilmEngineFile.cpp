/*
 * Puts a catalogue file, and the people register in a second file when there is one, behind the
 * FilmEngine interface. Opening sends server names to the server engine; for a path it opens both
 * files and reads the film table's schema before the engine is handed out. Film calls go to the
 * film store or straight to the catalogue's connection, people calls to the register's. A copy
 * keeps one transaction per file between BeginCopy and FinishCopy or AbandonCopy, and the copying
 * calls refuse to work without theirs. Row versions are 0 here, so the versioned calls only find
 * out whether the row still exists.
 */
#include "platform/Postgres.h"
#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/FilmEngine.h"

#include <QDir>
#include <QFileInfo>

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
    // Takes ownership of both databases. `catalogue` must not be null, since the methods use it
    // without a test; `people` may be null.
    FileEngine(std::unique_ptr<Database> catalogue, std::unique_ptr<Database> people)
        : m_catalogue(std::move(catalogue)), m_people(std::move(people))
    {
    }

    // Has to succeed before the engine is used: Schema() and CopyFilm work from what is read here.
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
    // Deletes the Storage row through the connection itself, so the closed and read-only cases are
    // tested here.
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
        // A DELETE that matches nothing is a success for SQLite, so the count of changed rows is
        // what reveals an unknown key.
        if (connection->Changes() == 0)
            return Status::Error(QStringLiteral("There is no film %1.").arg(key));
        return Status::Ok();
    }
    // The empty column set asks for no field: the read is there for its Status, an Error when the
    // film does not exist.
    Status ReadVersion(int64_t key, int64_t &version) override
    {
        version = 0;
        Film film;
        return ReadFilm(*m_catalogue, key, film, {});
    }
    // The caller's version is not compared, only set to 0. When the update fails, a second read
    // tells the reasons apart: if the film cannot be read either, the failure becomes a row
    // conflict that keeps the update's own text; if it can, the update's Status is returned
    // unchanged.
    Status UpdateIf(const Film &film, const FilmColumnSet &columns, int64_t &version) override
    {
        version = 0;
        Status status = UpdateFilm(*m_catalogue, film, columns);
        if (!status && !ReadVersion(film.key, version))
            return Status::Coded(kFilmRemovedElsewhere, QLatin1String(kRowConflictSource),
                                 status.error);
        return status;
    }
    Status RemoveIf(int64_t key, int64_t) override { return Remove(key); }
    Status WatchFilms() override { return Status::Ok(); }
    // Returns at once whatever wait is asked for, so a loop around it needs a pause of its own.
    // The list is cleared so that changes from an earlier call are not taken twice.
    Status TakeFilmChanges(int, QList<FilmChange> &changes) override
    {
        changes.clear();
        return Status::Ok();
    }
    int ChangeSocket() const override { return -1; }
    Status BeginSnapshot() override { return Status::Ok(); }
    void EndSnapshot() override {}

    // `films` is assigned even when the query fails, so only the Status tells an empty catalogue
    // from a failed count.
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

    Status WalkList(const std::function<void(int64_t, const FilmList::Fields &)> &row) override
    {
        return FilmList::Walk(*m_catalogue, row);
    }

    // True only when the register was given and its connection is open; BeginCopy relies on this
    // before it dereferences both.
    bool HasPeople() const override { return m_people && m_people->Connection(); }

    // The short form leaves Bio and Face out of the query, so pictures are not read for a plain
    // list of names; both fields then stay null.
    Status WalkPeople(const std::function<void(const Person &)> &row, bool everything) override
    {
        SqliteConnection *connection = m_people ? m_people->Connection() : nullptr;
        if (!connection)
            return Status::Error(QStringLiteral("The people register is not open."));
        std::unique_ptr<SqliteStatement> walk;
        Status status = connection->Prepare(
            everything ? "SELECT \"key\", Name, Bio, Face FROM Acter ORDER BY \"key\""
                       : "SELECT \"key\", Name FROM Acter ORDER BY \"key\"",
            walk);
        if (!status)
            return status;
        SqliteStep step;
        // One Person is filled again for each row, so the reference given to `row` holds its
        // values only during that call; a caller that keeps a person must copy it.
        Person person;
        while ((step = walk->Step()) == SqliteStep::Row)
        {
            person.key = walk->ColumnInt64(0);
            // An SQL NULL becomes a null string, and any stored text, even of length 0, a string
            // that is not null. The writers below turn null back into NULL, so a person read in
            // full and written again keeps the difference.
            person.Name = walk->ColumnIsNull(1) ? QString() : NonNull(walk->ColumnText(1));
            if (everything)
            {
                person.Bio = walk->ColumnIsNull(2) ? QString() : NonNull(walk->ColumnText(2));
                person.Face = walk->ColumnIsNull(3) ? QByteArray() : NonNull(walk->ColumnBlob(3));
            }
            row(person);
        }
        return step == SqliteStep::Error ? Status::Error(walk->ErrorText()) : Status::Ok();
    }
    // SQLite picks the key. LastInsertRowId reports the connection's latest insert, so it is read
    // before anything else can be inserted, and `key` is left alone when the insert fails.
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

    // Only tests that the person exists, since a file has no row versions. A Row means yes; a step
    // that ends without one means there is no such key, which is reported as an Error.
    Status ReadPersonVersion(int64_t key, int64_t &version) override
    {
        version = 0;
        SqliteConnection *connection = m_people ? m_people->Connection() : nullptr;
        if (!connection)
            return Status::Error(QStringLiteral("The people register is not open."));
        SqliteStatement *read = nullptr;
        Status status = connection->Cached("SELECT 1 FROM Acter WHERE \"key\" = ?1", read);
        if (!status)
            return status;
        read->BindInt64(1, key);
        const SqliteStep step = read->Step();
        if (step == SqliteStep::Error)
            return Status::Error(read->ErrorText());
        return step == SqliteStep::Row
                   ? Status::Ok()
                   : Status::Error(QStringLiteral("There is no person %1.").arg(key));
    }
    // All three columns are written, so `person` must have been read in full: one from the short
    // walk has a null Bio and Face, and saving it would erase those stored. The version passed in
    // is not compared.
    Status UpdatePersonIf(const Person &person, int64_t &version) override
    {
        version = 0;
        SqliteConnection *connection = m_people ? m_people->Connection() : nullptr;
        if (!connection)
            return Status::Error(QStringLiteral("The people register is not open."));
        if (m_people->IsReadOnly())
            return Status::Error(QStringLiteral("The people register is open read-only."));
        SqliteStatement *update = nullptr;
        Status status = connection->Cached(
            "UPDATE Acter SET Name = ?1, Bio = ?2, Face = ?3 WHERE \"key\" = ?4", update);
        if (!status)
            return status;
        person.Name.isNull() ? update->BindNull(1) : update->BindText(1, person.Name);
        person.Bio.isNull() ? update->BindNull(2) : update->BindText(2, person.Bio);
        person.Face.isNull() ? update->BindNull(3) : update->BindBlob(3, person.Face);
        update->BindInt64(4, person.key);
        if (update->Step() != SqliteStep::Done)
            return Status::Error(update->ErrorText());
        // SQLite counts a matched row as changed even when its values stay the same, so 0 can only
        // mean that the person is gone. People share the films' conflict code.
        if (connection->Changes() == 0)
            return Status::Coded(kFilmRemovedElsewhere, QLatin1String(kRowConflictSource),
                                 QStringLiteral("There is no person %1.").arg(person.key));
        return Status::Ok();
    }

    // The two files have separate connections, so each gets a transaction of its own. After an
    // Error part way, the transaction objects made so far are held until AbandonCopy drops them.
    Status BeginCopy() override
    {
        if (m_catalogue->IsReadOnly() || !m_catalogue->Connection())
            return Status::Error(QStringLiteral("The catalogue is open read-only."));
        Status status;
        m_filmCopy = std::make_unique<SqliteTransaction>(*m_catalogue->Connection());
        if (!(status = m_filmCopy->Begin()))
            return status;
        // Without a register m_peopleCopy stays null, and CopyPerson then answers with an Error
        // while films can still be copied.
        if (HasPeople())
        {
            m_peopleCopy = std::make_unique<SqliteTransaction>(*m_people->Connection());
            if (!(status = m_peopleCopy->Begin()))
                return status;
        }
        return Status::Ok();
    }
    Status CopyFilm(const Film &film) override
    {
        if (!m_filmCopy)
            return Status::Error(QStringLiteral("No copy is under way."));
        // Rows as they are: not the film store's writer, which would open a loan
        // for a borrower field the copy brings its own loans for.
        QByteArrayList names;
        QByteArrayList marks;
        std::vector<int> columns;
        // Columns this catalogue does not have are left out, and the marks count the columns kept,
        // not c. If 0 and 2 are present and 1 is not, `columns` is {0, 2} and the marks are ?1 and
        // ?2, so the binding loop below gives the value of column 2 to ?2.
        for (int c = 0; c < FilmColumn::kCount; ++c)
        {
            if (!m_schema.present[size_t(c)])
                continue;
            columns.push_back(c);
            names.append(SqliteQuoteName(FilmColumnName(c)));
            marks.append("?" + QByteArray::number(qsizetype(columns.size())));
        }
        // The text depends on the schema alone, so it is the same for each film of a copy and the
        // cached statement can serve them all.
        SqliteStatement *insert = nullptr;
        Status status = m_catalogue->Connection()->Cached(
            "INSERT INTO Storage (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
            insert);
        if (!status)
            return status;
        for (size_t i = 0; i < columns.size(); ++i)
            insert->BindVariant(int(i + 1), film.Value(columns[i]));
        if (insert->Step() != SqliteStep::Done)
            return Status::Error(insert->ErrorText());
        return Status::Ok();
    }
    // The key is written explicitly, so that the person keeps the one it had in the source
    // catalogue.
    Status CopyPerson(const Person &person) override
    {
        if (!m_peopleCopy)
            return Status::Error(QStringLiteral("The people register is not open."));
        std::unique_ptr<SqliteStatement> insert;
        Status status = m_people->Connection()->Prepare(
            "INSERT INTO Acter (Name, Bio, Face, \"key\") VALUES (?1, ?2, ?3, ?4)", insert);
        if (!status)
            return status;
        person.Name.isNull() ? insert->BindNull(1) : insert->BindText(1, person.Name);
        person.Bio.isNull() ? insert->BindNull(2) : insert->BindText(2, person.Bio);
        person.Face.isNull() ? insert->BindNull(3) : insert->BindBlob(3, person.Face);
        insert->BindInt64(4, person.key);
        if (insert->Step() != SqliteStep::Done)
            return Status::Error(insert->ErrorText());
        return Status::Ok();
    }
    // The column names are complete before the first call of `row`, so the callback may already
    // use them.
    Status WalkTable(const QString &table, QStringList &columns,
                     const std::function<void(const QVariantList &)> &row) override
    {
        columns.clear();
        SqliteConnection *connection = m_catalogue->Connection();
        if (!connection)
            return Closed();
        std::unique_ptr<SqliteStatement> info;
        Status status =
            connection->Prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid", info);
        if (!status)
            return status;
        info->BindText(1, table);
        QByteArrayList names;
        while (info->Step() == SqliteStep::Row)
        {
            columns.append(info->ColumnText(0));
            names.append(SqliteQuoteName(columns.last()));
        }
        if (columns.isEmpty())
            return Status::Ok(); // an older catalogue without that table
        std::unique_ptr<SqliteStatement> walk;
        // Names cannot be bound as parameters, so table and columns go into the text quoted. ORDER
        // BY 1 sorts by the first column, which makes the order of the rows repeatable where that
        // column is unique.
        if (!(status = connection->Prepare("SELECT " + names.join(", ") + " FROM " +
                                               SqliteQuoteName(table) + " ORDER BY 1",
                                           walk)))
            return status;
        QVariantList values;
        SqliteStep step;
        while ((step = walk->Step()) == SqliteStep::Row)
        {
            // The list is reused for each row, so the callback must copy the values it wants to
            // keep.
            values.clear();
            for (int c = 0; c < columns.size(); ++c)
                values.append(walk->ColumnVariant(c));
            row(values);
        }
        return step == SqliteStep::Error ? Status::Error(walk->ErrorText()) : Status::Ok();
    }
    // Values are matched to columns by position alone: with three columns the marks are ?1 to ?3,
    // and values[2] goes to ?3. The lists WalkTable gives already have this order. The row lands
    // in the catalogue's file, so it is the film transaction that must be open.
    Status CopyRow(const QString &table, const QStringList &columns,
                   const QVariantList &values) override
    {
        if (!m_filmCopy)
            return Status::Error(QStringLiteral("No copy is under way."));
        QByteArrayList names;
        QByteArrayList marks;
        for (int c = 0; c < columns.size(); ++c)
        {
            names.append(SqliteQuoteName(columns[c]));
            marks.append("?" + QByteArray::number(c + 1));
        }
        SqliteStatement *insert = nullptr;
        Status status = m_catalogue->Connection()->Cached("INSERT INTO " + SqliteQuoteName(table) +
                                                              " (" + names.join(", ") +
                                                              ") VALUES (" + marks.join(", ") + ")",
                                                          insert);
        if (!status)
            return status;
        for (int c = 0; c < values.size(); ++c)
            insert->BindVariant(c + 1, values[c]);
        if (insert->Step() != SqliteStep::Done)
            return Status::Error(insert->ErrorText());
        return Status::Ok();
    }
    Status FinishCopy() override
    {
        if (!m_filmCopy)
            return Status::Error(QStringLiteral("No copy is under way."));
        // People first: a register that fails leaves the films uncommitted too.
        Status status = m_peopleCopy ? m_peopleCopy->Commit() : Status::Ok();
        // Runs only when the register's commit succeeded or there was none to make.
        if (status)
            status = m_filmCopy->Commit();
        // Dropped after success and failure alike, so a copy ends here either way and a second
        // FinishCopy finds none under way.
        AbandonCopy();
        return status;
    }
    // Dropping a transaction object is what ends it; there is no explicit rollback. Calling this
    // with no copy under way does nothing.
    void AbandonCopy() override
    {
        m_filmCopy.reset();
        m_peopleCopy.reset();
    }

private:
    // Qt tells a null string from an empty one, and this class keeps null for SQL NULL alone; a
    // value the database does have must therefore never come out null.
    static QString NonNull(QString text)
    {
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    static QByteArray NonNull(QByteArray bytes) { return bytes.isNull() ? QByteArray("") : bytes; }

    // Members are destroyed in reverse order, so the transactions below go before the databases
    // whose connections they use. Keep the databases declared first.
    std::unique_ptr<Database> m_catalogue;
    // Null when there is no people register.
    std::unique_ptr<Database> m_people;
    // Read once by Init and not refreshed afterwards.
    FilmSchema m_schema;
    // Not null from BeginCopy until the copy is finished or abandoned; CopyFilm, CopyRow and
    // FinishCopy take that as the sign of a copy under way.
    std::unique_ptr<SqliteTransaction> m_filmCopy;
    std::unique_ptr<SqliteTransaction> m_peopleCopy;
};

} // namespace

// `engine` is set only when the schema could be read. On an Error it stays empty, and both
// databases, already moved in, are released with the engine that was not handed out.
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
    // An engine the caller still holds is released first, before its successor opens any file.
    engine.reset();
    if (IsServerCatalog(catalog))
        return ServerFilmEngine(catalog, readOnly, engine);
    std::unique_ptr<Database> database;
    Status status = Database::OpenDatabase(catalog, readOnly, database);
    if (!status)
        return status;
    std::unique_ptr<Database> people;
    // The register is looked for in the catalogue's own folder: /home/me/films.db leads to
    // /home/me/people.mdb.
    const QString peoplePath =
        QFileInfo(catalog).absoluteDir().filePath(QStringLiteral("people.mdb"));
    // A missing register is accepted, and the engine then has no people. One that exists but
    // cannot be opened fails the whole opening.
    if (QFileInfo::exists(peoplePath) &&
        !(status = Database::OpenDatabase(peoplePath, readOnly, people)))
        return status;
    return FileFilmEngine(std::move(database), std::move(people), engine);
}
