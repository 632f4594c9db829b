#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private PostgreSQL server for one test: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder (no TCP),
// stopped and removed when the object goes. As root the cluster belongs to
// the `postgres` user the package makes, since initdb refuses root.
//
// Start() returns false with Why() filled when the server cannot be had; the
// tests then fail with that reason, they never pass without a server.
class PgTestServer
{
public:
    PgTestServer();
    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

    // Listen on 127.0.0.1:`port` as well (benchmarks of the server over the
    // loopback); before Start(). Tests keep to the socket.
    void SetLoopbackPort(int port) { m_loopbackPort = port; }
    // The URI over the loopback (empty without SetLoopbackPort).
    QString LoopbackUri(const QString &database) const;

    // Makes the cluster the first time; later calls start the same one again.
    bool Start();
    // pg_ctl stop in `mode` ("fast", "immediate"); true when it stopped.
    bool Stop(const QString &mode = QStringLiteral("fast"));
    bool IsRunning() const { return m_running; }
    QString Why() const { return m_why; }

    // A new empty database; its connection URI, or empty with Why() set.
    QString CreateDatabase(const QString &name);
    // Runs SQL in `database` through psql as the superuser; false with Why() set.
    bool Psql(const QString &database, const QString &sql, QString *output = nullptr);
    // The URI of `database` for the superuser, or for `user` when given.
    QString Uri(const QString &database, const QString &user = QString()) const;
    QString SocketDir() const;
    QString DataDir() const;

    // The folder of initdb and pg_ctl: $TVK_PG_BINDIR, else the newest of
    // /usr/lib/postgresql/*/bin holding them; empty when there is none.
    static QString BinDir();

private:
    bool RunTool(const QString &tool, const QStringList &arguments, QString *output = nullptr,
                 int timeoutMs = 60000);
    QTemporaryDir m_dir;
    QString m_bin;
    QString m_why;
    bool m_running = false;
    bool m_initialized = false;
    int m_loopbackPort = 0;
    bool m_asPostgres = false;
};
