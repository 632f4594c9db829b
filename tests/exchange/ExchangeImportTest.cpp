/*
 * Checks the exchange text helpers, ImportFilms, PreviewImport and GuessExchangeKind against fixed
 * inputs. The import tests share one path: make a catalogue, fill an IncomingFilms by hand, run
 * the import on an open database, then read the catalogue back with StoredFilms or StoredFilm.
 * Those readers open the catalogue a second time, so the writing handle is reset or goes out of
 * scope before them. Outcomes are compared in the ExchangeSummary and in the stored films, and
 * some summary lines are matched word for word, so rewording a message fails here too.
 */
#include "ExchangeTestUtil.h"

#include "exchange/FilmTexts.h"
#include "exchange/ReferenceLine.h"

namespace
{

TEST(ReferenceLine, ReadsOnlyItsOwnFormOnTheLastLine)
{
    // An empty `id` and `rating` mean that no reference line was found; `rest` must then equal the
    // whole annotation, unchanged.
    struct Case
    {
        const char *annotation;
        const char *id;
        const char *rating;
        const char *rest;
    };
    // The line break before the reference line goes with it, whether CRLF or LF. Ids of seven and
    // eight digits are read and one of six is not. A rating that does not fit, such as 11.55,
    // voids the whole line, so its well-formed id is not read either.
    const Case cases[] = {
        {"IMDb: tt0111161", "tt0111161", "", ""},
        {"Plot.\r\nIMDb: tt0111161, rating 9/10", "tt0111161", "9", "Plot."},
        {"Plot.\nIMDb: tt12345678, rating 7.5/10", "tt12345678", "7.5", "Plot."},
        {"Plot.\r\nRating: 6/10", "", "6", "Plot."},
        {"IMDb: tt0111161\r\nPlot after it.", "", "", "IMDb: tt0111161\r\nPlot after it."},
        {"Plot.\r\nIMDb: tt011116", "", "", "Plot.\r\nIMDb: tt011116"},   // six digits
        {"Plot.\r\nimdb: tt0111161", "", "", "Plot.\r\nimdb: tt0111161"}, // not the form
        {"Plot.\r\nIMDb: tt0111161, rating 11.55/10", "", "",
         "Plot.\r\nIMDb: tt0111161, rating 11.55/10"},
    };
    for (const Case &c : cases)
    {
        const QString text = QString::fromUtf8(c.annotation);
        const ReferenceLine line = ReadReferenceLine(text);
        EXPECT_EQ(line.imdbId, QString::fromLatin1(c.id)) << c.annotation;
        EXPECT_EQ(line.rating, QString::fromLatin1(c.rating)) << c.annotation;
        EXPECT_EQ(WithoutReferenceLine(text), QString::fromUtf8(c.rest)) << c.annotation;
    }
    // An existing reference line is replaced as a whole, not added to: the old id goes and both
    // values come from `line`. With an empty annotation the line stands alone, without a line
    // break in front.
    ReferenceLine line{QStringLiteral("tt0000001"), QStringLiteral("8")};
    EXPECT_EQ(WithReferenceLine(QStringLiteral("Plot.\r\nIMDb: tt0111161"), line),
              QStringLiteral("Plot.\r\nIMDb: tt0000001, rating 8/10"));
    EXPECT_EQ(WithReferenceLine(QString(), line), QStringLiteral("IMDb: tt0000001, rating 8/10"));
    // The rating is scaled by ten over the maximum: 4.5 of 5 gives 9 and 3 of 5 gives 6. Zero and
    // anything above the maximum give an empty string, which means no rating.
    EXPECT_EQ(RatingOutOfTen(QStringLiteral("4.5"), 5), QStringLiteral("9"));
    EXPECT_EQ(RatingOutOfTen(QStringLiteral("3"), 5), QStringLiteral("6"));
    EXPECT_EQ(RatingOutOfTen(QStringLiteral("0"), 5), QString());
    EXPECT_EQ(RatingOutOfTen(QStringLiteral("6"), 5), QString());
    EXPECT_EQ(ImdbIdOf(QStringLiteral("https://www.imdb.com/title/tt0083658/")),
              QStringLiteral("tt0083658"));
    // An id directly after another letter is not taken, though "tt0083658" is inside the text.
    EXPECT_EQ(ImdbIdOf(QStringLiteral("att0083658")), QString());
}

TEST(FilmTexts, LengthsCastAndYears)
{
    // Seconds expected for each text; -1 marks one that cannot be read, the empty one included.
    // Two parts are hours and minutes, so "1:35" is 3600 + 35 * 60 = 5700, and a third part adds
    // seconds.
    const std::pair<const char *, qint64> lengths[] = {
        {"95", 5700},       {"95 min", 5700}, {"1h 35m", 5700}, {"1:35", 5700},
        {"01:35:10", 5710}, {"", -1},         {"long", -1},
    };
    for (const auto &[text, seconds] : lengths)
        EXPECT_EQ(LengthSeconds(QString::fromLatin1(text)), seconds) << text;
    EXPECT_EQ(LengthText(5710), QStringLiteral("01:35:10"));
    // 90061 is 86400 + 3600 + 60 + 1, so a part for days comes in front; the shorter length above
    // has none.
    EXPECT_EQ(LengthText(90061), QStringLiteral("1:01:01:01"));
    // Only commas outside parentheses part the actors, so the comma in the last role stays in it.
    // A name without a role still gets a second, empty column.
    const QList<QStringList> rows =
        CastRows(QStringLiteral("Harrison Ford (Rick Deckard), Sean Young, "
                                "Rutger Hauer (Roy Batty, a replicant)"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0],
              (QStringList{QStringLiteral("Harrison Ford"), QStringLiteral("Rick Deckard")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Sean Young"), QString()}));
    EXPECT_EQ(rows[2], (QStringList{QStringLiteral("Rutger Hauer"),
                                    QStringLiteral("Roy Batty, a replicant")}));
    // Writing the rows back gives the text they came from, and the empty role leaves no empty
    // parentheses behind.
    EXPECT_EQ(CastText(rows), QStringLiteral("Harrison Ford (Rick Deckard), Sean Young, "
                                             "Rutger Hauer (Roy Batty, a replicant)"));
    EXPECT_EQ(YearOf(QStringLiteral("04/05/1982")), QStringLiteral("1982"));
    EXPECT_EQ(YearOf(QStringLiteral("1982-06-25")), QStringLiteral("1982"));
    // The year may stand at either end of a date, but four digits out of a longer run are no year.
    EXPECT_EQ(YearOf(QStringLiteral("12345")), QString());
}

// `where` names the film's place in its source, and the import puts it in front of the summary
// lines about that film. Fields not set here keep their defaults, so a test sets only what it
// checks.
IncomingFilm Incoming(const QString &title, const QString &year, const QString &where)
{
    IncomingFilm in;
    in.film.MovieName = title;
    in.film.Year = year;
    in.where = where;
    return in;
}

// A catalogue holding "Alien" (1979, director given) and "Heat" (1995, IMDb id, no director).
QString CatalogWithTwo(const QString &name)
{
    const QString path = NewCatalog(name);
    auto db = OpenedDatabase(path, false);
    Film alien;
    alien.MovieName = QStringLiteral("Alien");
    alien.Year = QStringLiteral("1979");
    alien.Regisser = QStringLiteral("Ridley Scott");
    // Not an empty string on purpose: the fill test expects an incoming time to take its place.
    alien.Time = QStringLiteral("00:00:00");
    EXPECT_TRUE(StoreFilm(*db, alien, AllFilmColumns()));
    Film heat;
    heat.MovieName = QStringLiteral("Heat");
    heat.Year = QStringLiteral("1995");
    // Lets an incoming film match this one by id even when its title is written differently.
    heat.Annotation = QStringLiteral("IMDb: tt0113277");
    EXPECT_TRUE(StoreFilm(*db, heat, AllFilmColumns()));
    return path;
}

// Titles are compared without regard to case or outer blanks, together with the year. " alien "
// matches that way, "Heat (1995)" matches by its IMDb id, and the second Ronin matches the one
// added earlier in the same run. That makes three existing films and two added.
TEST(ExchangeImport, SameTitleAndYearOrSameImdbIdIsSkippedAndListed)
{
    const QString catalog = CatalogWithTwo(QStringLiteral("same.mdb"));
    IncomingFilms in;
    in.films = {
        Incoming(QStringLiteral(" alien "), QStringLiteral("1979"), QStringLiteral("line 2")),
        Incoming(QStringLiteral("Alien"), QStringLiteral("1986"), QStringLiteral("line 3")),
        Incoming(QStringLiteral("Heat (1995)"), QStringLiteral("1995"), QStringLiteral("line 4")),
        Incoming(QStringLiteral("Ronin"), QStringLiteral("1998"), QStringLiteral("line 5")),
        Incoming(QStringLiteral("Ronin"), QStringLiteral("1998"), QStringLiteral("line 6"))};
    in.films[1].film.Regisser = QStringLiteral("James Cameron");
    in.films[2].film.Annotation = QStringLiteral("IMDb: tt0113277, rating 8/10");
    in.films[2].film.Regisser = QStringLiteral("Michael Mann");
    auto db = OpenedDatabase(catalog, false);
    ExchangeSummary summary;
    // Default options leave filling off, so a film that could be completed is counted in
    // `fillable` while `filled` stays 0.
    ASSERT_TRUE(ImportFilms(*db, in, {}, summary));
    EXPECT_EQ(summary.added,
              2); // Alien 1986 is another film; the second Ronin is the first one again
    EXPECT_EQ(summary.existing, 3);
    EXPECT_EQ(summary.fillable, 1); // Heat lacks its director
    EXPECT_EQ(summary.filled, 0);
    EXPECT_TRUE(summary.lines.contains(QStringLiteral("line 2: \"alien\" (1979): skipped: exists")))
        << summary.lines.join(u'\n').toStdString();
    EXPECT_TRUE(
        summary.lines.contains(QStringLiteral("line 6: \"Ronin\" (1998): skipped: exists")));
    // The line quotes the incoming title, not the stored "Heat". It names the director alone: the
    // stored annotation is not empty, so the incoming one is not offered.
    EXPECT_TRUE(summary.lines.contains(QStringLiteral(
        "line 4: \"Heat (1995)\" (1995): skipped: exists; the file has director it lacks")));
    db.reset();
    const QList<Film> films = StoredFilms(catalog);
    // Two films from the start plus the two added.
    ASSERT_EQ(films.size(), 4);
    EXPECT_EQ(StoredFilm(catalog, QStringLiteral("Heat")).Regisser,
              QString()); // not filled unasked
}

TEST(ExchangeImport, FillEmptyFillsOnlyWhatTheFilmHasEmpty)
{
    const QString catalog = CatalogWithTwo(QStringLiteral("fill.mdb"));
    IncomingFilms in;
    in.films = {
        Incoming(QStringLiteral("Alien"), QStringLiteral("1979"), QStringLiteral("entry 1")),
        Incoming(QStringLiteral("Heat"), QStringLiteral("1995"), QStringLiteral("entry 2"))};
    // Alien already has a director, so this one must be dropped while the time, genre and cover
    // beside it are taken. The choice is made for each field, not for the film as a whole.
    in.films[0].film.Regisser = QStringLiteral("Someone Else");
    in.films[0].film.Time = QStringLiteral("01:57:00");
    in.films[0].film.Janr = QStringLiteral("Horror");
    in.films[0].film.cover = JpegOf(Qt::red, QSize(20, 30));
    in.films[1].film.Regisser = QStringLiteral("Michael Mann");
    in.films[1].film.Annotation = QStringLiteral("A heist.\r\nIMDb: tt0113277, rating 8/10");
    auto db = OpenedDatabase(catalog, false);
    ExchangeImportOptions options;
    options.fillEmpty = true;
    ExchangeSummary summary;
    ASSERT_TRUE(ImportFilms(*db, in, options, summary));
    EXPECT_EQ(summary.added, 0);
    // Counts films, not fields: Alien takes three fields and Heat one.
    EXPECT_EQ(summary.filled, 2);
    db.reset();
    const Film alien = StoredFilm(catalog, QStringLiteral("Alien"));
    EXPECT_EQ(alien.Regisser, QStringLiteral("Ridley Scott")); // kept
    EXPECT_EQ(alien.Time, QStringLiteral("01:57:00"));         // "00:00:00" counts as empty
    EXPECT_EQ(alien.Janr, QStringLiteral("Horror"));
    EXPECT_EQ(alien.cover, in.films[0].film.cover);
    const Film heat = StoredFilm(catalog, QStringLiteral("Heat"));
    EXPECT_EQ(heat.Regisser, QStringLiteral("Michael Mann"));
    // The film had an annotation (its reference line): it is not replaced.
    EXPECT_EQ(heat.Annotation, QStringLiteral("IMDb: tt0113277"));
}

TEST(ExchangeImport, CancelledOrRefusedLeavesTheCatalogueAsItWas)
{
    const QString catalog = CatalogWithTwo(QStringLiteral("cancel.mdb"));
    IncomingFilms in;
    // The callback below stops at its third call, so the import needs enough films to report
    // progress at least that often.
    for (int i = 0; i < 200; ++i)
        in.films.append(Incoming(QStringLiteral("Film %1").arg(i), QStringLiteral("2000"),
                                 QStringLiteral("line %1").arg(i)));
    in.films[0].film.Janr = QStringLiteral("Drama");
    {
        auto db = OpenedDatabase(catalog, false);
        ExchangeSummary summary;
        int calls = 0;
        // The callback returns true twice and false from the third call on; `done` is a count, so
        // `done < 0` does not hold. A false return stops the import, yet the call itself succeeds:
        // the stop shows in `cancelled`, and `added` goes back to 0 because nothing was kept.
        ASSERT_TRUE(ImportFilms(*db, in, {}, summary,
                                [&](int done, int) { return ++calls < 3 || done < 0; }));
        EXPECT_TRUE(summary.cancelled);
        EXPECT_EQ(summary.added, 0);
    }
    EXPECT_EQ(StoredFilms(catalog).size(), 2);
    {
        // A stop at the very last report still comes before the commit.
        auto db = OpenedDatabase(catalog, false);
        ExchangeSummary summary;
        ASSERT_TRUE(
            ImportFilms(*db, in, {}, summary, [&](int done, int total) { return done < total; }));
        EXPECT_TRUE(summary.cancelled);
    }
    EXPECT_EQ(StoredFilms(catalog).size(), 2);
    {
        // Opened with true, as StoredFilms does for reading, so the import has nowhere to write
        // and must return a failure instead of a cancelled summary.
        auto db = OpenedDatabase(catalog, true);
        ExchangeSummary summary;
        EXPECT_FALSE(ImportFilms(*db, in, {}, summary));
    }
    EXPECT_EQ(StoredFilms(catalog).size(), 2);
}

TEST(ExchangeImport, TextsAreCutToTheirColumnsAndEachCutIsListed)
{
    const QString catalog = NewCatalog(QStringLiteral("cut.mdb"));
    IncomingFilms in;
    // The letter takes two bytes in UTF-8, so the 255 letters expected below show that the limit
    // counts characters and not bytes.
    in.films = {Incoming(QString(300, u'я'), QStringLiteral("2001"), QStringLiteral("entry 7"))};
    in.films[0].film.Country = QString(80, u'c');
    // The path has 1 + 300 + 9 = 310 characters. With the title and the country it makes the three
    // cuts counted below.
    in.films[0].film.FileName =
        QStringLiteral("/") + QString(300, u'd') + QStringLiteral("/film.avi");
    auto db = OpenedDatabase(catalog, false);
    ExchangeSummary summary;
    ASSERT_TRUE(ImportFilms(*db, in, {}, summary));
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.cut, 3);
    // The summary line quotes the title at its full 300 characters, though the stored one is
    // shortened.
    EXPECT_TRUE(summary.lines.contains(
        QStringLiteral("entry 7: \"%1\" (2001): country cut to 50 characters")
            .arg(QString(300, u'я'))));
    db.reset();
    const QList<Film> films = StoredFilms(catalog);
    ASSERT_EQ(films.size(), 1);
    EXPECT_EQ(films[0].MovieName, QString(255, u'я'));
    EXPECT_EQ(films[0].Country, QString(50, u'c'));
    EXPECT_TRUE(films[0].FileName.endsWith(QStringLiteral("/film.avi"))); // a path keeps its end
}

TEST(ExchangeImport, PreviewCountsWithoutWriting)
{
    const QString catalog = CatalogWithTwo(QStringLiteral("preview.mdb"));
    IncomingFilms in;
    in.films = {Incoming(QStringLiteral("Heat"), QStringLiteral("1995"), QStringLiteral("entry 1")),
                Incoming(QStringLiteral("New"), QStringLiteral("2020"), QStringLiteral("entry 2"))};
    in.films[0].film.Janr = QStringLiteral("Crime");
    // Opened for writing, so the unchanged number of films at the end is owed to PreviewImport and
    // not to a handle that refuses writes.
    auto db = OpenedDatabase(catalog, false);
    ExchangeSummary summary;
    // Gives the counts an import would: "New" would be added, and Heat exists but lacks the genre.
    ASSERT_TRUE(PreviewImport(*db, in, summary));
    EXPECT_EQ(summary.added, 1);
    EXPECT_EQ(summary.existing, 1);
    EXPECT_EQ(summary.fillable, 1);
    db.reset();
    EXPECT_EQ(StoredFilms(catalog).size(), 2);
}

} // namespace

#include "exchange/ExchangeKind.h"

namespace
{

TEST(ExchangeKind, TheKindIsReadFromWhatTheFileHolds)
{
    // `file` is a path. The files are written while the table below is being built, so they exist
    // before the loop starts.
    struct Case
    {
        const char *name;
        QString file;
        ExchangeKind kind;
    };
    // Some file names contradict the content, as k2.csv holding Tellico XML, so the extension
    // cannot decide. The root element, the names inside a zip or the header columns do. The byte
    // order mark is a literal of its own because a hex escape would take the "C" of "Const" as one
    // more digit.
    const Case cases[] = {
        {"tellico zip",
         MakeZip(QStringLiteral("k1.zip"),
                 {{QStringLiteral("tellico.xml"), "<?xml version=\"1.0\"?><tellico/>"}}),
         ExchangeKind::Tellico},
        {"tellico xml",
         WriteTestFile(QStringLiteral("k2.csv"), "<?xml version=\"1.0\"?>\n<tellico xmlns=\"x\"/>"),
         ExchangeKind::Tellico},
        {"gcstar",
         WriteTestFile(QStringLiteral("k3.xml"),
                       "<?xml version=\"1.0\"?>\n<collection type=\"GCfilms\"/>"),
         ExchangeKind::Gcstar},
        {"imdb",
         WriteTestFile(QStringLiteral("k4.txt"), "\xEF\xBB\xBF"
                                                 "Const,Your Rating,Date Rated,Title\n"),
         ExchangeKind::Imdb},
        {"letterboxd import",
         WriteTestFile(QStringLiteral("k5.csv"), "imdbID,Title,Year,Rating10\n"),
         ExchangeKind::Letterboxd},
        {"letterboxd export",
         WriteTestFile(QStringLiteral("k6.csv"), "Date,Name,Year,Letterboxd URI\n"),
         ExchangeKind::Letterboxd},
        {"letterboxd zip",
         MakeZip(QStringLiteral("k7.zip"), {{QStringLiteral("diary.csv"), "Date,Name\n"}}),
         ExchangeKind::Letterboxd},
        {"own csv",
         WriteTestFile(QStringLiteral("k8.csv"), "Title,Year,Genre\nAlien,1979,Horror\n"),
         ExchangeKind::Csv},
        {"own csv in Russian", WriteTestFile(QStringLiteral("k9.csv"), "Название;Год\n"),
         ExchangeKind::Csv},
    };
    for (const Case &c : cases)
        EXPECT_EQ(int(GuessExchangeKind(c.file)), int(c.kind)) << c.name;
}

} // namespace
