// The filter's box filling and the annotation search by the catalogue walks
// that read no pictures, against the same work done through the record cursor.
#include "FilmsFixture.h"

#include "browser/FilmFilter.h"
#include "browser/FilmSearch.h"
#include "storage/FilmList.h"

namespace
{

using Fields = std::map<int, QVariant>;

// Values that repeat with the same bytes, in another spelling, as Null and as
// empty texts; a blob and numbers in text columns; one text in two boxes.
std::vector<TestFilm> BoxFilms()
{
    const QVariant null;
    const std::vector<Fields> rows = {
        {{2, "Драма; Комедия"}, {4, "СССР, США"}, {6, "Бондарчук"}, {3, 1965}, {9, "720x576"},
         {10, "MP3"}, {11, "25.000"}, {13, "1,2"}, {14, "XviD"}},
        {{2, "драма, Война"}, {4, "Россия"}, {6, "бондарчук"}, {3, "1972"}, {9, "640x480; 720X576"},
         {10, "AC3, mp3"}, {11, 23.976}, {13, "3"}, {14, "DivX"}},
        {{2, "Драма; Комедия"}, {4, null}, {6, ""}, {3, QByteArray("1999;2000")}, {9, null},
         {10, ""}, {11, "25.000"}, {13, " 4 , 1"}, {14, null}},
        {{2, "Россия"}, {4, "СССР, США"}, {6, "Тарковский "}, {3, null}, {9, "720x576"},
         {10, QByteArray("AAC")}, {11, QByteArray("29.97")}, {13, "1,2"}, {14, "XviD"}},
        {{2, ""}, {4, " сша ; Франция"}, {6, "Тарковский"}, {3, "1965"}, {9, "320x240"},
         {10, "MP3"}, {11, ""}, {13, null}, {14, "xvid, H264"}},
    };
    std::vector<TestFilm> films;
    for (const Fields &fields : rows)
        films.push_back({fields, {}});
    return films;
}

class FilmWalksTest : public testing::Test
{
protected:
    void TearDown() override { SetDecimalSeparator(m_keptSeparator); }

    void Open(const std::vector<TestFilm> &films)
    {
        m_path = TestPath(QStringLiteral("walks.mdb"));
        QFile::remove(m_path);
        WriteCatalog(m_path, films);
        db = OpenedDatabase(m_path, false);
        ASSERT_TRUE(db);
        cursor = OpenedRecordset(*db, QStringLiteral("Storage"));
        ASSERT_TRUE(cursor);
        ASSERT_EQ(cursor->RecordCount(), int(films.size()));
    }

    QString m_keptSeparator = DecimalSeparator();
    QString m_path;
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> cursor;
};

TEST_F(FilmWalksTest, TheListWalkOffersTheEntriesOfTheCursorWalk)
{
    Open(BoxFilms());
    const QLocale russian(QLocale::Russian);
    for (const bool fpsAsShown : {true, false})
    {
        SetDecimalSeparator(QStringLiteral(","));
        const FilmFilter::BoxEntries walked = FilmFilter::FillBoxes(db.get(), *cursor, russian, fpsAsShown);
        EXPECT_TRUE(cursor->IsEOF());
        // The reference: every value of every film handed to the boxes' filler.
        static const char *const kNames[] = {"Janr", "Year", "Country", "Regisser", "Resolution",
                                             "AudioFormat", "FPS", "CDN", "Video"};
        static const int kFields[] = {2, 3, 4, 6, 9, 10, 11, 13, 14};
        QStringList columns;
        for (const char *name : kNames)
            columns << QLatin1String(name);
        FilmFilter::BoxesFiller every(fpsAsShown);
        ASSERT_TRUE(FilmList::WalkColumns(*db, columns, [&](int64_t, const QVariantList &values) {
            every.AddRecord([&](int field) {
                for (int k = 0; k < 9; ++k)
                    if (kFields[k] == field)
                        return values[k];
                return QVariant();
            });
        }));
        const FilmFilter::BoxEntries reference = every.Sorted(russian);
        for (int b = 0; b < FilmFilter::kBoxCount; ++b)
            EXPECT_EQ(walked[size_t(b)], reference[size_t(b)]) << "box " << b << " " << fpsAsShown;
        // What the fixture is for: first spellings, one text in two boxes, the
        // blob and the numbers read as texts (as the list shows them), the
        // decimal mark as shown.
        EXPECT_EQ(walked[0], QStringList({"Война", "Драма", "Комедия", "Россия"}));
        EXPECT_EQ(walked[1], QStringList({"Россия", "СССР", "США", "Франция"}));
        EXPECT_EQ(walked[2], QStringList({"Бондарчук", "Тарковский"}));
        EXPECT_EQ(walked[3], QStringList({"1965", "1972", "1999", "2000"}));
        EXPECT_EQ(walked[6], QStringList({"AAC", "AC3", "MP3"}));
        EXPECT_EQ(walked[7], fpsAsShown ? QStringList({"23,976", "25,000", "29,97"})
                                        : QStringList({"23.976", "25.000", "29.97"}));
        EXPECT_EQ(walked[8], QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(walked[9], QStringList({"DivX", "H264", "XviD"}));
    }
}

// Annotations with a grown upper case, Null and empty ones, a blob (which the
// cursor reads as Null), a match that is not the first occurrence of the letters.
std::vector<TestFilm> AnnotatedFilms()
{
    const QVariant annotations[] = {
        QStringLiteral("A story of a robot."), QVariant(), QString(),
        QStringLiteral("Straße: ROBOTS in Fußball"), QByteArray("robotic blob"),
        QStringLiteral("no match here"), QStringLiteral("ﬂüsse 😀 ﬂut, Robot"),
        QStringLiteral("rob rob robot"),
    };
    std::vector<TestFilm> films;
    int n = 0;
    for (const QVariant &annotation : annotations)
        films.push_back({{{0, QStringLiteral("T%1").arg(n++)}, {17, annotation}}, {}});
    return films;
}

TEST_F(FilmWalksTest, TheAnnotationWalkFindsWhatTheCursorFindsInAnyListOrder)
{
    Open(AnnotatedFilms());
    const int count = cursor->RecordCount();
    // Key order, reversed, and shuffled: the list's row order is its sort's.
    const std::vector<std::vector<int32_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {3, 0, 6, 1, 7, 2, 5, 4}};
    for (const char *typed : {"robot", "STRAS", "flut", "ss", "nowhere", ""})
    {
        const QString needle = FilmSearch::Needle(QString::fromUtf8(typed));
        std::vector<FilmSearch::TextMatch> matches;
        ASSERT_TRUE(FilmSearch::MatchAnnotations(*db, *cursor, needle, &matches)) << typed;
        ASSERT_EQ(int(matches.size()), count);
        for (const auto &order : orders)
            for (int after = -1; after < count; ++after)
            {
                const auto recNoOf = [&](int row) { return order[size_t(row)]; };
                const auto annotationOf = [&](int row) {
                    CatalogRecord::MoveTo(cursor.get(), order[size_t(row)]);
                    const QVariant value = cursor->Field(QStringLiteral("Annotation"));
                    return value.isNull() ? QString() : value.toString();
                };
                int position = -7, length = -7, cursorPosition = -7, cursorLength = -7;
                const int row = FilmSearch::FirstMatchedRow(count, recNoOf, matches, after,
                                                            &position, &length);
                const int cursorRow = FilmSearch::FindInAnnotation(
                    count, annotationOf, needle, after, &cursorPosition, &cursorLength);
                EXPECT_EQ(row, cursorRow) << typed << " after " << after;
                EXPECT_EQ(position, cursorPosition) << typed << " after " << after;
                EXPECT_EQ(length, cursorLength) << typed << " after " << after;
            }
    }
    // The fixture's cases found where they stand.
    std::vector<FilmSearch::TextMatch> matches;
    ASSERT_TRUE(FilmSearch::MatchAnnotations(*db, *cursor, FilmSearch::Needle(QStringLiteral("robot")), &matches));
    const std::vector<qsizetype> at = {13, -1, -1, 8, -1, -1, 14, 8};
    for (size_t r = 0; r < at.size(); ++r)
        EXPECT_EQ(matches[r].at, at[r]) << r;
}

TEST_F(FilmWalksTest, TheAnnotationWalkRefusesWhenItSeesOtherFilmsThanTheCursor)
{
    Open(AnnotatedFilms());
    {
        // Another writer adds a film after the cursor took its records.
        auto other = OpenedDatabase(m_path, false);
        ASSERT_TRUE(other);
        auto rs = OpenedRecordset(*other, QStringLiteral("Storage"));
        ASSERT_TRUE(rs->AddNew());
        ASSERT_TRUE(rs->SetField(17, QStringLiteral("a robot too")));
        ASSERT_TRUE(rs->Update());
    }
    ASSERT_EQ(cursor->RecordCount(), int(AnnotatedFilms().size()));
    std::vector<FilmSearch::TextMatch> matches;
    EXPECT_FALSE(FilmSearch::MatchAnnotations(*db, *cursor, FilmSearch::Needle(QStringLiteral("robot")), &matches));
}

} // namespace
