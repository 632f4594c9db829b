/*
 * Checks OpenFilms on two files: a catalogue gives a cursor over its films, while a people
 * register is refused and the caller's pointer stays empty.
 */
#include "StorageTestUtil.h"

// The film table opens by itself; a file without one refuses.
TEST(FilmTable, OpensTheCataloguesFilmsAndNothingElse)
{
    const QString catalog = MakeCatalog(QStringLiteral("films.mdb"), {"A", "B"});
    auto db = OpenedDatabase(catalog, true);
    ASSERT_TRUE(db);
    std::unique_ptr<RecordCursor> films;
    ASSERT_TRUE(db->OpenFilms(films));
    ASSERT_TRUE(films);
    EXPECT_EQ(films->RecordCount(), 3); // the blank record first
    films->MoveLast();
    EXPECT_EQ(films->Field(QStringLiteral("MovieName")).toString(), QStringLiteral("B"));

    // The register opens well as a database, so the refusal comes from OpenFilms alone.
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
    auto register_ = OpenedDatabase(people, true);
    ASSERT_TRUE(register_);
    std::unique_ptr<RecordCursor> none;
    EXPECT_FALSE(register_->OpenFilms(none));
    EXPECT_FALSE(none);
}
