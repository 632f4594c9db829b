/*
 * Runs the PostgreSQL layer against a real server that each fixture test starts for itself. SetUp
 * starts the server, creates a database and opens the connection that the test then uses; some
 * tests stop and restart the server under that connection to see how it recovers. They cover bound
 * values, transactions that must fail as a whole, and reconnecting. The last test needs no server,
 * since it only sorts catalog names and masks passwords.
 */
#include "PgTestServer.h"
#include "TestSupport.h"

#include "platform/Postgres.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// A started server with one empty database, or a failure that says why.
class PostgresTest : public ::testing::Test
{
protected:
    // Each step needs the one before it. A fatal failure here makes GoogleTest skip the test body,
    // so the tests may use the connection without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start())
            << "the test PostgreSQL server did not start: " << server.Why().toStdString();
        uri = server.CreateDatabase(QStringLiteral("tvk"));
        ASSERT_FALSE(uri.isEmpty()) << server.Why().toStdString();
        const Status status = PgConnection::Open(uri, connection);
        ASSERT_TRUE(status) << status.error.toStdString();
    }

    // Members are destroyed in reverse order, so the connection goes before the server object it
    // talks to. Keep the server declared first.
    PgTestServer server;
    QString uri;
    std::unique_ptr<PgConnection> connection;
};

} // namespace

TEST_F(PostgresTest, ServerListensOnlyOnItsOwnSocketAndStopsAtTheEnd)
{
    PgResult result;
    ASSERT_TRUE(connection->Run("SELECT current_setting('listen_addresses'), "
                                "current_setting('unix_socket_directories')",
                                {}, result));
    // An empty listen_addresses means that PostgreSQL opens no TCP port, leaving the socket as the
    // only way in.
    EXPECT_EQ(result.Text(0, 0), QString());
    EXPECT_EQ(result.Text(0, 1), server.SocketDir());
    EXPECT_TRUE(QFileInfo::exists(server.SocketDir() + QStringLiteral("/.s.PGSQL.5432")));
    connection.reset();
    const QString pidFile = server.DataDir() + QStringLiteral("/postmaster.pid");
    // Seen before the stop as well, so that its absence afterwards proves a shutdown and not a
    // wrong path.
    EXPECT_TRUE(QFileInfo::exists(pidFile));
    ASSERT_TRUE(server.Stop()) << server.Why().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pidFile));
}

TEST_F(PostgresTest, BoundValuesArriveAsTheyWere)
{
    ASSERT_TRUE(connection->Execute("CREATE TABLE t (id bigint, s text, b bytea)"));
    // Texts that would be SQL if they were spliced, bytes with NULs, a large picture.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --\"$1\\ ёж 🎬");
    // The length is given because the first byte is NUL, which would otherwise end the literal at
    // once.
    QByteArray bytes("\x00\x01'\\\xFF", 5);
    // 131 is odd, so the pattern below passes through all 256 byte values in every 256 bytes.
    QByteArray big(12 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) & 0xFF);
    // Row 2 holds empty values and row 3 Null ones; the two must stay distinct on the way there
    // and back.
    const struct
    {
        qlonglong id;
        QVariant text;
        QVariant blob;
    } cases[] = {
        {1, hostile, bytes},
        {2, QString(QLatin1String("")), QByteArray("", 0)},
        {3, QVariant(), QVariant()},
        {4, QStringLiteral("big"), big},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(connection->Run("INSERT INTO t (id, s, b) VALUES ($1, $2, $3)",
                                    {c.id, c.text, c.blob}));
    PgResult result;
    ASSERT_TRUE(connection->Run("SELECT id, s, b FROM t ORDER BY id", {}, result));
    ASSERT_EQ(result.Rows(), 4);
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(result.Int64(r, 0), cases[r].id);
        EXPECT_EQ(result.IsNull(r, 1), !cases[r].text.isValid());
        // A Null also reads as an empty text, so only the IsNull checks tell row 2 from row 3.
        EXPECT_EQ(result.Text(r, 1), cases[r].text.toString());
        EXPECT_EQ(result.IsNull(r, 2), !cases[r].blob.isValid());
        EXPECT_EQ(result.Bytes(r, 2), cases[r].blob.toByteArray());
    }
}

TEST_F(PostgresTest, TextWithNulIsRefusedWithAMessage)
{
    ASSERT_TRUE(connection->Execute("CREATE TABLE t (s text)"));
    const Status status = connection->Run("INSERT INTO t (s) VALUES ($1)",
                                          {QString(QStringLiteral("a") + QChar(0) + "b")});
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error.contains(QLatin1String("NUL"))) << status.error.toStdString();
    PgResult result;
    // No row at all may exist; a text cut at the NUL would have left one holding "a".
    ASSERT_TRUE(connection->Run("SELECT count(*) FROM t", {}, result));
    EXPECT_EQ(result.Int64(0, 0), 0);
}

TEST_F(PostgresTest, FailedStatementInTransactionMakesCommitFail)
{
    ASSERT_TRUE(connection->Execute("CREATE TABLE t (id bigint PRIMARY KEY)"));
    PgTransaction transaction(*connection);
    ASSERT_TRUE(transaction.Begin());
    ASSERT_TRUE(connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(1)}));
    // The duplicate key puts the transaction in the aborted state. PostgreSQL answers a COMMIT
    // there with a rollback and not with an error, so Commit itself has to report the failure.
    EXPECT_FALSE(connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(1)}));
    EXPECT_FALSE(transaction.Commit());
    PgResult result;
    ASSERT_TRUE(connection->Run("SELECT count(*) FROM t", {}, result));
    EXPECT_EQ(result.Int64(0, 0), 0);
}

TEST_F(PostgresTest, NextStatementReconnectsAfterTheServerCameBack)
{
    ASSERT_TRUE(connection->Execute("CREATE TABLE t (id bigint)"));
    ASSERT_TRUE(connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(1)}));
    // An immediate stop ends the sessions without a clean shutdown. Row 1 was committed, so
    // recovery brings it back at the next start.
    ASSERT_TRUE(server.Stop(QStringLiteral("immediate"))) << server.Why().toStdString();
    const Status down = connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(2)});
    EXPECT_FALSE(down);
    EXPECT_FALSE(down.error.isEmpty());
    ASSERT_TRUE(server.Start()) << server.Why().toStdString();
    // The prepared statement died with the old connection; it is prepared anew.
    const Status up = connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(3)});
    ASSERT_TRUE(up) << up.error.toStdString();
    PgResult result;
    ASSERT_TRUE(connection->Run("SELECT string_agg(id::text, ',' ORDER BY id) FROM t", {}, result));
    // Row 2 was tried while the server was down and must not be replayed later.
    EXPECT_EQ(result.Text(0, 0), QStringLiteral("1,3"));
}

TEST_F(PostgresTest, LostConnectionInsideATransactionFailsIt)
{
    ASSERT_TRUE(connection->Execute("CREATE TABLE t (id bigint)"));
    PgTransaction transaction(*connection);
    ASSERT_TRUE(transaction.Begin());
    ASSERT_TRUE(connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(1)}));
    ASSERT_TRUE(server.Stop(QStringLiteral("immediate"))) << server.Why().toStdString();
    // Nothing runs while the server is down, so the insert of row 2 is the first statement to meet
    // the dead session.
    ASSERT_TRUE(server.Start()) << server.Why().toStdString();
    // The rest of the transaction must not run in a fresh connection of its own.
    EXPECT_FALSE(connection->Run("INSERT INTO t (id) VALUES ($1)", {qlonglong(2)}));
    EXPECT_FALSE(transaction.Commit());
    PgResult result;
    ASSERT_TRUE(connection->Run("SELECT count(*) FROM t", {}, result));
    // Row 1 was never committed and row 2 was refused. The count itself shows that the connection
    // works again once the transaction is over.
    EXPECT_EQ(result.Int64(0, 0), 0);
}

// A name counts as a server by its URI scheme or a "service=" start, so "postgresql.mdb" is still
// a file. Only the password's value becomes ***, whether it stands in the user part, in the query
// or in quotes with a space inside.
TEST(ServerCatalogName, UrisAndServicesAreServersAndPasswordsAreHidden)
{
    const struct
    {
        const char *name;
        bool server;
        const char *shown;
    } cases[] = {
        {"/home/u/tvk.mdb", false, "/home/u/tvk.mdb"},
        {"postgresql.mdb", false, "postgresql.mdb"},
        {"postgresql:///tvk?host=/run/postgresql", true, "postgresql:///tvk?host=/run/postgresql"},
        {"postgres://u:secret@db/tvk", true, "postgres://u:***@db/tvk"},
        {"postgresql://db/tvk?sslmode=require&password=secret", true,
         "postgresql://db/tvk?sslmode=require&password=***"},
        {"service=home", true, "service=home"},
        {"service=home password='a b'", true, "service=home password=***"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsServerCatalog(QString::fromUtf8(c.name)), c.server);
        EXPECT_EQ(ServerCatalogDisplayName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown));
    }
}
