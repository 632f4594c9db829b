/*
 * Checks the readers of IMDb and Letterboxd files, and how these and the GCstar and Tellico
 * readers report a path they cannot read. A reader takes a path and fills an IncomingFilms, or
 * returns a Status whose message is compared by fragments. One test passes the result on to
 * ImportFilms, to show that the id a reader puts into the annotation is what finds a stored film.
 * The Letterboxd test uses one IncomingFilms for several reads, so it relies on a new read
 * replacing the earlier films.
 */
#include "ExchangeTestUtil.h"

#include "exchange/GcstarFormat.h"
#include "exchange/ListFormats.h"
#include "exchange/TellicoFormat.h"

namespace
{

// The three header versions of IMDb's lists; the same film in each.
TEST(ImdbImport, ColumnsAreFoundByNameInEveryHeaderVersion)
{
    // An empty `rating` means that the list has no "Your Rating" column.
    struct Case
    {
        const char *name;
        QByteArray csv;
        const char *rating;
    };
    // The same column sits at different places: Const is second in the two lists and first in the
    // ratings, and later lists add columns. "IMDb Rating" is not the user's own rating, so its 8.1
    // must not reach the annotation, and the first case expects none. The genres are one quoted
    // field with commas inside, so splitting a row at each comma would shift the columns after it.
    const Case cases[] = {
        {"list2019",
         "Position,Const,Created,Modified,Description,Title,URL,Title Type,IMDb Rating,Runtime "
         "(mins),Year,"
         "Genres,Num Votes,Release Date,Directors\r\n"
         "1,tt0083658,2019-08-17,2019-08-17,,Blade "
         "Runner,https://www.imdb.com/title/tt0083658/,movie,8.1,117,"
         "1982,\"Action, Drama, Sci-Fi\",800000,1982-06-25,Ridley Scott\r\n",
         ""},
        {"listLater",
         "Position,Const,Created,Modified,Description,Title,Original Title,URL,Title Type,IMDb "
         "Rating,"
         "Runtime (mins),Year,Genres,Num Votes,Release Date,Directors,Your Rating,Date Rated\n"
         "1,tt0083658,2023-01-01,2023-01-01,,Blade Runner,Blade "
         "Runner,https://www.imdb.com/title/tt0083658/,"
         "Movie,8.1,117,1982,\"Action, Drama, Sci-Fi\",800000,1982-06-25,Ridley "
         "Scott,9,2023-01-02\n",
         "9"},
        {"ratings",
         "\xEF\xBB\xBF"
         "Const,Your Rating,Date Rated,Title,Original Title,URL,Title Type,IMDb Rating,Runtime "
         "(mins),"
         "Year,Genres,Num Votes,Release Date,Directors\n"
         "tt0083658,7,2020-05-05,Blade Runner,Blade "
         "Runner,https://www.imdb.com/title/tt0083658/,movie,8.1,117,"
         "1982,\"Action, Drama, Sci-Fi\",800000,1982-06-25,Ridley Scott\n",
         "7"},
    };
    for (const Case &c : cases)
    {
        const QString file =
            WriteTestFile(QStringLiteral("%1.csv").arg(QLatin1String(c.name)), c.csv);
        IncomingFilms films;
        ASSERT_TRUE(ReadImdbCsv(file, films)) << c.name;
        ASSERT_EQ(films.films.size(), 1) << c.name;
        const Film &f = films.films[0].film;
        EXPECT_EQ(f.MovieName, QStringLiteral("Blade Runner")) << c.name;
        EXPECT_EQ(f.Year, QStringLiteral("1982")) << c.name;
        EXPECT_EQ(f.Regisser, QStringLiteral("Ridley Scott")) << c.name;
        EXPECT_EQ(f.Janr, QStringLiteral("Action, Drama, Sci-Fi")) << c.name;
        // A runtime of 117 minutes is one hour and 57 minutes.
        EXPECT_EQ(f.Time, QStringLiteral("01:57:00")) << c.name;
        const QString rating = QString::fromLatin1(c.rating);
        EXPECT_EQ(f.Annotation, rating.isEmpty()
                                    ? QStringLiteral("IMDb: tt0083658")
                                    : QStringLiteral("IMDb: tt0083658, rating %1/10").arg(rating))
            << c.name;
    }
}

// The stored title is Russian and the incoming one English, so title and year cannot match; only
// the id in the stored annotation can.
TEST(ImdbImport, SameIdIsSkippedEvenUnderAnotherTitle)
{
    const QString catalog = NewCatalog(QStringLiteral("imdb.mdb"));
    {
        // The inner scope closes this handle before the import opens the catalogue again.
        auto db = OpenedDatabase(catalog, false);
        Film film;
        film.MovieName = QStringLiteral("Бегущий по лезвию");
        film.Year = QStringLiteral("1982");
        film.Annotation = QStringLiteral("Notes.\r\nIMDb: tt0083658");
        ASSERT_TRUE(StoreFilm(*db, film, AllFilmColumns()));
    }
    // The first row repeats the stored id and is skipped. The second has an id of eight digits
    // that the catalogue lacks, so it is added.
    const QString file = WriteTestFile(QStringLiteral("dup.csv"),
                                       "Const,Your Rating,Date Rated,Title,URL,Title Type,IMDb "
                                       "Rating,Runtime (mins),Year,Genres,Num Votes,"
                                       "Release Date,Directors\ntt0083658,7,2020-05-05,Blade "
                                       "Runner,u,movie,8.1,117,1982,Sci-Fi,1,1982-06-25,"
                                       "Ridley Scott\ntt12345678,8,2020-05-05,New "
                                       "One,u,movie,8.1,90,2021,Drama,1,2021-01-01,Someone\n");
    IncomingFilms films;
    ASSERT_TRUE(ReadImdbCsv(file, films));
    auto db = OpenedDatabase(catalog, false);
    ExchangeSummary summary;
    ASSERT_TRUE(ImportFilms(*db, films, {}, summary));
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.existing, 1);
    db.reset();
    EXPECT_EQ(StoredFilm(catalog, QStringLiteral("New One")).Annotation,
              QStringLiteral("IMDb: tt12345678, rating 8/10"));
}

TEST(ImdbImport, AFileWithoutTheColumnsIsRefused)
{
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
    // The first file is sound CSV without the Const column, the second is not text at all. The
    // third has the right header but a quote that never closes, so a good header alone does not
    // get a file accepted.
    const std::pair<const char *, QByteArray> cases[] = {
        {"other.csv", "Name,Year\nAlien,1979\n"},
        {"binary.csv", png},
        {"quote.csv", "Const,Title\ntt0000001,\"open\n"},
    };
    for (const auto &[name, bytes] : cases)
    {
        const QString file = WriteTestFile(QString::fromLatin1(name), bytes);
        IncomingFilms films;
        const Status status = ReadImdbCsv(file, films);
        ASSERT_FALSE(status) << name;
        EXPECT_TRUE(status.error.contains(QDir::toNativeSeparators(file)))
            << status.error.toStdString();
        // Beside the file's name, the message has to tell the user that the catalogue was not
        // changed.
        EXPECT_TRUE(status.error.contains(QStringLiteral("nothing was stored")))
            << status.error.toStdString();
    }
}

TEST(LetterboxdImport, ImportColumnsAndTheExportZip)
{
    // The quoted tags hold a comma and must stay one label. The last two rows have the same title
    // and year, and only the second of them names a director.
    const QString csv = WriteTestFile(
        QStringLiteral("letterboxd.csv"),
        "LetterboxdURI,tmdbID,imdbID,Title,Year,Directors,WatchedDate,Rating,Rewatch,Tags,Review\n"
        "https://boxd.it/2b0k,78,tt0083658,Blade Runner,1982,Ridley Scott,2023-01-02,4.5,false,"
        "\"noir, rain\",Tears in rain.\n"
        ",,,Leo,2023,,,,,,\n,,,Leo,2023,Other,,,,,\n");
    IncomingFilms films;
    ASSERT_TRUE(ReadLetterboxd(csv, films));
    ASSERT_EQ(films.films.size(), 2); // the two "Leo (2023)" rows are one film to the catalogue
    EXPECT_EQ(films.films[0].film.Regisser, QStringLiteral("Ridley Scott"));
    EXPECT_EQ(films.films[0].film.Label, QStringLiteral("noir, rain"));
    // The rating is out of five, so 4.5 becomes 9. The review comes first and the reference line
    // after it.
    EXPECT_EQ(films.films[0].film.Annotation,
              QStringLiteral("Tears in rain.\r\nIMDb: tt0083658, rating 9/10"));
    // The director comes from the later row: merging fills what the earlier row left empty.
    EXPECT_EQ(films.films[1].film.Regisser, QStringLiteral("Other"));

    // An export spreads one film over several lists with different columns. Heat has one URI in
    // watched.csv and another in reviews.csv, so its rows can only be brought together by name and
    // year.
    const QString zip = MakeZip(
        QStringLiteral("letterboxd-export.zip"),
        {{QStringLiteral("watched.csv"),
          "Date,Name,Year,Letterboxd URI\n2023-01-02,Alien,1979,https://boxd.it/1\n"
          "2023-01-03,Heat,1995,https://boxd.it/2\n"},
         {QStringLiteral("ratings.csv"),
          "Date,Name,Year,Letterboxd URI,Rating\n2023-01-02,Alien,1979,https://boxd.it/1,4\n"},
         {QStringLiteral("reviews.csv"),
          "Date,Name,Year,Letterboxd URI,Rating,Rewatch,Review,Tags,Watched Date\n"
          "2023-01-03,Heat,1995,https://boxd.it/9,3.5,,Great heist.,crime,2023-01-03\n"},
         {QStringLiteral("watchlist.csv"),
          "Date,Name,Year,Letterboxd URI\n2023-01-04,Ran,1985,https://boxd.it/3\n"}});
    ASSERT_TRUE(ReadLetterboxd(zip, films));
    // `films` still held the two films of the CSV above; a count of two shows that they were
    // replaced, and that the film of watchlist.csv was not added.
    ASSERT_EQ(films.films.size(), 2);
    EXPECT_EQ(films.films[0].film.MovieName, QStringLiteral("Alien"));
    // 4 of 5 becomes 8. The export has no IMDb id, so the line takes its form with a rating alone.
    EXPECT_EQ(films.films[0].film.Annotation, QStringLiteral("Rating: 8/10"));
    // Review and rating come from reviews.csv, as ratings.csv has no row for this film: 3.5 of 5
    // is 7 of 10.
    EXPECT_EQ(films.films[1].film.Annotation, QStringLiteral("Great heist.\r\nRating: 7/10"));
    EXPECT_EQ(films.films[1].film.Label, QStringLiteral("crime"));
    EXPECT_TRUE(films.notes.contains(
        QStringLiteral("watchlist.csv: films to watch are not films owned; left out")));

    // A sound zip that has none of the lists the reader uses must be an error, not an empty
    // success.
    const QString none =
        MakeZip(QStringLiteral("nothing.zip"), {{QStringLiteral("profile.csv"), "a,b\n"}});
    const Status status = ReadLetterboxd(none, films);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error.contains(QStringLiteral("holds none of watched.csv")));
    // 300 << 20 is 314572800 bytes of commas, which deflate packs into a small file, so only the
    // unpacked size gives it away. MakeZip first writes the data as base64, a third larger, so
    // this step takes time and disk space.
    const QString bomb = MakeZip(QStringLiteral("lbomb.zip"),
                                 {{QStringLiteral("watched.csv"), QByteArray(300 << 20, ',')}});
    const Status bombed = ReadLetterboxd(bomb, films);
    ASSERT_FALSE(bombed);
    EXPECT_TRUE(bombed.error.contains(QStringLiteral("zip bomb"))) << bombed.error.toStdString();
}

} // namespace

// Both paths fail for different reasons, and the message has to tell them apart: the folder exists
// but is no file, the other path does not exist.
TEST(ExchangeInput, AFolderOrAMissingFileSaysWhyItCannotBeRead)
{
    const QString folder = TestPath(QStringLiteral("input-folder"));
    QDir().mkpath(folder);
    const QString missing = TestPath(QStringLiteral("input-missing.xml"));
    // A file left over under this name would turn the missing case into a different one.
    QFile::remove(missing);
    using Reader = Status (*)(const QString &, IncomingFilms &);
    // The readers share one signature, so a single loop holds all four to the same messages.
    for (Reader read :
         {Reader(&ReadImdbCsv), Reader(&ReadLetterboxd), Reader(&ReadTellico), Reader(&ReadGcstar)})
    {
        IncomingFilms films;
        Status status = read(folder, films);
        EXPECT_FALSE(status);
        EXPECT_TRUE(status.error.contains(QStringLiteral("not a regular file")))
            << status.error.toStdString();
        status = read(missing, films);
        EXPECT_FALSE(status);
        // Qt returns "Unknown error" when a device has no error set, so finding it here would mean
        // that the real cause was lost on the way.
        EXPECT_FALSE(status.error.contains(QStringLiteral("Unknown error")))
            << status.error.toStdString();
    }
}
