/*
 * Builds a small catalogue once for each way of treating the blank record, then reads it back to
 * check keys, titles and one whole film. Each case goes from BuildCatalog through a read-only open
 * to WalkFilms, whose callback gathers the rows the checks use.
 */
#include "StorageTestUtil.h"

#include "storage/FilmStore.h"

// The test catalogues hold what they were given, in order, with the blank
// record as asked.
TEST(CatalogBuilder, StoresTheFilmsInOrderWithTheBlankRecordAsAsked)
{
    Film full = TitledFilm(QStringLiteral("Полёт"));
    full.FileLen = 700;
    full.shots[1] = QByteArray("\xFF\xD8\xFF\xD9", 4);
    const std::vector<Film> films = {full, TitledFilm(QStringLiteral("Second"))};
    const struct
    {
        const char *what;
        BlankRecord blank;
        std::vector<int64_t> keys;
        QStringList titles;
    } cases[] = {
        {"kept", BlankRecord::Kept, {1, 2, 3}, {QString(), "Полёт", "Second"}},
        {"replaced", BlankRecord::Replaced, {1, 2}, {"Полёт", "Second"}},
        {"removed", BlankRecord::Removed, {2, 3}, {"Полёт", "Second"}},
    };
    for (const auto &c : cases)
    {
        const QString path =
            BuildCatalog(TestPath(QStringLiteral("built-%1.mdb").arg(c.what)), films, c.blank);
        auto db = OpenedDatabase(path, true);
        ASSERT_TRUE(db) << c.what;
        std::vector<Film> read;
        ASSERT_TRUE(WalkFilms(*db, AllFilmColumns(), [&](const Film &f) { read.push_back(f); }));
        std::vector<int64_t> keys;
        QStringList titles;
        for (const Film &f : read)
        {
            keys.push_back(f.key);
            titles.append(f.MovieName);
        }
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(titles, c.titles) << c.what;
        // The two given films are the last two rows in each case, so counting from the end finds
        // the first one with or without a blank record: index 1 of 3, or 0 of 2. Its key is
        // cleared because full never had one.
        Film first = read[read.size() - 2];
        first.key = 0;
        EXPECT_EQ(first, full) << c.what;
    }
}
