#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

// True when `catalog` names a catalogue on a PostgreSQL server (a
// `postgresql://` or `postgres://` URI, or a `service=` line) rather than a file.
bool IsServerCatalog(const QString &catalog);

// The connection line without anything secret in it (a password in the URI or
// as `password=`), for messages and logs.
QString ServerCatalogDisplayName(const QString &catalog);

// The rows a statement returned, cleared on destruction. Values arrive as
// text; a bytea column is decoded by Bytes().
class PgResult
{
public:
    PgResult() = default;
    ~PgResult();
    PgResult(PgResult &&other) noexcept;
    PgResult &operator=(PgResult &&other) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;

    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    int64_t Int64(int row, int column) const;
    // A bytea column (hex form on the wire).
    QByteArray Bytes(int row, int column) const;
    // The number of rows an INSERT, UPDATE or DELETE touched.
    int64_t Affected() const;

private:
    friend class PgConnection;
    explicit PgResult(pg_result *result) : m_result(result) {}
    pg_result *m_result = nullptr;
};

// One connection to a PostgreSQL server through libpq. Every statement that
// takes values is prepared once (by its SQL text) and run with bound
// parameters: a value never becomes part of the SQL text. Passwords come from
// libpq's own files and environment (~/.pgpass, PGPASSFILE, PGSERVICEFILE).
class PgConnection
{
public:
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects to `conninfo` (a URI or a `key=value` line); on failure
    // `connection` is null and the Status carries libpq's text.
    static Status Open(const QString &conninfo, std::unique_ptr<PgConnection> &connection);

    // Runs SQL without parameters (DDL, BEGIN, COMMIT).
    Status Execute(const QByteArray &sql);
    // Runs `sql` with $1, $2, ... bound to `values`: an invalid or null
    // QVariant is NULL, a QByteArray a bytea, integers and booleans numbers,
    // anything else text. A text holding a NUL character is refused before
    // anything is sent (the server cannot store one).
    Status Run(const QByteArray &sql, const QVariantList &values, PgResult &result);
    Status Run(const QByteArray &sql, const QVariantList &values);

    // LISTEN on `channel`: the server then sends what other connections NOTIFY.
    Status Listen(const QString &channel);
    // The notifications that came from other connections (this one's own are
    // left out), waiting at most `waitMs` for the first; (channel, payload) pairs.
    Status TakeNotifications(int waitMs, QList<QPair<QString, QString>> &notifications);
    // The socket to watch for notifications (-1 when there is none).
    int Socket() const;

    // How many times the connection was made again after it was lost.
    int Reconnections() const { return m_reconnections; }

    // When the server went away, the next call tries once to connect again.
    bool IsConnected() const;
    // The server lets this role write nothing (default_transaction_read_only,
    // a standby, or no right to change the film table).
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool InTransaction() const;
    QString ErrorText() const;

private:
    friend class PgTransaction;
    explicit PgConnection(pg_conn *connection);
    Status Reconnect();
    Status Failure(pg_result *result);
    pg_conn *m_connection;
    bool m_readOnly = false;
    // A transaction is open: a lost connection is then a failure, never a
    // quiet new connection that would run the rest outside it.
    bool m_transaction = false;
    // The last statement found the connection gone; the next one makes another.
    bool m_lost = false;
    int m_reconnections = 0;
    std::unordered_map<std::string, std::string> m_prepared;
    QStringList m_channels; // listened to again after a reconnection
};

// A transaction that rolls back unless Commit() succeeded.
class PgTransaction
{
public:
    explicit PgTransaction(PgConnection &connection) : m_connection(connection) {}
    ~PgTransaction();
    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;

    Status Begin();
    Status Commit();
    void Rollback();

private:
    PgConnection &m_connection;
    bool m_active = false;
};

// Quotes an identifier ("a""b"); only for names the program itself knows.
QByteArray PgQuoteName(const QString &name);
