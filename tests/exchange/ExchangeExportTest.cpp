/*
 * Exports a small catalogue to Tellico and GCstar files and checks the result in two ways. A
 * separate Python reader turns a written file into JSON, whose fields, picture digests and loans
 * are compared with the stored films; and the program's own readers import the files into a new
 * catalogue, which must match the old one. Further tests make a write fail or cancel it and check
 * that the earlier file survives, and export a single film by its key. CatalogToExport supplies
 * the same two films each time, so the expected counts and texts below depend on its values.
 */
#include "ExchangeTestUtil.h"

#include "FullDisk.h"
#include "exchange/ExchangeExport.h"
#include "exchange/GcstarFormat.h"
#include "exchange/TellicoFormat.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace
{

// Hex text, in the form the digests from the Python reader are compared in.
QString Sha1(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Two films with every typed field, a cover and three screenshots (one
// shared picture), one lent; and the template's blank record before them.
QString CatalogToExport(const QString &name)
{
    const QString path = NewCatalog(name);
    auto db = OpenedDatabase(path, false);
    Film a;
    // The ampersand, the angle brackets and the Cyrillic letters make the title depend on correct
    // XML escaping and encoding.
    a.MovieName = QStringLiteral("Сталкер & <Stalker>");
    a.Label = QStringLiteral("classic");
    a.Janr = QStringLiteral("Drama, Science Fiction");
    a.Year = QStringLiteral("1979");
    a.Country = QStringLiteral("USSR");
    a.Regisser = QStringLiteral("Andrei Tarkovsky");
    a.Role = QStringLiteral("Alexander Kaidanovsky (Stalker), Anatoly Solonitsyn (Writer)");
    a.Time = QStringLiteral("02:41:52");
    // The same length as Time, in seconds: 2 * 3600 + 41 * 60 + 52 = 9712.
    a.TimeMS = QStringLiteral("9712");
    a.Resolution = QStringLiteral("720x576");
    a.AudioFormat = QStringLiteral("MPEG Layer-3 48000 Hz stereo");
    a.FPS = QStringLiteral("25");
    a.FileLen = 1400000;
    a.CDN = QStringLiteral("7");
    a.Video = QStringLiteral("XviD");
    a.FileName = QStringLiteral("/films/stalker.avi");
    a.User = QStringLiteral("Ann Lee");
    // Holds three cases at once: CRLF line ends, a control character that XML cannot carry, and a
    // last line from which the exports take the IMDb number and the rating.
    a.Annotation = QStringLiteral(
        "The Zone.\r\nSecond line \x01 with a control.\r\nIMDb: tt0079944, rating 9/10");
    a.cover = JpegOf(Qt::darkGreen, QSize(60, 90));
    // The first and third pictures are made alike, so with the cover there are four pictures but
    // three different ones.
    a.shots = {JpegOf(Qt::red, QSize(64, 48)), JpegOf(Qt::green, QSize(64, 48)),
               JpegOf(Qt::red, QSize(64, 48))};
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns a QString.
    EXPECT_TRUE(StoreFilm(*db, a, AllFilmColumns()));
    Film b;
    b.MovieName = QStringLiteral("Short");
    b.Year = QStringLiteral("2001");
    EXPECT_TRUE(StoreFilm(*db, b, AllFilmColumns()));
    return path;
}

// Runs the Python reader on the file and expects its list of problems to be empty. Output that is
// not JSON becomes an empty object, which has no problems listed; the callers' size checks on the
// entries or items then fail.
QJsonObject Read(const char *kind, const QString &file)
{
    const QByteArray json =
        RunPython({QStringLiteral(TVK_EXCHANGE_READER), QString::fromLatin1(kind), file});
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_TRUE(object.value(QStringLiteral("problems")).toArray().isEmpty())
        << QJsonDocument(object.value(QStringLiteral("problems")).toArray()).toJson().toStdString();
    return object;
}

// Flattens a JSON array to strings, joining a nested array with a bar: an actor and his role
// become "Alexander Kaidanovsky|Stalker". A value that is no array gives an empty list, and a
// number gives an empty string, so the reader has to send numbers as text.
QStringList Texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.isArray() ? Texts(v).join(u'|') : v.toString());
    return list;
}

// What a round trip must keep: every typed field, the cover and the screenshots.
void ExpectSameFilm(const Film &got, const Film &want)
{
    for (int c = 0; c < FilmColumn::Key; ++c)
    {
        // The annotation is compared on its own below, because it legitimately changes; Company is
        // not compared.
        if (c == FilmColumn::Annotation || c == FilmColumn::Company)
            continue;
        EXPECT_EQ(got.Value(c), want.Value(c)) << FilmColumnName(c).toStdString();
    }
    // A control character has no place in XML; the rest of the annotation stays.
    QString annotation = want.Annotation;
    annotation.remove(QChar(1));
    // As std::string, which gtest prints as readable text when the check fails.
    EXPECT_EQ(got.Annotation.toStdString(), annotation.toStdString());
}

TEST(TellicoExport, FollowsTheFormatsRulesAndHoldsTheCatalogue)
{
    const QString catalog = CatalogToExport(QStringLiteral("texport.mdb"));
    const QString file = TestPath(QStringLiteral("out.tc"));
    auto db = OpenedDatabase(catalog, true);
    ExchangeExportSummary summary;
    // An empty list of keys asks for the whole catalogue, as the two films counted below show.
    ASSERT_TRUE(ExportTellico(*db, {}, file, summary));
    EXPECT_EQ(summary.films, 2);    // the blank record is no film
    EXPECT_EQ(summary.pictures, 3); // a picture met twice is kept once
    // Lets go of the catalogue before StoredFilm reads it again by its path.
    db.reset();
    // The signature that opens a ZIP archive's first entry: the .tc file is a ZIP.
    EXPECT_TRUE(ReadTestFile(file).startsWith("PK\x03\x04"));
    const QJsonObject t = Read("tellico", file);
    const QJsonArray entries = t.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject e = entries[0].toObject();
    const Film a = StoredFilm(catalog, QStringLiteral("Сталкер & <Stalker>"));
    EXPECT_EQ(e.value(QStringLiteral("title")).toString(), a.MovieName);
    EXPECT_EQ(e.value(QStringLiteral("year")).toString(), QStringLiteral("1979"));
    EXPECT_EQ(Texts(e.value(QStringLiteral("genre"))),
              (QStringList{QStringLiteral("Drama"), QStringLiteral("Science Fiction")}));
    EXPECT_EQ(Texts(e.value(QStringLiteral("nationality"))), QStringList{QStringLiteral("USSR")});
    EXPECT_EQ(Texts(e.value(QStringLiteral("director"))),
              QStringList{QStringLiteral("Andrei Tarkovsky")});
    EXPECT_EQ(Texts(e.value(QStringLiteral("cast"))),
              (QStringList{QStringLiteral("Alexander Kaidanovsky|Stalker"),
                           QStringLiteral("Anatoly Solonitsyn|Writer")}));
    // 9712 seconds are 161.87 minutes, rounded to 162; cutting the fraction off would give 161.
    EXPECT_EQ(e.value(QStringLiteral("running-time")).toString(), QStringLiteral("162"));
    // CRLF has become LF, the IMDb line has moved out to fields of its own, and the dropped
    // control character leaves the spaces from both its sides.
    EXPECT_EQ(e.value(QStringLiteral("plot")).toString(),
              QStringLiteral("The Zone.\nSecond line  with a control."));
    EXPECT_EQ(e.value(QStringLiteral("rating")).toString(),
              QStringLiteral("5")); // 9/10 on Tellico's 1-5
    // No field of the film holds this address; it is built from the tt number in the annotation.
    EXPECT_EQ(e.value(QStringLiteral("imdb")).toString(),
              QStringLiteral("https://www.imdb.com/title/tt0079944/"));
    EXPECT_EQ(e.value(QStringLiteral("loaned")).toString(), QStringLiteral("true"));
    EXPECT_EQ(e.value(QStringLiteral("disc")).toString(), QStringLiteral("7"));
    EXPECT_EQ(e.value(QStringLiteral("frame-size")).toString(), QStringLiteral("720x576"));
    EXPECT_EQ(e.value(QStringLiteral("video-codec")).toString(), QStringLiteral("XviD"));
    EXPECT_EQ(e.value(QStringLiteral("file-name")).toString(),
              QStringLiteral("/films/stalker.avi"));
    const QJsonObject images = t.value(QStringLiteral("images")).toObject();
    // Looked up in two steps: the entry's cover field holds an image id, and images maps that id
    // to the digest of the stored bytes. Equal digests mean the picture was not encoded again.
    EXPECT_EQ(images.value(e.value(QStringLiteral("cover")).toString()).toString(), Sha1(a.cover));
    EXPECT_EQ(images.value(e.value(QStringLiteral("screenshot2")).toString()).toString(),
              Sha1(a.shots[1]));
    // Equal pictures share one id, which is why the summary counts three and not four.
    EXPECT_EQ(e.value(QStringLiteral("screenshot1")), e.value(QStringLiteral("screenshot3")));
    // Format, width and height, matching the 60x90 JPEG made for the cover.
    EXPECT_EQ(Texts(t.value(QStringLiteral("imageElements"))
                        .toObject()
                        .value(e.value(QStringLiteral("cover")).toString())),
              (QStringList{QStringLiteral("JPEG"), QStringLiteral("60"), QStringLiteral("90")}));
    // Loans are keyed by the entry's id, so this also ties the borrower to the right film.
    EXPECT_EQ(t.value(QStringLiteral("loans"))
                  .toObject()
                  .value(e.value(QStringLiteral("id")).toString())
                  .toString(),
              QStringLiteral("Ann Lee"));
    const QJsonObject shortFilm = entries[1].toObject();
    EXPECT_FALSE(shortFilm.contains(QStringLiteral("loaned"))); // a bool only when true
    EXPECT_FALSE(shortFilm.contains(QStringLiteral("cover")));
    EXPECT_EQ(t.value(QStringLiteral("fields"))
                  .toObject()
                  .value(QStringLiteral("screenshot1"))
                  .toString(),
              QStringLiteral("10"));
}

TEST(GcstarExport, FollowsTheFormatsRulesAndHoldsTheCatalogue)
{
    const QString catalog = CatalogToExport(QStringLiteral("gexport.mdb"));
    const QString file = TestPath(QStringLiteral("gc-out/films.gcs"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto db = OpenedDatabase(catalog, true);
    ExchangeExportSummary summary;
    ASSERT_TRUE(ExportGcstar(*db, {}, file, summary));
    EXPECT_EQ(summary.films, 2);
    db.reset();
    const QJsonObject g = Read("gcstar", file);
    EXPECT_EQ(g.value(QStringLiteral("maxId")).toString(), QStringLiteral("2"));
    const QJsonArray items = g.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject i = items[0].toObject();
    const Film a = StoredFilm(catalog, QStringLiteral("Сталкер & <Stalker>"));
    EXPECT_EQ(i.value(QStringLiteral("title")).toString(), a.MovieName);
    EXPECT_EQ(i.value(QStringLiteral("date")).toString(), QStringLiteral("1979"));
    // The same rounding as for Tellico, but with the unit in the text.
    EXPECT_EQ(i.value(QStringLiteral("time")).toString(), QStringLiteral("162 min"));
    EXPECT_EQ(i.value(QStringLiteral("director")).toString(), QStringLiteral("Andrei Tarkovsky"));
    EXPECT_EQ(Texts(i.value(QStringLiteral("genre"))),
              (QStringList{QStringLiteral("Drama"), QStringLiteral("Science Fiction")}));
    EXPECT_EQ(Texts(i.value(QStringLiteral("country"))), QStringList{QStringLiteral("USSR")});
    EXPECT_EQ(Texts(i.value(QStringLiteral("actors"))),
              (QStringList{QStringLiteral("Alexander Kaidanovsky|Stalker"),
                           QStringLiteral("Anatoly Solonitsyn|Writer")}));
    EXPECT_EQ(i.value(QStringLiteral("borrower")).toString(), QStringLiteral("Ann Lee"));
    // Kept on the scale of ten, where Tellico's file has 5 for the same film.
    EXPECT_EQ(i.value(QStringLiteral("rating")).toString(), QStringLiteral("9"));
    EXPECT_EQ(i.value(QStringLiteral("place")).toString(), QStringLiteral("7"));
    EXPECT_EQ(i.value(QStringLiteral("webPage")).toString(),
              QStringLiteral("https://www.imdb.com/title/tt0079944/"));
    // The path is relative, so it holds only while the picture folder stays beside the .gcs file.
    EXPECT_TRUE(i.value(QStringLiteral("image"))
                    .toString()
                    .startsWith(QStringLiteral("./.films_pictures/")));
    const QJsonObject pictures = i.value(QStringLiteral("pictures")).toObject();
    EXPECT_EQ(pictures.value(QStringLiteral("image")).toString(), Sha1(a.cover));
    EXPECT_EQ(pictures.value(QStringLiteral("tvkScreenshot3")).toString(), Sha1(a.shots[2]));
    // A film that is not lent still has a borrower field here, with a fixed word in it; Tellico's
    // entry leaves the loan out.
    EXPECT_EQ(items[1].toObject().value(QStringLiteral("borrower")).toString(),
              QStringLiteral("none"));
}

// Writes each format, reads it back and imports it into a new catalogue. Films are paired by
// position, so their order has to survive as well as their values.
TEST(ExchangeExport, RoundTripsKeepTheTypedFieldsCoverAndScreenshots)
{
    const QString catalog = CatalogToExport(QStringLiteral("round.mdb"));
    const QList<Film> before = StoredFilms(catalog);
    struct Case
    {
        const char *name;
        Status (*write)(Database &, const QList<int64_t> &, const QString &,
                        ExchangeExportSummary &, const std::function<bool(int, int)> &);
        Status (*read)(const QString &, IncomingFilms &);
        const char *file;
    };
    const Case cases[] = {{"tellico", ExportTellico, ReadTellico, "round/films.tc"},
                          {"gcstar", ExportGcstar, ReadGcstar, "round/films.gcs"}};
    QDir().mkpath(TestPath(QStringLiteral("round")));
    for (const Case &c : cases)
    {
        const QString file = TestPath(QString::fromLatin1(c.file));
        {
            auto db = OpenedDatabase(catalog, true);
            ExchangeExportSummary summary;
            // The last argument is spelled out because default arguments do not apply to a call
            // through a function pointer; an empty function means no progress callback.
            ASSERT_TRUE(c.write(*db, {}, file, summary, {})) << c.name;
        }
        IncomingFilms films;
        ASSERT_TRUE(c.read(file, films)) << c.name;
        // A new catalogue for each format, so that films from the first import cannot be counted
        // or compared in the second.
        const QString fresh = NewCatalog(QStringLiteral("fresh-%1.mdb").arg(QLatin1String(c.name)));
        {
            auto db = OpenedDatabase(fresh, false);
            ExchangeSummary summary;
            ASSERT_TRUE(ImportFilms(*db, films, {}, summary)) << c.name;
            EXPECT_EQ(summary.added, 2) << c.name;
            EXPECT_EQ(summary.cut, 0) << c.name;
        }
        const QList<Film> after = StoredFilms(fresh);
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (qsizetype f = 0; f < after.size(); ++f)
        {
            // Failures inside ExpectSameFilm name only the column; this adds the format.
            SCOPED_TRACE(c.name);
            ExpectSameFilm(after[f], before[f]);
        }
    }
}

TEST(ExchangeExport, AFailedOrCancelledWriteLeavesTheOldFileWhole)
{
    const QString catalog = CatalogToExport(QStringLiteral("fail.mdb"));
    QDir().mkpath(TestPath(QStringLiteral("fail")));
    const QString tellico = WriteTestFile(QStringLiteral("fail/old.tc"), "old tellico file");
    const QString gcstar = WriteTestFile(QStringLiteral("fail/old.gcs"), "old gcstar file");
    auto db = OpenedDatabase(catalog, true);
    {
        // In force until the end of this block, so the exports that follow run without it. It has
        // to be a named object: a temporary would end before the export starts.
        const FileSizeLimit limit(2000); // smaller than the pictures
        ExchangeExportSummary summary;
        EXPECT_FALSE(ExportTellico(*db, {}, tellico, summary));
    }
    {
        ExchangeExportSummary summary;
        // A callback that returns false stops the export. Cancelling is not an error: the status
        // is still good and summary.cancelled tells the two apart.
        ASSERT_TRUE(ExportGcstar(*db, {}, gcstar, summary, [](int, int) { return false; }));
        EXPECT_TRUE(summary.cancelled);
        // Refuses only once done reaches total, so at 1 of 2 it goes on and at 2 of 2 it cancels.
        // Even then the old file must not have been replaced.
        ASSERT_TRUE(ExportTellico(*db, {}, tellico, summary,
                                  [](int done, int total) { return done < total; }));
        EXPECT_TRUE(summary.cancelled);
    }
    EXPECT_EQ(ReadTestFile(tellico), QByteArray("old tellico file"));
    EXPECT_EQ(ReadTestFile(gcstar), QByteArray("old gcstar file"));
    // Hidden files are listed too, so a temporary file left behind under a dotted name would show
    // up.
    QStringList left = QDir(TestPath(QStringLiteral("fail"))).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("old.gcs"), QStringLiteral("old.tc")}));
    ExchangeExportSummary summary;
    // The target is an existing folder, which cannot be replaced by a file, so the export has to
    // report failure.
    const Status intoFolder = ExportTellico(*db, {}, TestPath(QStringLiteral("fail")), summary);
    EXPECT_FALSE(intoFolder);
}

TEST(ExchangeExport, OnlyTheFilmsAskedForAreWritten)
{
    const QString catalog = CatalogToExport(QStringLiteral("some.mdb"));
    const Film b = StoredFilm(catalog, QStringLiteral("Short"));
    auto db = OpenedDatabase(catalog, true);
    ExchangeExportSummary summary;
    const QString file = TestPath(QStringLiteral("some.tc"));
    // The key comes from the stored record, which is why the film was read back from the catalogue
    // first.
    ASSERT_TRUE(ExportTellico(*db, {b.key}, file, summary));
    EXPECT_EQ(summary.films, 1);
    const QJsonArray entries = Read("tellico", file).value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("title")).toString(),
              QStringLiteral("Short"));
}

} // namespace
