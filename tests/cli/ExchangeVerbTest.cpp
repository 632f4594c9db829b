/*
 * Runs the tvk program to import and export film lists in the GCstar and Tellico formats and
 * checks what ends up in the catalogue. The tests write a small source file, start the program on
 * a fresh template catalogue, and read the films back through the storage code. They cover
 * repeated import, the round trip through both formats, the spelling of the option with an equals
 * sign, and a refused file that must leave the catalogue empty.
 */
#include "StatusValues.h"
#include "TestSupport.h"

#include "storage/Database.h"
#include "storage/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

struct Outcome
{
    int status;
    QString out, err;
};

// Waits for the program to end before returning, so the catalogue can be read straight after the
// call.
Outcome Tvk(const QStringList &args)
{
    QProcess tvk;
    tvk.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(tvk.waitForFinished(60000));
    return {tvk.exitCode(), QString::fromUtf8(tvk.readAllStandardOutput()),
            QString::fromUtf8(tvk.readAllStandardError())};
}

// Returns the full path, so a call can stand directly in an argument list. The file is closed on
// return, which puts the bytes on disk before the program reads them.
QString Write(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QList<Film> Films(const QString &catalog)
{
    QList<Film> films;
    auto db = OpenedDatabase(catalog, true);
    // The template's blank record has no title and is left out, so indexes 0 and 1 are the two
    // imported films.
    EXPECT_TRUE(WalkFilms(*db, AllFilmColumns(), [&](const Film &f) {
        if (!f.MovieName.isEmpty())
            films.append(f);
    }));
    return films;
}

// Two films made to differ: the first has a genre, a running time and a borrower, while the second
// has only title, year and director and so leaves empty fields to be filled by a later import.
const QByteArray kGcstar = R"GCS(<?xml version="1.0" encoding="UTF-8"?>
<collection type="GCfilms" items="2" version="1.7.0">
 <information><maxId>2</maxId></information>
 <item id="1" title="Ran" date="1985" director="Akira Kurosawa" time="162 min" borrower="Kim">
  <genre><line><col>Drama</col></line></genre>
 </item>
 <item id="2" title="Ikiru" date="1952" director="Akira Kurosawa"/>
</collection>
)GCS";

TEST(ExchangeVerbs, ImportSkipsWhatExistsAndFillsOnlyWhenAsked)
{
    const QString catalog = TestPath(QStringLiteral("verbs.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    const QString gcs = Write(QStringLiteral("films.gcs"), kGcstar);
    Outcome run = Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"), gcs,
                       QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("(GCstar): 2 films added, 0 skipped")))
        << run.out.toStdString();
    ASSERT_EQ(Films(catalog).size(), 2);
    // The borrower of the source file is stored in the User field.
    EXPECT_EQ(Films(catalog)[0].User, QStringLiteral("Kim"));

    // The same films again, one now with a field the catalogue lacks.
    QByteArray more = kGcstar;
    // The replacement does nothing if the text is not found, so this pattern must follow any
    // change to the second item of kGcstar.
    more.replace("<item id=\"2\" title=\"Ikiru\" date=\"1952\"",
                 "<item id=\"2\" title=\"Ikiru\" date=\"1952\" video=\"DivX\"");
    const QString again = Write(QStringLiteral("again.gcs"), more);
    run = Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"), again,
               QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("item 1: \"Ran\" (1985): skipped: exists")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("--fill-empty fills them")));
    // Without the option the run only mentions that the field could be filled; the stored film
    // stays as it was.
    EXPECT_EQ(Films(catalog)[1].Video, QString());
    run = Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"), again,
               QStringLiteral("--fill-empty"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("skipped: exists; filled video codec")))
        << run.out.toStdString();
    EXPECT_EQ(Films(catalog).size(), 2);
    // The empty field is filled in the existing record, so there are still two films.
    EXPECT_EQ(Films(catalog)[1].Video, QStringLiteral("DivX"));
}

// Sends the films through each format and back, and checks that the fields of the first one
// survive.
TEST(ExchangeVerbs, ExportThenImportIntoAFreshCatalogue)
{
    const QString catalog = TestPath(QStringLiteral("from.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    ASSERT_EQ(Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"),
                   Write(QStringLiteral("f.gcs"), kGcstar), QStringLiteral("--catalog"), catalog})
                  .status,
              0);
    // Each name serves as the option, as the file's extension and as part of the new catalogue's
    // name.
    for (const char *kind : {"tellico", "gcstar"})
    {
        const QString option = QStringLiteral("--") + QLatin1String(kind);
        const QString file = TestPath(QStringLiteral("out.") + QLatin1String(kind));
        Outcome run =
            Tvk({QStringLiteral("export"), option, file, QStringLiteral("--catalog"), catalog});
        ASSERT_EQ(run.status, 0) << kind << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("2 films"))) << run.out.toStdString();
        // A catalogue of its own for each format: in the first one both films exist already and
        // would be skipped.
        const QString fresh =
            TestPath(QStringLiteral("fresh-") + QLatin1String(kind) + QStringLiteral(".mdb"));
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, fresh));
        run = Tvk({QStringLiteral("import"), option, file, QStringLiteral("--catalog"), fresh});
        ASSERT_EQ(run.status, 0) << kind << run.err.toStdString();
        const QList<Film> films = Films(fresh);
        ASSERT_EQ(films.size(), 2) << kind;
        EXPECT_EQ(films[0].MovieName, QStringLiteral("Ran"));
        EXPECT_EQ(films[0].Regisser, QStringLiteral("Akira Kurosawa"));
        // The source says 162 min, which is 2 x 60 + 42, stored as 02:42:00.
        EXPECT_EQ(films[0].Time, QStringLiteral("02:42:00"));
        EXPECT_EQ(films[0].Janr, QStringLiteral("Drama"));
        EXPECT_EQ(films[0].User, QStringLiteral("Kim"));
    }
}

TEST(ExchangeVerbs, ExportTakesTheFileAfterAnEqualsSign)
{
    const QString catalog = TestPath(QStringLiteral("equals.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    ASSERT_EQ(
        Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"),
             Write(QStringLiteral("equals.gcs"), kGcstar), QStringLiteral("--catalog"), catalog})
            .status,
        0);
    for (const char *kind : {"tellico", "gcstar"})
    {
        const QString file = TestPath(QStringLiteral("equals-out.") + QLatin1String(kind));
        // Removes any file left under this name, so the check below proves that this run wrote it.
        QFile::remove(file);
        const Outcome run =
            Tvk({QStringLiteral("export"), QStringLiteral("--%1=%2").arg(QLatin1String(kind), file),
                 QStringLiteral("--catalog"), catalog});
        ASSERT_EQ(run.status, 0) << kind << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("2 films"))) << run.out.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << kind;
    }
}

TEST(ExchangeVerbs, AHostileFileIsRefusedNamingItAndNothingIsStored)
{
    const QString catalog = TestPath(QStringLiteral("hostile.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    // Entity b stands for three times entity a, only 3 x 4 = 12 letters, so the refusal expected
    // here does not depend on a huge expansion.
    const QString file =
        Write(QStringLiteral("laughs.gcs"),
              "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
              "<collection type=\"GCfilms\"><item title=\"&b;\"/></collection>");
    const Outcome run = Tvk({QStringLiteral("import"), QStringLiteral("--gcstar"), file,
                             QStringLiteral("--catalog"), catalog});
    EXPECT_EQ(run.status, 1);
    // The message must name the file and say that nothing was stored; the empty film list then
    // confirms it.
    EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was stored")));
    EXPECT_TRUE(Films(catalog).isEmpty());
    // Two sources in one command are a usage error with status 2, unlike the status 1 of a file
    // that cannot be taken in.
    const Outcome wrong = Tvk({QStringLiteral("import"), QStringLiteral("--imdb"), file,
                               QStringLiteral("--letterboxd"), file});
    EXPECT_EQ(wrong.status, 2);
}

} // namespace
