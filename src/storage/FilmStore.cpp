/*
 * Moves films between Film objects and the Storage table, either by SQL statements or through a
 * RecordCursor. A set of column numbers picks what is read or written, and Film's accessors map
 * each number to its member. Before a film is added, FilmSchema takes the table's limits from its
 * definition and FitFilm cuts or refuses what exceeds them. FilmWriter needs a successful Open
 * before Add; StoreFilm wraps both in a transaction, and AddFilm does the like with a cursor's
 * pending record. NULL and empty text are kept apart all the way: a null QString or QByteArray
 * stands for NULL.
 */
#include "storage/FilmStore.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/DatabaseCore.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"
#include "storage/RecordCursorImpl.h"

#include <QRegularExpression>

namespace
{

bool IsPicture(int column)
{
    // Relies on the picture columns being numbered in one run, with FrontFace as the last.
    return column >= FilmColumn::SnapShot1 && column <= FilmColumn::FrontFace;
}

// An empty text read from the engine stays apart from NULL.
QString NonNullText(QString text)
{
    // Bind writes a null string as NULL, so without this an empty text would come back from a read
    // and be saved as NULL.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

QByteArray NonNullBytes(QByteArray bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

// The list is in ascending column order, and its positions number the SQL: entry i is bound as
// parameter i + 1, and is result column i + 1 where the key is selected first.
std::vector<int> ColumnsOf(const FilmColumnSet &columns)
{
    std::vector<int> list;
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        if (columns.test(size_t(c)))
            list.push_back(c);
    }
    return list;
}

QByteArray QuotedNames(const std::vector<int> &columns)
{
    QByteArrayList names;
    for (int c : columns)
        names.append(SqliteQuoteName(FilmColumnName(c)));
    return names.join(", ");
}

// Text and pictures are tried first because their accessors answer null for other columns. A
// FileLen without a value and a key of 0 both go in as NULL.
void Bind(SqliteStatement &statement, int parameter, const Film &film, int column)
{
    if (const QString *text = film.Text(column))
    {
        if (text->isNull())
            statement.BindNull(parameter);
        else
            statement.BindText(parameter, *text);
    }
    else if (const QByteArray *bytes = film.Picture(column))
    {
        if (bytes->isNull())
            statement.BindNull(parameter);
        else
            statement.BindBlob(parameter, *bytes);
    }
    else if (column == FilmColumn::FileLen && film.FileLen)
        statement.BindInt64(parameter, *film.FileLen);
    else if (column == FilmColumn::Key && film.key != 0)
        statement.BindInt64(parameter, film.key);
    else
        statement.BindNull(parameter);
}

// Column `from` of the statement's row into `column` of the film.
void Take(const SqliteStatement &statement, int from, Film &film, int column)
{
    // NULL must be sorted out first, since the NonNull helpers below would turn it into an empty
    // value.
    if (statement.ColumnIsNull(from))
    {
        film.SetValue(column, QVariant());
        return;
    }
    if (QString *text = film.Text(column))
        *text = NonNullText(statement.ColumnText(from));
    else if (QByteArray *bytes = film.Picture(column))
        *bytes = NonNullBytes(statement.ColumnBlob(from));
    else
        film.SetValue(column, statement.ColumnVariant(from));
}

Status Closed()
{
    return Status::Error(QStringLiteral("The database is closed."));
}

} // namespace

FilmColumnSet FilmColumns(std::initializer_list<int> columns)
{
    FilmColumnSet set;
    for (int c : columns)
        set.set(size_t(c));
    return set;
}

// The position in StorageColumns is the column number, so that list must keep the order of
// FilmColumn. Case is ignored, as SQLite does with column names; an unknown name gives -1.
int FilmColumnOf(const QString &name)
{
    const QStringList &names = StorageColumns();
    for (int c = 0; c < names.size(); ++c)
    {
        if (names[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

FilmColumnSet AllFilmColumns()
{
    // Every bit is set and the key's then cleared, so a film written with this set does not bring
    // its own key.
    return FilmColumnSet().set().reset(FilmColumn::Key);
}

FilmColumnSet TextFilmColumns()
{
    FilmColumnSet set = AllFilmColumns();
    for (int c = FilmColumn::SnapShot1; c <= FilmColumn::FrontFace; ++c)
        set.reset(size_t(c));
    return set;
}

const QString *Film::Text(int column) const
{
    // The cast only shares the switch of the other overload; the pointer goes back out as const
    // and nothing is changed on the way.
    return const_cast<Film *>(this)->Text(column);
}

QString *Film::Text(int column)
{
    switch (column)
    {
    case FilmColumn::MovieName:
        return &MovieName;
    case FilmColumn::Label:
        return &Label;
    case FilmColumn::Janr:
        return &Janr;
    case FilmColumn::Year:
        return &Year;
    case FilmColumn::Country:
        return &Country;
    case FilmColumn::Company:
        return &Company;
    case FilmColumn::Regisser:
        return &Regisser;
    case FilmColumn::Role:
        return &Role;
    case FilmColumn::Time:
        return &Time;
    case FilmColumn::Resolution:
        return &Resolution;
    case FilmColumn::AudioFormat:
        return &AudioFormat;
    case FilmColumn::FPS:
        return &FPS;
    case FilmColumn::CDN:
        return &CDN;
    case FilmColumn::Video:
        return &Video;
    case FilmColumn::FileName:
        return &FileName;
    case FilmColumn::User:
        return &User;
    case FilmColumn::Annotation:
        return &Annotation;
    case FilmColumn::TimeMS:
        return &TimeMS;
    default:
        // Pictures, FileLen and the key end here; callers take the null pointer as the sign to try
        // the next kind of column.
        return nullptr;
    }
}

const QByteArray *Film::Picture(int column) const
{
    return const_cast<Film *>(this)->Picture(column);
}

QByteArray *Film::Picture(int column)
{
    // FrontFace has to be tested first: IsPicture accepts it too, and it would then be used as an
    // index into the snapshots. SnapShot1 itself gives index 0.
    if (column == FilmColumn::FrontFace)
        return &cover;
    if (IsPicture(column))
        return &shots[size_t(column - FilmColumn::SnapShot1)];
    return nullptr;
}

QVariant Film::Value(int column) const
{
    // A null text becomes an invalid QVariant, while an empty one stays a valid empty string, so
    // SetValue can restore either.
    if (const QString *text = Text(column))
        return text->isNull() ? QVariant() : QVariant(*text);
    if (const QByteArray *bytes = Picture(column))
        return bytes->isNull() ? QVariant() : QVariant(*bytes);
    if (column == FilmColumn::FileLen)
        return FileLen ? QVariant(qlonglong(*FileLen)) : QVariant();
    if (column == FilmColumn::Key)
        return key != 0 ? QVariant(qlonglong(key)) : QVariant();
    return {};
}

void Film::SetValue(int column, const QVariant &value)
{
    // An invalid variant and a null one both clear the member. A column number that fits none of
    // the branches below is ignored.
    const bool null = !value.isValid() || value.isNull();
    if (QString *text = Text(column))
        *text = null ? QString() : NonNullText(value.toString());
    else if (QByteArray *bytes = Picture(column))
        *bytes = null ? QByteArray() : NonNullBytes(value.toByteArray());
    else if (column == FilmColumn::FileLen)
        FileLen = null ? std::nullopt : std::optional<int64_t>(value.toLongLong());
    else if (column == FilmColumn::Key)
        key = null ? 0 : value.toLongLong();
}

Status FilmSchema::Read(SqliteConnection &connection, FilmSchema &schema)
{
    schema = FilmSchema();
    // A width of -1 means no limit; 0 would be a real limit that allows only empty text.
    schema.width.fill(-1);
    QVariant definition;
    Status status = connection.QueryValue(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Storage'", definition);
    const QString sql = definition.toString();
    // A failure with an error text is passed on as it is; one without a text, or an empty
    // definition, is reported as a missing table.
    if (!status && !status.error.isEmpty())
        return status;
    if (!status || sql.isEmpty())
        return Status::Error(QStringLiteral("The file holds no film table."));
    // Every save reads the schema; the table's text tells whether it is the last one read.
    thread_local QString lastSql;
    // One schema is kept per thread, so no lock is needed. It is matched by the definition's text
    // and not by the connection, so two files with the same definition share it.
    thread_local FilmSchema lastSchema;
    if (sql == lastSql)
    {
        schema = lastSchema;
        return Status::Ok();
    }
    std::unique_ptr<SqliteStatement> info;
    status = connection.Prepare("SELECT name, upper(type) FROM pragma_table_info('Storage')", info);
    if (!status)
        return status;
    SqliteStep step;
    while ((step = info->Step()) == SqliteStep::Row)
    {
        const QString name = info->ColumnText(0);
        const int column = FilmColumnOf(name);
        // A column this program does not know is left out of the schema and does not make the read
        // fail.
        if (column < 0)
            continue;
        schema.present[size_t(column)] = true;
        // The query gives the type in upper case, so "integer" and "BigInt" both contain "INT".
        schema.integer[size_t(column)] = info->ColumnText(1).contains(QLatin1String("INT"));
        // The quotes are optional in the pattern: length("Label") <= 50 and length(Label) <= 50
        // both give a width of 50.
        const QString quotedName = QStringLiteral("\"?%1\"?").arg(QRegularExpression::escape(name));
        const QRegularExpression width(
            QStringLiteral("length\\(\\s*%1\\s*\\)\\s*<=\\s*(\\d+)").arg(quotedName),
            QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch match = width.match(sql); match.hasMatch())
            schema.width[size_t(column)] = match.captured(1).toInt();
        // Takes both ends of the range, either of which may be negative: "FileLen" BETWEEN 0 AND
        // 900 gives the pair 0 and 900.
        const QRegularExpression range(
            QStringLiteral("%1\\s+BETWEEN\\s+(-?\\d+)\\s+AND\\s+(-?\\d+)").arg(quotedName),
            QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch match = range.match(sql); match.hasMatch())
            schema.range[size_t(column)] =
                std::pair(match.captured(1).toLongLong(), match.captured(2).toLongLong());
    }
    if (step == SqliteStep::Error)
        return Status::Error(info->ErrorText());
    // Stored only after the last row was read without error, so a half-read schema is not handed
    // out by a later call.
    lastSql = sql;
    lastSchema = schema;
    return Status::Ok();
}

Status FilmSchema::Read(Database &database, FilmSchema &schema)
{
    SqliteConnection *connection = database.Connection();
    return connection ? Read(*connection, schema) : Closed();
}

Status FilmSchema::Read(const RecordCursor &cursor, FilmSchema &schema)
{
    const auto &core = cursor.d->core;
    if (!core || !core->connection)
        return Closed();
    return Read(*core->connection, schema);
}

// Shortens the text to `width` characters and tells whether it did. A surrogate pair counts as one
// character, as in SQLite's length(), and is not split.
bool CutText(QString &value, int width, bool keepEnd)
{
    // size() counts UTF-16 units, of which there are at least as many as characters, so a text
    // this short fits without counting.
    if (width < 0 || value.size() <= width)
        return false;
    if (keepEnd)
    {
        // Steps back from the end over `width` characters; `from` is then where the kept tail
        // starts. "abcdef" with width 3 goes from 6 to 3 and leaves "def".
        qsizetype from = value.size();
        for (int characters = 0; from > 0 && characters < width; ++characters)
            from -=
                value[from - 1].isLowSurrogate() && from > 1 && value[from - 2].isHighSurrogate()
                    ? 2
                    : 1;
        // The start was reached within the limit: the text has more units than `width` but not
        // more characters.
        if (from == 0)
            return false;
        value.remove(0, from);
        return true;
    }
    qsizetype units = 0;
    for (int characters = 0; units < value.size(); ++characters)
    {
        // Reached only when text remains after `width` characters. For "a", a surrogate pair and
        // "b" with width 2, `units` goes 0, 1, 3, and the cut at 3 keeps the pair whole.
        if (characters == width)
        {
            value.truncate(units);
            return true;
        }
        units += value[units].isHighSurrogate() && units + 1 < value.size() ? 2 : 1;
    }
    return false;
}

// Checks the chosen columns in order and stops at the first that cannot be made to fit. Cuts made
// before that stay in `film`, which is why StoreFilm and AddFilm pass a copy.
Status FitFilm(const FilmSchema &schema, const FilmFit &fit, const FilmColumnSet &columns,
               Film &film, QList<int> *cutColumns)
{
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        if (!columns.test(size_t(c)))
            continue;
        // A number cannot be cut, so one outside the range is an error; a length that is not set
        // is not checked.
        if (c == FilmColumn::FileLen && film.FileLen && schema.range[size_t(c)])
        {
            const auto [low, high] = *schema.range[size_t(c)];
            if (*film.FileLen < low || *film.FileLen > high)
                return Status::Error(QStringLiteral("%1: %2 is not between %3 and %4")
                                         .arg(FilmColumnName(c))
                                         .arg(*film.FileLen)
                                         .arg(low)
                                         .arg(high));
        }
        QString *text = film.Text(c);
        const int width = schema.width[size_t(c)];
        if (!text || width < 0)
            continue;
        // When a column is in both sets, keeping the end wins.
        const bool keepEnd = fit.cutKeepingEnd.test(size_t(c));
        if (!keepEnd && !fit.cut.test(size_t(c)))
        {
            // CutText changes its argument, so the test runs on a copy: here a text that is too
            // long is refused, not shortened.
            QString probe = *text;
            if (CutText(probe, width))
                return Status::Error(QStringLiteral("%1 is longer than %2 characters")
                                         .arg(FilmColumnName(c))
                                         .arg(width));
            continue;
        }
        if (CutText(*text, width, keepEnd) && cutColumns)
            cutColumns->append(c);
    }
    return Status::Ok();
}

FilmWriter::FilmWriter() = default;
FilmWriter::~FilmWriter() = default;

Status FilmWriter::Open(Database &database, const FilmColumnSet &columns)
{
    // Dropped before anything can fail, so that after an Open refused by the checks below Add
    // reports an error and does not use the old statement.
    m_insert.reset();
    m_connection = database.Connection();
    if (!m_connection || database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    Status status = FilmSchema::Read(*m_connection, m_schema);
    if (!status)
        return status;
    m_columns = ColumnsOf(columns);
    m_writesBorrower = columns.test(FilmColumn::User);
    if (m_columns.empty())
        return Status::Error(QStringLiteral("No column to write."));
    QByteArrayList marks;
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        // Checked here so that the error names the column and the SQL is not even prepared.
        if (!m_schema.present[size_t(m_columns[i])])
            return Status::Error(QStringLiteral("The film table has no column %1.")
                                     .arg(FilmColumnName(m_columns[i])));
        marks.append("?" + QByteArray::number(qsizetype(i + 1)));
    }
    return m_connection->Prepare("INSERT INTO Storage (" + QuotedNames(m_columns) + ") VALUES (" +
                                     marks.join(", ") + ")",
                                 m_insert);
}

// Inserts one film and gives it the key of its new row. It opens no transaction: if the borrower
// step fails the row is already in, so a caller who wants both or neither must roll back, as
// StoreFilm does.
Status FilmWriter::Add(Film &film)
{
    if (!m_insert)
        return Closed();
    // The one prepared statement serves every film, so it must be reset before new values can be
    // bound.
    m_insert->Reset();
    m_insert->ClearBindings();
    for (size_t i = 0; i < m_columns.size(); ++i)
        Bind(*m_insert, int(i + 1), film, m_columns[i]);
    const SqliteStep step = m_insert->Step();
    // The error text is fetched before Reset, while the failed step is still the last thing done
    // with the statement.
    const QString why = step == SqliteStep::Done ? QString() : m_insert->ErrorText();
    m_insert->Reset();
    if (step != SqliteStep::Done)
        return Status::Error(why);
    film.key = m_connection->LastInsertRowId();
    if (m_writesBorrower && !film.User.isEmpty())
        return FollowBorrowerField(*m_connection, film.key);
    return Status::Ok();
}

Status StoreFilm(Database &database, Film &film, const FilmColumnSet &columns, const FilmFit &fit)
{
    return StoreFilm(database, film, columns, fit, nullptr);
}

// Works on a copy and hands it back only after the commit, so on failure the caller's film keeps
// its texts and its key.
Status StoreFilm(Database &database, Film &film, const FilmColumnSet &columns, const FilmFit &fit,
                 const std::function<Status(int64_t key)> &alongside)
{
    FilmWriter writer;
    Status status = writer.Open(database, columns);
    if (!status)
        return status;
    Film fitted = film;
    if (!(status = FitFilm(writer.Schema(), fit, columns, fitted)))
        return status;
    SqliteTransaction transaction(*database.Connection());
    if (!(status = transaction.Begin()))
        return status;
    // `alongside` may be empty. It runs after the insert, when the key is known, and inside the
    // same transaction, so its failure takes the film out again.
    if ((status = writer.Add(fitted)) && alongside)
        status = alongside(fitted.key);
    if (!status)
    {
        transaction.Rollback();
        return status;
    }
    if (!(status = transaction.Commit()))
        return status;
    film = std::move(fitted);
    return Status::Ok();
}

// Writes the values as they stand, without FitFilm. An empty column set is a success that does
// nothing, where FilmWriter::Open calls it an error.
Status UpdateFilm(Database &database, const Film &film, const FilmColumnSet &columns)
{
    SqliteConnection *connection = database.Connection();
    if (!connection || database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    const std::vector<int> list = ColumnsOf(columns);
    if (list.empty())
        return Status::Ok();
    QByteArrayList sets;
    // The columns take the first parameters and the key the one after them: with two columns, ?1
    // and ?2 are values and ?3 is the key.
    for (size_t i = 0; i < list.size(); ++i)
        sets.append(SqliteQuoteName(FilmColumnName(list[i])) + " = ?" +
                    QByteArray::number(qsizetype(i + 1)));
    std::unique_ptr<SqliteStatement> update;
    Status status =
        connection->Prepare("UPDATE Storage SET " + sets.join(", ") + " WHERE \"key\" = ?" +
                                QByteArray::number(qsizetype(list.size() + 1)),
                            update);
    if (!status)
        return status;
    for (size_t i = 0; i < list.size(); ++i)
        Bind(*update, int(i + 1), film, list[i]);
    update->BindInt64(int(list.size() + 1), film.key);
    // The borrower and its loan change together, in the caller's transaction or in one of
    // their own.
    const bool borrower = columns.test(FilmColumn::User);
    SqliteTransaction transaction(*connection);
    // Without the borrower there is a single UPDATE, which SQLite makes atomic by itself. SQLite
    // does not nest BEGIN, so a running transaction is used as it is.
    if (borrower && !connection->InTransaction() && !(status = transaction.Begin()))
        return status;
    if (update->Step() != SqliteStep::Done)
        return Status::Error(update->ErrorText());
    // SQLite counts matched rows even when their values stay the same, so 0 means that no row has
    // this key.
    if (connection->Changes() == 0)
        return Status::Error(QStringLiteral("There is no film %1.").arg(film.key));
    if (borrower && !(status = FollowBorrowerField(*connection, film.key)))
        return status;
    // Active only if it was begun above; a transaction of the caller's is left for the caller to
    // commit.
    return transaction.IsActive() ? transaction.Commit() : Status::Ok();
}

Status WalkFilms(Database &database, const FilmColumnSet &columns,
                 const std::function<void(const Film &)> &row)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    FilmColumnSet wanted = columns;
    // The key is always selected as result column 0, so it is taken out of the list to avoid
    // reading it twice.
    wanted.reset(FilmColumn::Key);
    const std::vector<int> list = ColumnsOf(wanted);
    std::unique_ptr<SqliteStatement> walk;
    const Status status = connection->Prepare(
        "SELECT \"key\"" + (list.empty() ? QByteArray() : ", " + QuotedNames(list)) +
            " FROM Storage ORDER BY \"key\"",
        walk);
    if (!status)
        return status;
    // One Film is reused for all rows, so `row` must copy what it wants to keep. Columns not asked
    // for stay at their defaults.
    Film film;
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
    {
        film.key = walk->ColumnInt64(0);
        for (size_t i = 0; i < list.size(); ++i)
            Take(*walk, int(i + 1), film, list[i]);
        row(film);
    }
    if (step == SqliteStep::Error)
        return Status::Error(walk->ErrorText());
    return Status::Ok();
}

Status ReadFilm(Database &database, int64_t key, Film &film, const FilmColumnSet &columns)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    FilmColumnSet wanted = columns;
    wanted.reset(FilmColumn::Key);
    const std::vector<int> list = ColumnsOf(wanted);
    std::unique_ptr<SqliteStatement> read;
    Status status = connection->Prepare(
        "SELECT \"key\"" + (list.empty() ? QByteArray() : ", " + QuotedNames(list)) +
            " FROM Storage WHERE \"key\" = ?1",
        read);
    if (!status)
        return status;
    read->BindInt64(1, key);
    const SqliteStep step = read->Step();
    if (step == SqliteStep::Error)
        return Status::Error(read->ErrorText());
    if (step != SqliteStep::Row)
        return Status::Error(QStringLiteral("There is no film %1.").arg(key));
    // Replaced only once a row is there, so a failed read leaves the caller's film alone; columns
    // not asked for are then at their defaults.
    film = Film();
    film.key = read->ColumnInt64(0);
    for (size_t i = 0; i < list.size(); ++i)
        Take(*read, int(i + 1), film, list[i]);
    return Status::Ok();
}

Film ReadFilm(const RecordCursor &cursor, const FilmColumnSet &columns)
{
    Film film;
    if (cursor.IsEOF() || cursor.IsBOF())
        return film;
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        // The key is read even when it is not in the set.
        if (!columns.test(size_t(c)) && c != FilmColumn::Key)
            continue;
        const int ordinal = cursor.FilmColumnOrdinal(c);
        if (ordinal < 0)
            continue;
        const QVariant value = cursor.Field(ordinal);
        // Texts, read for every row of a walk, take the short way.
        QString *text = film.Text(c);
        if (!text)
            film.SetValue(c, value);
        else if (value.isValid())
        {
            *text = value.toString();
            // A value that is not NULL but converts to a null string is an empty text and has to
            // stay apart from NULL.
            if (text->isNull() && !value.isNull())
                *text = QLatin1String("");
        }
    }
    return film;
}

// Fills the cursor's current edit but neither begins nor ends it. If a field is refused, those
// before it are already set, so the caller has to cancel the edit.
Status WriteFilm(RecordCursor &cursor, const Film &film, const FilmColumnSet &columns)
{
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        if (!columns.test(size_t(c)) || c == FilmColumn::Key)
            continue;
        if (!cursor.SetField(FilmColumnName(c), film.Value(c)))
            return Status::Error(cursor.LastError());
    }
    return Status::Ok();
}

Status AddFilm(RecordCursor &cursor, Film &film, const FilmColumnSet &columns, const FilmFit &fit)
{
    FilmSchema schema;
    Status status = FilmSchema::Read(cursor, schema);
    Film fitted = film;
    // Each step runs only if the one before succeeded. Fitting comes before AddNew, so a film that
    // is refused leaves no new record pending in the cursor.
    if (status)
        status = FitFilm(schema, fit, columns, fitted);
    if (status)
        status = cursor.AddNew();
    if (!status)
        return status;
    if (!(status = WriteFilm(cursor, fitted, columns)) || !(status = cursor.Update()))
    {
        // Drops the pending record whether a field or the update itself failed.
        cursor.CancelUpdate();
        return status;
    }
    // The caller gets the texts as they were cut; unlike StoreFilm, this does not set the new
    // row's key in the film.
    film = std::move(fitted);
    return Status::Ok();
}
