/*
 * Exercises the SQLite wrapper on real database files in the test folder. A test opens a new
 * database, runs statements that are prepared directly or taken from the connection's cache, and
 * steps them to tell rows, completion and errors apart. Further checks cover bound values, quoted
 * names, and transactions that take effect only through a successful Commit.
 */
#include "platform/Sqlite.h"
#include "TestSupport.h"
#include "StatusValues.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

std::unique_ptr<SqliteConnection> NewDatabase(const QString &name)
{
    QString error;
    // The last argument allows the file to be created; without it, opening a missing file is an
    // error.
    auto connection = OpenedConnection(TestPath(name), false, error, true);
    EXPECT_TRUE(connection) << error.toStdString();
    return connection;
}

TEST(Sqlite, OpenNeverCreatesUnlessAsked)
{
    QString error;
    EXPECT_FALSE(OpenedConnection(TestPath(QStringLiteral("none.db")), false, error));
    EXPECT_FALSE(error.isEmpty());
    // SQLite can create a missing file on opening, so the error alone would not prove that none
    // was left behind.
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("none.db"))));
    EXPECT_TRUE(NewDatabase(QStringLiteral("new.db")));
}

TEST(Sqlite, StepTellsRowsFromDoneFromError)
{
    auto db = NewDatabase(QStringLiteral("a.db"));
    ASSERT_TRUE(db->Execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT NOT NULL, c BLOB)"));
    SqliteStatement *insert = CachedStatement(*db, "INSERT INTO t (b, c) VALUES (?1, ?2)");
    ASSERT_TRUE(insert);
    insert->BindText(1, QStringLiteral("Ёж"));
    // A default-made QByteArray must still be stored as an empty blob; the typeof check further
    // down tells it from Null.
    insert->BindBlob(2, QByteArray());
    EXPECT_EQ(insert->Step(), SqliteStep::Done);
    // The cached statement comes back reset with its bindings cleared: b is Null now.
    EXPECT_EQ(CachedStatement(*db, "INSERT INTO t (b, c) VALUES (?1, ?2)"), insert);
    EXPECT_EQ(insert->Step(), SqliteStep::Error);
    EXPECT_TRUE(insert->ErrorText().contains(QLatin1String("NOT NULL")))
        << qPrintable(insert->ErrorText());

    auto select = Prepared(*db, "SELECT b, c, typeof(c) FROM t WHERE a = ?1");
    // The first row of an INTEGER PRIMARY KEY table gets 1. Parameters count from 1, columns from
    // 0.
    select->BindInt64(1, 1);
    ASSERT_EQ(select->Step(), SqliteStep::Row);
    EXPECT_EQ(select->ColumnVariant(0), QVariant(QStringLiteral("Ёж")));
    EXPECT_EQ(select->ColumnText(2), QStringLiteral("blob")); // empty, not Null
    EXPECT_EQ(select->Step(), SqliteStep::Done);
    EXPECT_FALSE(Prepared(*db, "SELECT nonsense FROM"));
}

TEST(Sqlite, BoundValuesAreNeverSql)
{
    auto db = NewDatabase(QStringLiteral("b.db"));
    ASSERT_TRUE(db->Execute("CREATE TABLE t (b TEXT)"));
    auto insert = Prepared(*db, "INSERT INTO t VALUES (?1)");
    insert->BindVariant(1, QStringLiteral("x'); DROP TABLE t; --"));
    ASSERT_EQ(insert->Step(), SqliteStep::Done);
    EXPECT_EQ(QueriedValue(*db, "SELECT b FROM t"),
              QVariant(QStringLiteral("x'); DROP TABLE t; --")));
    // A name cannot be bound, so it is quoted instead, with each inner quote doubled.
    EXPECT_EQ(SqliteQuoteName(QStringLiteral("a\"b")), QByteArray("\"a\"\"b\""));
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted)
{
    auto db = NewDatabase(QStringLiteral("c.db"));
    ASSERT_TRUE(db->Execute("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(db->Execute("CREATE TABLE p (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(db->Execute("CREATE TABLE c (p INTEGER REFERENCES p (id) "
                            "DEFERRABLE INITIALLY DEFERRED)"));
    {
        SqliteTransaction transaction(*db);
        ASSERT_TRUE(transaction.Begin());
        ASSERT_TRUE(db->Execute("INSERT INTO p VALUES (1)"));
    }
    EXPECT_EQ(QueriedValue(*db, "SELECT count(*) FROM p").toInt(), 0);
    {
        // The deferred check fails at COMMIT: Commit says so and nothing stays.
        SqliteTransaction transaction(*db);
        ASSERT_TRUE(transaction.Begin());
        // No row 7 exists in p, but the deferred constraint lets the insert itself pass.
        ASSERT_TRUE(db->Execute("INSERT INTO c VALUES (7)"));
        QString error;
        EXPECT_FALSE(KeepError(error, transaction.Commit()));
        EXPECT_TRUE(error.contains(QLatin1String("FOREIGN KEY"))) << qPrintable(error);
    }
    // SQLite keeps a transaction open when its COMMIT fails on a deferred key, and this connection
    // would still see the row. A count of 0 therefore shows that it was rolled back.
    EXPECT_EQ(QueriedValue(*db, "SELECT count(*) FROM c").toInt(), 0);
    {
        SqliteTransaction transaction(*db);
        ASSERT_TRUE(transaction.Begin());
        ASSERT_TRUE(db->Execute("INSERT INTO p VALUES (2)"));
        EXPECT_TRUE(transaction.Commit());
    }
    // Only row 2 counts; row 1 went with the first scope, which ended without a Commit.
    EXPECT_EQ(QueriedValue(*db, "SELECT count(*) FROM p").toInt(), 1);
}

} // namespace
