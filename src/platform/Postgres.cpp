/*
 * Talks to a PostgreSQL server through libpq and hands rows, errors and notifications on as Qt
 * types and Status values. Execute sends plain SQL text, while Run binds values to a statement
 * prepared once per text and parameter types. Both call Reconnect first and pass bad results to
 * Failure, which decides through m_lost whether the next call needs a new link. While a
 * PgTransaction holds m_transaction set, Reconnect refuses to replace a lost link, so later
 * statements of a broken transaction cannot run outside it. The connection must outlive its
 * PgTransaction, whose destructor still uses it.
 */
#include "platform/Postgres.h"

#include <QRegularExpression>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace
{

// Oids of the parameter types the program binds.
constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;
constexpr Oid kByteaOid = 17;
constexpr Oid kFloat8Oid = 701;

QString TrimmedError(const char *text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

} // namespace

// Goes by the prefix alone, after trimming as Open does: a plain "host=... dbname=..." line is not
// taken for a server.
bool IsServerCatalog(const QString &catalog)
{
    const QString name = catalog.trimmed();
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("service="), Qt::CaseInsensitive);
}

QString ServerCatalogDisplayName(const QString &catalog)
{
    QString name = catalog.trimmed();
    // user:secret@host in a URI, password=... as a parameter or in a line.
    static const QRegularExpression userInfo(
        QStringLiteral("^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@"),
        QRegularExpression::CaseInsensitiveOption);
    // A quoted value is matched up to its closing quote, so password='a b' is masked whole; an
    // unquoted one ends at white space or at the & before the next URI parameter.
    static const QRegularExpression password(QStringLiteral("(password=)('[^']*'|[^&\\s]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    name.replace(userInfo, QStringLiteral("\\1:***@"));
    name.replace(password, QStringLiteral("\\1***"));
    return name;
}

PgResult::~PgResult()
{
    if (m_result)
        PQclear(m_result);
}

PgResult::PgResult(PgResult &&other) noexcept : m_result(other.m_result)
{
    // Ownership moves: were the source not emptied, both destructors would clear the same result.
    other.m_result = nullptr;
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other)
    {
        if (m_result)
            PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::Rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int PgResult::Columns() const
{
    return m_result ? PQnfields(m_result) : 0;
}

// An empty PgResult reads as null everywhere, and libpq answers null for a row or column out of
// range, so the readers below return their empty value before touching the data.
bool PgResult::IsNull(int row, int column) const
{
    return !m_result || PQgetisnull(m_result, row, column);
}

QString PgResult::Text(int row, int column) const
{
    if (IsNull(row, column))
        return QString();
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

// Values arrive as text and are parsed here. SQL NULL and text that is no whole number both give
// 0; ask IsNull to tell a NULL from a stored 0.
int64_t PgResult::Int64(int row, int column) const
{
    if (IsNull(row, column))
        return 0;
    return QByteArray(PQgetvalue(m_result, row, column)).toLongLong();
}

QByteArray PgResult::Bytes(int row, int column) const
{
    if (IsNull(row, column))
        return QByteArray();
    size_t length = 0;
    // Results are requested in text form, so a bytea comes escaped: \x4142 decodes to the two
    // bytes AB. The buffer is libpq's and is freed below, once QByteArray has copied it.
    unsigned char *bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char *>(PQgetvalue(m_result, row, column)), &length);
    if (!bytes)
        return QByteArray();
    // An empty picture stays empty, not null.
    QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(length));
    if (value.isNull())
        value = QByteArray("", 0);
    PQfreemem(bytes);
    return value;
}

// libpq gives the count as text, "3" after an UPDATE of three rows, and an empty string for
// commands without a count, which parses to 0.
int64_t PgResult::Affected() const
{
    return m_result ? QByteArray(PQcmdTuples(m_result)).toLongLong() : 0;
}

PgConnection::PgConnection(pg_conn *connection) : m_connection(connection) {}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

// `connection` is set only when every step has succeeded; after a failure it is null.
Status PgConnection::Open(const QString &conninfo, std::unique_ptr<PgConnection> &connection)
{
    connection.reset();
    pg_conn *raw = PQconnectdb(conninfo.trimmed().toUtf8().constData());
    if (!raw)
        return Status::Error(QStringLiteral("Out of memory while connecting to the server."));
    if (PQstatus(raw) != CONNECTION_OK)
    {
        // The message belongs to the connection, so it is copied before PQfinish, which even a
        // failed connection needs.
        const QString why = TrimmedError(PQerrorMessage(raw));
        PQfinish(raw);
        return Status::Error(why);
    }
    // From here `opened` owns the link, and each early return closes it.
    std::unique_ptr<PgConnection> opened(new PgConnection(raw));
    if (PQsetClientEncoding(raw, "UTF8") != 0)
        return Status::Error(opened->ErrorText());
    // Messages and time in a fixed form, whatever the server's defaults.
    Status status = opened->Execute("SET client_min_messages = warning");
    if (!status)
        return status;
    PgResult result;
    if (!(status = opened->Run("SELECT current_setting('transaction_read_only')", {}, result)))
        return status;
    opened->m_readOnly = result.Text(0, 0) == QLatin1String("on");
    connection = std::move(opened);
    return Status::Ok();
}

bool PgConnection::IsConnected() const
{
    return PQstatus(m_connection) == CONNECTION_OK;
}

// Asks libpq, not m_transaction. Anything but idle counts, so a failed block awaiting its rollback
// and a broken connection also give true.
bool PgConnection::InTransaction() const
{
    return PQtransactionStatus(m_connection) != PQTRANS_IDLE;
}

QString PgConnection::ErrorText() const
{
    return TrimmedError(PQerrorMessage(m_connection));
}

Status PgConnection::Reconnect()
{
    // PQstatus can still say OK after the server has ended the session, so m_lost, set by Failure
    // or TakeNotifications, forces the reset too.
    if (IsConnected() && !m_lost)
        return Status::Ok();
    if (m_transaction)
        return Status::Error(QStringLiteral(
            "The connection to the server was lost; the transaction was rolled back."));
    // Statements prepared on the lost connection are gone with it.
    m_prepared.clear();
    PQreset(m_connection);
    m_lost = false;
    if (!IsConnected())
        return Status::Error(ErrorText());
    ++m_reconnections;
    if (PQsetClientEncoding(m_connection, "UTF8") != 0)
        return Status::Error(ErrorText());
    // A new connection has heard of nothing yet: listen again.
    for (const QString &channel : m_channels)
    {
        pg_result *result = PQexec(m_connection, ("LISTEN " + PgQuoteName(channel)).constData());
        const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            return Failure(result);
        PQclear(result);
    }
    return Status::Ok();
}

Status PgConnection::Listen(const QString &channel)
{
    // The channel is remembered only after the server accepts it, and once, so Reconnect repeats
    // each LISTEN a single time.
    Status status = Execute("LISTEN " + PgQuoteName(channel));
    if (status && !m_channels.contains(channel))
        m_channels.append(channel);
    return status;
}

int PgConnection::Socket() const
{
    return PQsocket(m_connection);
}

Status PgConnection::TakeNotifications(int waitMs, QList<QPair<QString, QString>> &notifications)
{
    notifications.clear();
    Status status = Reconnect();
    if (!status)
        return status;
    // Read after Reconnect, because a new link has a new backend pid; with the old one the
    // program's own notices would pass as foreign.
    const int own = PQbackendPID(m_connection);
    const auto take = [&] {
        while (PGnotify *notice = PQnotifies(m_connection))
        {
            if (notice->be_pid != own)
                notifications.append(
                    {QString::fromUtf8(notice->relname), QString::fromUtf8(notice->extra)});
            PQfreemem(notice);
        }
    };
    // Notices that came in with earlier replies are already in libpq's queue. The socket would not
    // signal them again, so polling first could wait out waitMs for nothing.
    take();
    if (!notifications.isEmpty())
        return Status::Ok();
    if (waitMs > 0)
    {
        pollfd watched{PQsocket(m_connection), POLLIN, 0};
        if (watched.fd >= 0)
            (void)poll(&watched, 1, waitMs); // a time-out only means nothing came
    }
    if (!PQconsumeInput(m_connection) || !IsConnected())
    {
        m_lost = true;
        return Status::Error(ErrorText());
    }
    take();
    return Status::Ok();
}

// Takes ownership of `result`, which may be null, and clears it after copying the texts out. A
// unique violation (23505) leaves the link in use; 57P01, an admin shutdown, marks it lost.
Status PgConnection::Failure(pg_result *result)
{
    // The server going down (admin shutdown, a broken link) is not always seen
    // as a closed connection at once. Every error of the server carries an
    // SQLSTATE; one without it came from libpq's side of a broken connection.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code(state ? state : "");
    if (code.isEmpty() || !IsConnected() || code.startsWith("08") || code.startsWith("57P"))
        m_lost = true;
    QString why = result ? TrimmedError(PQresultErrorMessage(result)) : QString();
    if (why.isEmpty())
        why = ErrorText();
    if (result)
        PQclear(result);
    return Status::Error(why);
}

// A statement that fails because the link broke is not repeated; only the next call reconnects.
Status PgConnection::Execute(const QByteArray &sql)
{
    Status status = Reconnect();
    if (!status)
        return status;
    pg_result *result = PQexec(m_connection, sql.constData());
    const ExecStatusType state = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (state != PGRES_COMMAND_OK && state != PGRES_TUPLES_OK)
        return Failure(result);
    PQclear(result);
    return Status::Ok();
}

Status PgConnection::Run(const QByteArray &sql, const QVariantList &values)
{
    PgResult result;
    return Run(sql, values, result);
}

Status PgConnection::Run(const QByteArray &sql, const QVariantList &values, PgResult &result)
{
    // Emptied first, so after a failure the caller sees no rows of an earlier query.
    result = PgResult();
    const int count = int(values.size());
    std::vector<QByteArray> data(static_cast<size_t>(count));
    std::vector<const char *> pointers(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    std::vector<Oid> types(size_t(count), 0);
    for (int i = 0; i < count; ++i)
    {
        const QVariant &value = values[i];
        // A null keeps its null pointer, which libpq sends as SQL NULL, and type 0, which lets the
        // server infer the type.
        if (!value.isValid() || value.isNull())
            continue;
        switch (value.typeId())
        {
        case QMetaType::QByteArray:
            data[size_t(i)] = value.toByteArray();
            formats[size_t(i)] = 1;
            types[size_t(i)] = kByteaOid;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            data[size_t(i)] = QByteArray::number(value.toLongLong());
            types[size_t(i)] = kInt8Oid;
            break;
        default: {
            const QString text = value.toString();
            // libpq reads text parameters up to the first NUL and ignores their length, so the
            // value would be cut short.
            if (text.contains(QChar(0)))
                return Status::Error(
                    QStringLiteral("Parameter %1 holds a NUL character, which the server "
                                   "cannot store.")
                        .arg(i + 1));
            data[size_t(i)] = text.toUtf8();
            types[size_t(i)] = kTextOid;
            break;
        }
        }
        pointers[size_t(i)] = data[size_t(i)].constData();
        lengths[size_t(i)] = int(data[size_t(i)].size());
    }

    // Must come before the lookup below: a reconnection empties m_prepared, and a name found
    // earlier would be unknown to the new session.
    Status status = Reconnect();
    if (!status)
        return status;
    // The name is the statement's text with its parameter types, so a text
    // bound where a number was bound before gets a statement of its own.
    std::string key = sql.toStdString();
    // With "SELECT $1" a number gives the key "SELECT $1:20", a string "SELECT $1:25" and a null
    // "SELECT $1:0": three statements.
    for (const Oid type : types)
        key += ':' + std::to_string(type);
    auto found = m_prepared.find(key);
    if (found == m_prepared.end())
    {
        // Entries are added one at a time and dropped all together, so size + 1 is not yet taken
        // in this session.
        const std::string name = "tvk_" + std::to_string(m_prepared.size() + 1);
        pg_result *prepared =
            PQprepare(m_connection, name.c_str(), sql.constData(), count, types.data());
        if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
            return Failure(prepared);
        PQclear(prepared);
        found = m_prepared.emplace(key, name).first;
    }
    pg_result *raw = PQexecPrepared(m_connection, found->second.c_str(), count, pointers.data(),
                                    lengths.data(), formats.data(), 0);
    const ExecStatusType state = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (state != PGRES_COMMAND_OK && state != PGRES_TUPLES_OK)
        return Failure(raw);
    result = PgResult(raw);
    return Status::Ok();
}

PgTransaction::~PgTransaction()
{
    Rollback();
}

Status PgTransaction::Begin()
{
    Status status = m_connection.Execute("BEGIN");
    m_active = status.IsOk();
    // Set only after BEGIN has succeeded, so BEGIN itself may still reconnect.
    m_connection.m_transaction = m_active;
    return status;
}

Status PgTransaction::Commit()
{
    if (!m_active)
        return Status::Error(QStringLiteral("No transaction is open."));
    // COMMIT of a transaction a statement has failed in answers ROLLBACK, not an error.
    if (PQtransactionStatus(m_connection.m_connection) == PQTRANS_INERROR)
    {
        Rollback();
        return Status::Error(QStringLiteral("The transaction failed and was rolled back."));
    }
    Status status = m_connection.Execute("COMMIT");
    // Cleared even when COMMIT fails, so the destructor sends no ROLLBACK and the next statement
    // may reconnect.
    m_active = false;
    m_connection.m_transaction = false;
    return status;
}

void PgTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // A lost connection has rolled back already; its failure says nothing new.
    if (m_connection.IsConnected())
        (void)m_connection.Execute("ROLLBACK");
    // Cleared last: were it cleared before the ROLLBACK, Execute could reconnect and send it to a
    // new session that has no transaction.
    m_connection.m_transaction = false;
}

// Doubles inner quotes, so a"b becomes "a""b". Quoted names keep their case: a LISTEN on Jobs does
// not hear a NOTIFY sent to jobs.
QByteArray PgQuoteName(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}
