#pragma once

#include "StatusValues.h"
#include "storage/Database.h"

#include <gtest/gtest.h>

// The file is sound and every film's borrower field names the borrower of
// its open loan, or is empty when it has none.
inline void ExpectFieldsMatchLoans(const QString &path)
{
    QString error;
    auto db = OpenedDatabase(path, false, error); // rolls back a journal left by a kill
    ASSERT_TRUE(db) << error.toStdString();
    QString report;
    EXPECT_TRUE(db->IntegrityCheck(&report)) << report.toStdString();
    SqliteConnection &connection = *db->Connection();
    EXPECT_EQ(QueriedValue(connection,
                           "SELECT count(*) FROM Storage AS s LEFT JOIN Loans AS l ON l.OpenFilm = "
                           "s.\"key\" WHERE coalesce(s.User, '') <> coalesce(l.Borrower, '')")
                  .toInt(),
              0);
    EXPECT_EQ(QueriedValue(connection, "SELECT count(*) FROM Loans WHERE (OpenFilm IS NULL) <> "
                                       "(Returned <> '')")
                  .toInt(),
              0);
}
