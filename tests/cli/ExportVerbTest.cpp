/*
 * Checks the export of a catalogue to text, CSV and HTML, down to the exact bytes. Most tests call
 * ExportVerb directly with an argument list and two output buffers; one starts the real program to
 * check that the same verb is reached from the command line. The catalogue comes from --catalog or
 * from the settings file in the test home, which also ticks the fields and sets the picture
 * quality. The last test exports several times into the same folder and checks that a failed run
 * leaves the earlier site unchanged.
 */
#include "cli/ExportVerb.h"

#include "CatalogBuilder.h"
#include "FullDisk.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "platform/Jpeg.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <map>

namespace
{

// Builds a catalogue of two films. The first has Cyrillic text; the second has a comma and quotes
// in its title and no director, to bring out CSV quoting, HTML escaping and the handling of an
// empty last field. The blank record is removed, so the exports hold exactly these two rows.
QString MakeFilms(const QString &name)
{
    const struct
    {
        const char *title, *year, *director;
    } rows[] = {{"Полёт", "1979", "Петров"}, {"Second, \"quoted\"", "2001", ""}};
    std::vector<Film> films;
    for (const auto &f : rows)
    {
        Film film;
        film.MovieName = QString::fromUtf8(f.title);
        film.Year = QString::fromUtf8(f.year);
        film.Regisser = QString::fromUtf8(f.director);
        films.push_back(film);
    }
    return BuildCatalog(TestPath(name), films, BlankRecord::Removed);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so the settings file can be rewritten as a whole in the middle of a test.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The output stays raw bytes, while the messages are decoded for text searches.
struct Outcome
{
    int status;
    QByteArray out;
    QString err;
};

Outcome Export(const QStringList &args)
{
    QByteArray out, err;
    const int status = ExportVerb(args, out, err);
    return {status, out, QString::fromUtf8(err)};
}

// Settings that tick only title, year and director, with the English pack.
void WriteSettings(const QString &catalog)
{
    QByteArray ini = DefaultSettingsBytes();
    // These edits replace exact text of the default settings. A replacement that finds no match
    // changes nothing and reports nothing, so the patterns must follow the defaults.
    ini.replace("LastBD=tvk.mdb", "LastBD=" + QFile::encodeName(catalog));
    ini.replace("LastLang=\xd0\xf3\xf1\xf1\xea\xe8\xe9", "LastLang=English");
    // Clears every export key but three, so a test knows its columns whatever fields the defaults
    // tick.
    for (const char *key : SettingsState::kExportKeys)
    {
        const QByteArray k(key);
        if (k != "ChName" && k != "ChYear" && k != "ChDirector")
            ini.replace(k + " = 1", k + " = 0");
    }
    Write(TestPath("global.ini"), ini);
    // The language pack goes next to the settings that select it. QFile::copy does not overwrite,
    // so this helper can run only once in a test home.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_SOURCE_DIR "/resources/eng.lng"),
                            TestPath("eng.lng")));
}

// A grainy 320 x 240 JPEG stored at quality 90.
QByteArray GrainPicture(int seed)
{
    QImage image(320, 240, QImage::Format_RGB888);
    // The colours change from pixel to pixel, which gives the encoder detail to drop and makes the
    // file size follow the quality. Masking with 255 keeps each channel in one byte: x = 1, y = 2,
    // seed = 1 gives red 9, green 3 and blue 3.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + y * seed) & 255, (x ^ y) & 255, (x * y + seed) & 255));
    QByteArray bytes;
    int64_t size = 0;
    EXPECT_TRUE(EncodeJpegBuffer(image, bytes, size, 90));
    return bytes;
}

// The files under `folder` (relative names) with their bytes.
std::map<QString, QByteArray> FilesUnder(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden and system files are included, so a leftover working file would show up in the
    // comparison too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        // Skips the folder and the slash after it: for /t/site, 7 characters long,
        // /t/site/PIX/a.jpg becomes PIX/a.jpg. The folder must therefore be given without a
        // closing slash.
        files[path.mid(folder.size() + 1)] = Read(path);
    }
    return files;
}

} // namespace

TEST(ExportVerb, BadUsageExitsWithTwo)
{
    // An empty value after the equals sign counts as a missing one, and each output option
    // excludes the other two.
    const struct
    {
        QStringList args;
        const char *complaint;
    } cases[] = {
        {{}, "one of --html, --csv and --text is needed"},
        {{"--html"}, "--html needs a value"},
        {{"--csv="}, "--csv needs a value"},
        {{"--html", "a", "--text", "b"}, "give one of --html, --csv and --text"},
        {{"--text", "a", "--catalog", "x", "--catalog", "y"}, "--catalog is given twice"},
        {{"--text", "a", "--bogus"}, "unknown argument: --bogus"},
        {{"--catalog", "x"}, "one of --html, --csv and --text is needed"},
    };
    for (const auto &c : cases)
    {
        const Outcome o = Export(c.args);
        EXPECT_EQ(o.status, 2) << c.complaint;
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.complaint))) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QStringLiteral("usage: tvk export"))) << c.complaint;
    }
}

TEST(ExportVerb, FailuresExitWithOneAndSayWhy)
{
    const Outcome missing = Export({"--text", TestPath("out.txt"), "--catalog", TestPath("none.mdb")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.mdb: no such catalogue file")))
        << missing.err.toStdString();
    // A catalogue that is not found must not leave an empty output file behind.
    EXPECT_FALSE(QFileInfo::exists(TestPath("out.txt")));

    // This file exists but holds no database, so the complaint is about reading it and not about
    // its absence.
    Write(TestPath("junk.mdb"), QByteArray(5000, 'j'));
    const Outcome junk = Export({"--csv", TestPath("out.csv"), "--catalog", TestPath("junk.mdb")});
    EXPECT_EQ(junk.status, 1);
    EXPECT_TRUE(junk.err.contains(QStringLiteral("cannot read the catalogue"))) << junk.err.toStdString();

    const QString films = MakeFilms("films.mdb");
    // The parent folder does not exist, so the output file cannot be created and the message has
    // to name it.
    const Outcome unwritable = Export({"--text", TestPath("no/folder/out.txt"), "--catalog", films});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("out.txt"))) << unwritable.err.toStdString();
}

TEST(ExportVerb, TheTickedFieldsOfTheSettingsAndTheCatalogueNamedThere)
{
    const QString films = MakeFilms("films.mdb");
    WriteSettings(films);
    // No catalogue is given, so it is taken from the LastBD entry of the settings. The dash sends
    // the text to the output buffer instead of a file.
    const Outcome text = Export({"--text", "-"});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    // Fields are joined with a bar and lines end in CRLF. The empty director of the second film
    // leaves no bar at the end.
    EXPECT_EQ(QString::fromUtf8(text.out),
              QStringLiteral("Полёт | 1979 | Петров\r\nSecond, \"quoted\" | 2001\r\n"));

    ASSERT_EQ(Export({"--csv", TestPath("films.csv")}).status, 0);
    // The file starts with the UTF-8 byte order mark. A title with a comma and quotes is enclosed
    // in quotes with the inner ones doubled, and unlike in the text export the empty director
    // keeps its place after the last comma.
    EXPECT_EQ(Read(TestPath("films.csv")),
              QByteArray("\xEF\xBB\xBFTitle,Year,Director\r\n") +
                  QStringLiteral("Полёт,1979,Петров\r\n").toUtf8() +
                  "\"Second, \"\"quoted\"\"\",2001,\r\n");

    ASSERT_EQ(Export({"--html", TestPath("site")}).status, 0);
    // The page is written in windows-1251, so it must be decoded before Cyrillic text or the
    // catalogue's path can be searched for.
    QStringDecoder cp1251("windows-1251");
    const QString page = cp1251.decode(Read(TestPath("site/tvk1.htm")));
    EXPECT_TRUE(page.contains(QStringLiteral("Tavro Video Catalog: ") + films + "<br>\r\n"));
    EXPECT_TRUE(page.contains(QStringLiteral("<td width=300 nowrap><b>Title</b></td>\r\n"
                                             "<td nowrap><b>Year</b></td>\r\n"
                                             "<td width=200 nowrap><b>Director</b></td>\r\n<tr>")));
    // Quotes are escaped, and an empty field becomes a non-breaking space so that its cell is not
    // empty.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Second, &quot;quoted&quot;</td>\r\n<td>2001</td>\r\n"
                                             "<td>&nbsp;</td>\r\n</tr>")));
    EXPECT_TRUE(page.contains(QStringLiteral("1<br>1-2 / 2")));
}

TEST(ExportVerb, WithoutSettingsEveryFieldIsExportedAndNothingIsWritten)
{
    const QString films = MakeFilms("films.mdb");
    // The text equals that of the three ticked fields, since the films have nothing in the others
    // and empty fields are left out.
    const Outcome text = Export({"--text=-", "--catalog=" + films});
    EXPECT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(text.out),
              QStringLiteral("Полёт | 1979 | Петров\r\nSecond, \"quoted\" | 2001\r\n"));
    ASSERT_EQ(Export({"--csv", TestPath("f.csv"), "--catalog", films}).status, 0);
    EXPECT_TRUE(Read(TestPath("f.csv")).startsWith(QByteArray("\xEF\xBB\xBF") +
                                                   DefaultColumnHeader(1).toUtf8() + ','));
    // Running on default settings must not create a settings file.
    EXPECT_FALSE(QFileInfo::exists(TestPath("global.ini")));
}

TEST(ExportVerb, RunsAsTheProgram)
{
    // The Cyrillic file name also checks that the program reads its arguments correctly.
    const QString films = MakeFilms("фильмы.mdb");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program to the test home, so settings of the user running the tests do not affect
    // the result.
    env.insert(QStringLiteral("TVK_HOME"), TestHome());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVK_EXE),
            {"export", "--html", TestPath("html"), "--catalog", films});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(TestPath("html/tvk1.htm")).isFile());
    EXPECT_TRUE(QFileInfo(TestPath("html/PIX")).isDir());

    p.start(QStringLiteral(TVK_EXE), {"export", "--pdf", "x"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("unknown argument: --pdf"));
}

// The pictures take the JPEG quality of the settings; a re-export that cannot
// be written exits with 1 and leaves the site before it as it was.
TEST(ExportVerb, HtmlPicturesTakeTheSettingsQualityAndAFailureKeepsTheOldSite)
{
    const QString films = MakeFilms("films.mdb");
    {
        // The scope closes the recordset and the database before the export opens the same
        // catalogue.
        auto db = OpenedDatabase(films, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        int seed = 1;
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        {
            ASSERT_TRUE(rs->Edit());
            // The seed grows with each row, so the two films get different pictures.
            ASSERT_TRUE(rs->SetField(19, GrainPicture(seed++)));
            ASSERT_TRUE(rs->Update());
        }
    }
    WriteSettings(films);
    const QByteArray ini = Read(TestPath("global.ini"));
    // Makes sure that both texts replaced below are really there; otherwise the two runs would
    // silently use the same settings.
    ASSERT_TRUE(ini.contains("ChSS1 = 0") && ini.contains("QJPG=80"));
    const QString site = TestPath("site");
    // Picture bytes by run: index 0 for quality 100, index 1 for quality 5, chosen by the
    // comparison used as an index.
    qint64 total[2] = {};
    std::map<QString, QByteArray> old;
    for (const int quality : {100, 5})
    {
        QByteArray edited = ini;
        // Starts from the unedited settings each time, because QJPG=80 is no longer there once it
        // has been replaced.
        edited.replace("ChSS1 = 0", "ChSS1 = 1")
            .replace("QJPG=80", "QJPG=" + QByteArray::number(quality));
        Write(TestPath("global.ini"), edited);
        const Outcome html = Export({"--html", site});
        ASSERT_EQ(html.status, 0) << html.err.toStdString();
        const QStringList pictures = QDir(site + "/PIX").entryList(QDir::Files);
        ASSERT_EQ(pictures.size(), 2) << quality;
        for (const QString &name : pictures)
        {
            const QByteArray bytes = Read(site + "/PIX/" + name);
            QImage image;
            EXPECT_TRUE(DecodeJpegBuffer(image, bytes)) << quality;
            EXPECT_EQ(image.size(), QSize(320, 240));
            total[quality == 5] += bytes.size();
        }
        // Overwritten in each pass, so after the loop it holds the site of the second export, the
        // one the failing run must preserve.
        old = FilesUnder(site);
    }
    EXPECT_LT(total[1], total[0]);
    // One page and two pictures.
    ASSERT_EQ(old.size(), 3u);

    Outcome failed;
    {
        // The limit object lives only in this block, so it covers the export and nothing after it.
        const FileSizeLimit limit(64);
        failed = Export({"--html", site});
    }
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.startsWith("tvk export: ")) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(TooLargeText())) << failed.err.toStdString();
    // Compares names and bytes, so a changed, lost or additional file fails the test.
    EXPECT_EQ(FilesUnder(site), old);
}
