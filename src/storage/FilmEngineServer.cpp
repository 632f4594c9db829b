#include "platform/MessageIds.h"
#include "platform/Postgres.h"
#include "storage/CatalogSchema.h"
#include "storage/FilmEngine.h"
#include "storage/ServerSchema.h"

#include <limits>
#include <vector>

namespace
{

// Rows fetched per round trip of a walk: the first ones show while the rest
// are still on their way, and a million films never sit in one result.
constexpr int kWalkChunk = 2000;

// The channel the film table's trigger notifies (see CreateServerCatalog).
constexpr const char *kFilmChannel = "tvk_films";

bool IsPicture(int column)
{
    return column >= FilmColumn::SnapShot1 && column <= FilmColumn::FrontFace;
}

std::vector<int> ColumnsOf(const FilmColumnSet &columns)
{
    std::vector<int> list;
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        if (columns.test(size_t(c)) && c != FilmColumn::Key)
            list.push_back(c);
    }
    return list;
}

QByteArray QuotedNames(const std::vector<int> &columns)
{
    QByteArray names = "\"key\"";
    for (int c : columns)
        names += ", " + PgQuoteName(FilmColumnName(c));
    return names;
}

QVariant ValueOf(const Film &film, int column)
{
    if (const QString *text = film.Text(column))
        return text->isNull() ? QVariant() : QVariant(*text);
    if (const QByteArray *bytes = film.Picture(column))
        return bytes->isNull() ? QVariant() : QVariant(*bytes);
    if (column == FilmColumn::FileLen && film.FileLen)
        return QVariant(qlonglong(*film.FileLen));
    return QVariant();
}

// Row `row` of `result` (the key, then `columns`) into `film`.
void TakeRow(const PgResult &result, int row, const std::vector<int> &columns, Film &film)
{
    film.key = result.Int64(row, 0);
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const int from = int(i + 1);
        const int column = columns[i];
        if (result.IsNull(row, from))
            film.SetValue(column, QVariant());
        else if (IsPicture(column))
            film.SetValue(column, result.Bytes(row, from));
        else if (column == FilmColumn::FileLen)
            film.SetValue(column, qlonglong(result.Int64(row, from)));
        else
            film.SetValue(column, result.Text(row, from));
    }
}

// The server keeps no NUL in a text: such a value is refused naming its column.
Status RefuseNul(const Film &film, const std::vector<int> &columns)
{
    for (int c : columns)
    {
        if (const QString *text = film.Text(c); text && text->contains(QChar(0)))
            return Status::Error(
                QStringLiteral("%1 holds a NUL character, which a server catalogue cannot store.")
                    .arg(FilmColumnName(c)));
    }
    return Status::Ok();
}

// "c1 = $1, ..., RowVersion + 1" for an UPDATE of `columns`, their values appended to `values`.
QByteArray SetClause(const Film &film, const std::vector<int> &columns, QVariantList &values)
{
    QByteArrayList sets;
    for (int c : columns)
    {
        values.append(ValueOf(film, c));
        sets.append(PgQuoteName(FilmColumnName(c)) + " = $" + QByteArray::number(values.size()));
    }
    sets.append("\"RowVersion\" = \"RowVersion\" + 1");
    return sets.join(", ");
}

Status NoFilm(int64_t key)
{
    return Status::Error(QStringLiteral("There is no film %1.").arg(key));
}

Status ReadOnly()
{
    return Status::Error(QStringLiteral("The catalogue is open read-only."));
}

class ServerEngine final : public FilmEngine
{
public:
    ServerEngine(std::unique_ptr<PgConnection> connection, const QString &name, bool readOnly)
        : m_connection(std::move(connection)), m_name(name), m_readOnly(readOnly)
    {
    }

    Status Init()
    {
        Status status = ReadServerFilmSchema(*m_connection, m_schema);
        if (!status)
            return status;
        PgResult meta;
        if (!(status = m_connection->Run(
                  "SELECT \"value\" FROM \"TvkMeta\" WHERE \"name\" = 'SchemaVersion'", {}, meta)))
            return status;
        if (meta.Rows() > 0 && meta.Text(0, 0).toInt() > kSchemaVersion)
            return Status::Message(kMsgNewerVersion, m_name);
        PgResult rights;
        if (!(status = m_connection->Run("SELECT has_table_privilege('\"Storage\"', 'INSERT') AND "
                                         "has_table_privilege('\"Storage\"', 'UPDATE') AND "
                                         "has_table_privilege('\"Storage\"', 'DELETE')",
                                         {}, rights)))
            return status;
        if (m_connection->IsReadOnly() || rights.Text(0, 0) != QLatin1String("t"))
            m_readOnly = true;
        return Status::Ok();
    }

    bool IsReadOnly() const override { return m_readOnly; }
    const FilmSchema &Schema() const override { return m_schema; }
    QString DisplayName() const override { return m_name; }

    Status Store(Film &film, const FilmColumnSet &columns, const FilmFit &fit) override
    {
        if (m_readOnly)
            return ReadOnly();
        const std::vector<int> list = ColumnsOf(columns);
        Film fitted = film;
        Status status = FitFilm(m_schema, fit, columns, fitted);
        if (!status || !(status = RefuseNul(fitted, list)))
            return status;
        QByteArrayList names;
        QByteArrayList marks;
        QVariantList values;
        for (int c : list)
        {
            names.append(PgQuoteName(FilmColumnName(c)));
            values.append(ValueOf(fitted, c));
            marks.append('$' + QByteArray::number(values.size()));
        }
        const QByteArray sql =
            list.empty() ? QByteArray("INSERT INTO \"Storage\" DEFAULT VALUES RETURNING \"key\"")
                         : "INSERT INTO \"Storage\" (" + names.join(", ") + ") VALUES (" +
                               marks.join(", ") + ") RETURNING \"key\"";
        PgResult result;
        if (!(status = m_connection->Run(sql, values, result)))
            return status;
        fitted.key = result.Int64(0, 0);
        film = std::move(fitted);
        return Status::Ok();
    }

    Status Update(const Film &film, const FilmColumnSet &columns) override
    {
        if (m_readOnly)
            return ReadOnly();
        const std::vector<int> list = ColumnsOf(columns);
        if (Status refused = RefuseNul(film, list); !refused)
            return refused;
        QVariantList values;
        const QByteArray sets = SetClause(film, list, values);
        values.append(qlonglong(film.key));
        PgResult result;
        Status status = m_connection->Run("UPDATE \"Storage\" SET " + sets + " WHERE \"key\" = $" +
                                              QByteArray::number(values.size()),
                                          values, result);
        if (!status)
            return status;
        return result.Affected() == 0 ? NoFilm(film.key) : Status::Ok();
    }

    Status Read(int64_t key, Film &film, const FilmColumnSet &columns) override
    {
        const std::vector<int> list = ColumnsOf(columns);
        PgResult result;
        Status status = m_connection->Run("SELECT " + QuotedNames(list) +
                                              " FROM \"Storage\" WHERE \"key\" = $1",
                                          {qlonglong(key)}, result);
        if (!status)
            return status;
        if (result.Rows() == 0)
            return NoFilm(key);
        film = Film();
        TakeRow(result, 0, list, film);
        return Status::Ok();
    }

    Status Walk(const FilmColumnSet &columns, const std::function<void(const Film &)> &row) override
    {
        const std::vector<int> list = ColumnsOf(columns);
        bool pictures = false;
        for (int c : list)
            pictures = pictures || IsPicture(c);
        // Pictures make rows large: fewer of them per fetch.
        const int chunk = pictures ? kWalkChunk / 20 : kWalkChunk;
        const QByteArray sql = "SELECT " + QuotedNames(list) +
                               " FROM \"Storage\" WHERE \"key\" > $1 ORDER BY \"key\" LIMIT " +
                               QByteArray::number(chunk);
        qlonglong after = std::numeric_limits<qlonglong>::min();
        Film film;
        for (;;)
        {
            PgResult result;
            Status status = m_connection->Run(sql, {after}, result);
            if (!status)
                return status;
            for (int r = 0; r < result.Rows(); ++r)
            {
                TakeRow(result, r, list, film);
                row(film);
            }
            if (result.Rows() < chunk)
                return Status::Ok();
            after = film.key;
        }
    }

    Status Remove(int64_t key) override
    {
        if (m_readOnly)
            return ReadOnly();
        PgResult result;
        Status status = m_connection->Run("DELETE FROM \"Storage\" WHERE \"key\" = $1",
                                          {qlonglong(key)}, result);
        if (!status)
            return status;
        return result.Affected() == 0 ? NoFilm(key) : Status::Ok();
    }

    Status ReadVersion(int64_t key, int64_t &version) override
    {
        PgResult result;
        Status status = m_connection->Run(
            "SELECT \"RowVersion\" FROM \"Storage\" WHERE \"key\" = $1", {qlonglong(key)}, result);
        if (!status)
            return status;
        if (result.Rows() == 0)
            return NoFilm(key);
        version = result.Int64(0, 0);
        return Status::Ok();
    }

    Status UpdateIf(const Film &film, const FilmColumnSet &columns, int64_t &version) override
    {
        if (m_readOnly)
            return ReadOnly();
        const std::vector<int> list = ColumnsOf(columns);
        if (Status refused = RefuseNul(film, list); !refused)
            return refused;
        QVariantList values;
        const QByteArray sets = SetClause(film, list, values);
        values.append(qlonglong(film.key));
        values.append(qlonglong(version));
        PgResult result;
        // One statement: the comparison and the write are one step for the server.
        Status status = m_connection->Run(
            "UPDATE \"Storage\" SET " + sets + " WHERE \"key\" = $" +
                QByteArray::number(values.size() - 1) + " AND \"RowVersion\" = $" +
                QByteArray::number(values.size()) + " RETURNING \"RowVersion\"",
            values, result);
        if (!status)
            return status;
        if (result.Rows() == 1)
        {
            version = result.Int64(0, 0);
            return Status::Ok();
        }
        return Conflict(film.key);
    }

    Status RemoveIf(int64_t key, int64_t version) override
    {
        if (m_readOnly)
            return ReadOnly();
        PgResult result;
        Status status =
            m_connection->Run("DELETE FROM \"Storage\" WHERE \"key\" = $1 AND \"RowVersion\" = $2",
                              {qlonglong(key), qlonglong(version)}, result);
        if (!status)
            return status;
        return result.Affected() == 1 ? Status::Ok() : Conflict(key);
    }

    Status WatchFilms() override
    {
        m_heardSince = m_connection->Reconnections();
        return m_connection->Listen(QLatin1String(kFilmChannel));
    }

    Status TakeFilmChanges(int waitMs, QList<FilmChange> &changes) override
    {
        changes.clear();
        QList<QPair<QString, QString>> notifications;
        Status status = m_connection->TakeNotifications(waitMs, notifications);
        if (!status)
            return status;
        if (m_connection->Reconnections() != m_heardSince)
        {
            m_heardSince = m_connection->Reconnections();
            changes.append({FilmChange::Missed, 0});
        }
        for (const auto &[channel, payload] : notifications)
        {
            // "added 12", "changed 12", "removed 12", as the table's trigger sends them.
            const QStringList words = payload.split(QLatin1Char(' '));
            bool number = false;
            const int64_t key = words.value(1).toLongLong(&number);
            if (channel != QLatin1String(kFilmChannel) || words.size() != 2 || !number)
                continue;
            if (words[0] == QLatin1String("added"))
                changes.append({FilmChange::Added, key});
            else if (words[0] == QLatin1String("changed"))
                changes.append({FilmChange::Changed, key});
            else if (words[0] == QLatin1String("removed"))
                changes.append({FilmChange::Removed, key});
        }
        return Status::Ok();
    }

    int ChangeSocket() const override { return m_connection->Socket(); }

    Status BeginSnapshot() override
    {
        if (m_snapshot)
            return Status::Error(QStringLiteral("A snapshot is open already."));
        m_snapshot = std::make_unique<PgTransaction>(*m_connection);
        Status status = m_snapshot->Begin();
        if (status)
            status =
                m_connection->Execute("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        // The snapshot is taken by the first statement, not by BEGIN.
        if (status)
            status = m_connection->Execute("SELECT 1");
        if (!status)
            m_snapshot.reset();
        return status;
    }

    void EndSnapshot() override { m_snapshot.reset(); }

    Status Count(int64_t &films) override
    {
        PgResult result;
        Status status = m_connection->Run("SELECT count(*) FROM \"Storage\"", {}, result);
        films = status ? result.Int64(0, 0) : 0;
        return status;
    }

    Status WalkList(const std::function<void(int64_t, const FilmList::Fields &)> &row) override
    {
        FilmList::Fields fields;
        FilmColumnSet columns;
        for (int c = 0; c < FilmList::kFields; ++c)
            columns.set(size_t(c));
        return Walk(columns, [&](const Film &film) {
            for (int c = 0; c < FilmList::kFields; ++c)
                fields[size_t(c)] = film.Value(c);
            row(film.key, fields);
        });
    }

    bool HasPeople() const override { return true; }

    Status WalkPeople(const std::function<void(const Person &)> &row, bool everything) override
    {
        const QByteArray sql = everything
                                   ? "SELECT \"key\", \"Name\", \"Bio\", \"Face\" FROM "
                                     "\"Acter\" WHERE \"key\" > $1 ORDER BY \"key\" LIMIT 200"
                                   : "SELECT \"key\", \"Name\" FROM \"Acter\" WHERE \"key\" > $1 "
                                     "ORDER BY \"key\" LIMIT 2000";
        const int chunk = everything ? 200 : 2000;
        qlonglong after = std::numeric_limits<qlonglong>::min();
        Person person;
        for (;;)
        {
            PgResult result;
            Status status = m_connection->Run(sql, {after}, result);
            if (!status)
                return status;
            for (int r = 0; r < result.Rows(); ++r)
            {
                person.key = result.Int64(r, 0);
                person.Name = result.IsNull(r, 1) ? QString() : NonNull(result.Text(r, 1));
                if (everything)
                {
                    person.Bio = result.IsNull(r, 2) ? QString() : NonNull(result.Text(r, 2));
                    person.Face = result.IsNull(r, 3) ? QByteArray() : result.Bytes(r, 3);
                }
                row(person);
            }
            if (result.Rows() < chunk)
                return Status::Ok();
            after = person.key;
        }
    }

    Status ReadPersonVersion(int64_t key, int64_t &version) override
    {
        PgResult result;
        Status status = m_connection->Run("SELECT \"RowVersion\" FROM \"Acter\" WHERE \"key\" = $1",
                                          {qlonglong(key)}, result);
        if (!status)
            return status;
        if (result.Rows() == 0)
            return Status::Error(QStringLiteral("There is no person %1.").arg(key));
        version = result.Int64(0, 0);
        return Status::Ok();
    }

    Status UpdatePersonIf(const Person &person, int64_t &version) override
    {
        if (m_readOnly)
            return Status::Error(QStringLiteral("The people register is open read-only."));
        PgResult result;
        Status status = m_connection->Run(
            "UPDATE \"Acter\" SET \"Name\" = $1, \"Bio\" = $2, \"Face\" = $3, "
            "\"RowVersion\" = \"RowVersion\" + 1 WHERE \"key\" = $4 AND \"RowVersion\" = $5 "
            "RETURNING \"RowVersion\"",
            {person.Name.isNull() ? QVariant() : QVariant(person.Name),
             person.Bio.isNull() ? QVariant() : QVariant(person.Bio),
             person.Face.isNull() ? QVariant() : QVariant(person.Face), qlonglong(person.key),
             qlonglong(version)},
            result);
        if (!status)
            return status;
        if (result.Rows() == 1)
        {
            version = result.Int64(0, 0);
            return Status::Ok();
        }
        int64_t now = 0;
        if (!ReadPersonVersion(person.key, now))
            return Status::Coded(
                kFilmRemovedElsewhere, QLatin1String(kRowConflictSource),
                QStringLiteral("Person %1 was removed by another program.").arg(person.key));
        return Status::Coded(
            kFilmChangedElsewhere, QLatin1String(kRowConflictSource),
            QStringLiteral("Person %1 was changed by another program (version %2).")
                .arg(person.key)
                .arg(now));
    }

    Status BeginCopy() override
    {
        if (m_readOnly)
            return ReadOnly();
        m_copy = std::make_unique<PgTransaction>(*m_connection);
        return m_copy->Begin();
    }

    Status CopyFilm(const Film &film) override
    {
        if (!m_copy)
            return Status::Error(QStringLiteral("No copy is under way."));
        QByteArrayList names;
        QByteArrayList marks;
        QVariantList values;
        for (int c = 0; c < FilmColumn::kCount; ++c)
        {
            if (c == FilmColumn::Key || !m_schema.present[size_t(c)])
                continue;
            names.append(PgQuoteName(FilmColumnName(c)));
            values.append(ValueOf(film, c));
            marks.append('$' + QByteArray::number(values.size()));
        }
        names.append("\"key\"");
        values.append(qlonglong(film.key));
        marks.append('$' + QByteArray::number(values.size()));
        return m_connection->Run("INSERT INTO \"Storage\" (" + names.join(", ") + ") VALUES (" +
                                     marks.join(", ") + ")",
                                 values);
    }

    Status CopyPerson(const Person &person) override
    {
        if (!m_copy)
            return Status::Error(QStringLiteral("No copy is under way."));
        return m_connection->Run(
            "INSERT INTO \"Acter\" (\"Name\", \"Bio\", \"Face\", \"key\") VALUES ($1, $2, $3, $4)",
            {person.Name.isNull() ? QVariant() : QVariant(person.Name),
             person.Bio.isNull() ? QVariant() : QVariant(person.Bio),
             person.Face.isNull() ? QVariant() : QVariant(person.Face), qlonglong(person.key)});
    }

    Status WalkTable(const QString &table, QStringList &columns,
                     const std::function<void(const QVariantList &)> &row) override
    {
        columns.clear();
        PgResult info;
        Status status = m_connection->Run(
            "SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1 ORDER BY ordinal_position",
            {table}, info);
        if (!status)
            return status;
        QByteArrayList names;
        QStringList types;
        for (int r = 0; r < info.Rows(); ++r)
        {
            // The server's own row version stays on the server.
            if (info.Text(r, 0) == QLatin1String("RowVersion"))
                continue;
            columns.append(info.Text(r, 0));
            types.append(info.Text(r, 1));
            names.append(PgQuoteName(columns.last()));
        }
        if (columns.isEmpty())
            return Status::Ok(); // an older catalogue without that table
        PgResult rows;
        if (!(status = m_connection->Run("SELECT " + names.join(", ") + " FROM " +
                                             PgQuoteName(table) + " ORDER BY 1",
                                         {}, rows)))
            return status;
        QVariantList values;
        for (int r = 0; r < rows.Rows(); ++r)
        {
            values.clear();
            for (int c = 0; c < columns.size(); ++c)
            {
                if (rows.IsNull(r, c))
                    values.append(QVariant());
                else if (types[c] == QLatin1String("bytea"))
                    values.append(rows.Bytes(r, c));
                else if (types[c].contains(QLatin1String("int")))
                    values.append(qlonglong(rows.Int64(r, c)));
                else if (types[c] == QLatin1String("double precision"))
                    values.append(rows.Text(r, c).toDouble());
                else
                    values.append(NonNull(rows.Text(r, c)));
            }
            row(values);
        }
        return Status::Ok();
    }

    Status CopyRow(const QString &table, const QStringList &columns,
                   const QVariantList &values) override
    {
        if (!m_copy)
            return Status::Error(QStringLiteral("No copy is under way."));
        QByteArrayList names;
        QByteArrayList marks;
        for (int c = 0; c < columns.size(); ++c)
        {
            names.append(PgQuoteName(columns[c]));
            marks.append('$' + QByteArray::number(c + 1));
        }
        if (columns.contains(QStringLiteral("key")) && !m_keyedTables.contains(table))
            m_keyedTables.append(table);
        return m_connection->Run("INSERT INTO " + PgQuoteName(table) + " (" + names.join(", ") +
                                     ") VALUES (" + marks.join(", ") + ")",
                                 values);
    }

    Status FinishCopy() override
    {
        if (!m_copy)
            return Status::Error(QStringLiteral("No copy is under way."));
        // Keys given by the copy: new rows must be numbered after them (and
        // never below what the sequence gave already).
        Status status;
        QStringList tables = {QStringLiteral("Storage"), QStringLiteral("Acter")};
        tables += m_keyedTables;
        m_keyedTables.clear();
        for (const QString &name : tables)
        {
            const QByteArray table = name.toUtf8();
            status = m_connection->Run("SELECT setval(pg_get_serial_sequence($1, 'key'), "
                                       "GREATEST((SELECT max(\"key\") FROM \"" +
                                           QByteArray(table) +
                                           "\"), pg_sequence_last_value(pg_get_serial_sequence("
                                           "$1, 'key')::regclass), 1))",
                                       {QString::fromUtf8(PgQuoteName(name))});
            if (!status)
                break;
        }
        if (status)
            status = m_copy->Commit();
        m_copy.reset();
        return status;
    }

    void AbandonCopy() override { m_copy.reset(); }

    Status AddPerson(const QString &name, int64_t &key) override
    {
        if (m_readOnly)
            return Status::Error(QStringLiteral("The people register is open read-only."));
        PgResult result;
        Status status = m_connection->Run(
            "INSERT INTO \"Acter\" (\"Name\") VALUES ($1) RETURNING \"key\"", {name}, result);
        if (status)
            key = result.Int64(0, 0);
        return status;
    }

private:
    // Why a save with a version was refused: the film is gone, or at another version.
    Status Conflict(int64_t key)
    {
        int64_t now = 0;
        const Status there = ReadVersion(key, now);
        if (!there && there.error == NoFilm(key).error)
            return Status::Coded(
                kFilmRemovedElsewhere, QLatin1String(kRowConflictSource),
                QStringLiteral("Film %1 was removed by another program.").arg(key));
        if (!there)
            return there;
        return Status::Coded(kFilmChangedElsewhere, QLatin1String(kRowConflictSource),
                             QStringLiteral("Film %1 was changed by another program (version %2).")
                                 .arg(key)
                                 .arg(now));
    }

    static QString NonNull(QString text)
    {
        return text.isNull() ? QString(QLatin1String("")) : text;
    }

    std::unique_ptr<PgConnection> m_connection;
    std::unique_ptr<PgTransaction> m_copy;
    std::unique_ptr<PgTransaction> m_snapshot;
    int m_heardSince = 0;      // the reconnections the watch has told of
    QStringList m_keyedTables; // the other tables a copy wrote keys into
    QString m_name;
    bool m_readOnly;
    FilmSchema m_schema;
};

} // namespace

Status ServerFilmEngine(const QString &uri, bool readOnly, std::unique_ptr<FilmEngine> &engine)
{
    engine.reset();
    std::unique_ptr<PgConnection> connection;
    const QString name = ServerCatalogDisplayName(uri);
    Status status = PgConnection::Open(uri, connection);
    if (!status)
        return status;
    auto opened = std::make_unique<ServerEngine>(std::move(connection), name, readOnly);
    if (!(status = opened->Init()))
        return status;
    engine = std::move(opened);
    return Status::Ok();
}
