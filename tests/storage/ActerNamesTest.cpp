/*
 * Checks the walk over the names in a people database against an ordinary recordset reading the
 * same table. Both have to give the same names in the same order, including empty ones. A database
 * without that table, or one already closed, has to give an error without a single call of the
 * callback.
 */
#include "StorageTestUtil.h"

#include "storage/ActerNames.h"

TEST(ActerNames, EveryCardsNameInKeyOrder)
{
    const QString path = TestPath("acter_names.mdb");
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
    // The middle name is null, and the walk must hand it on as an empty string instead of leaving
    // the record out.
    const QVariant names[] = {QStringLiteral("Борис"), QVariant(), QStringLiteral("Ann")};
    for (const QVariant &name : names)
    {
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, name);
        rs->SetField(QStringLiteral("Bio"), QStringLiteral("a biography"));
        ASSERT_TRUE(rs->Update());
    }
    // The walk gives what the cursor reads, record by record.
    QStringList walked;
    ASSERT_TRUE(WalkActerNames(*db, [&](QString &&name) { walked.append(std::move(name)); }));
    QStringList read;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        read.append(rs->Field(0).toString());
    EXPECT_EQ(walked, read);
    ASSERT_EQ(walked.size(), 4); // the template's blank card first
    EXPECT_EQ(walked[1], QStringLiteral("Борис"));
    EXPECT_TRUE(walked[2].isEmpty());
    EXPECT_EQ(walked[3], QStringLiteral("Ann"));
}

TEST(ActerNames, AFileWithoutCardsOrClosedFails)
{
    const QString path = TestPath("acter_names_catalogue.mdb");
    // The catalogue template is a sound database without the people cards, so it opens and the
    // walk itself has to fail.
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    int calls = 0;
    const Status status = WalkActerNames(*db, [&](QString &&) { ++calls; });
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error.isEmpty());
    db->Close();
    EXPECT_FALSE(WalkActerNames(*db, [&](QString &&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}
