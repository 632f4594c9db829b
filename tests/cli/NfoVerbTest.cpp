// tvk nfo and the NFO files at intake, on real catalogues and films made by
// ffmpeg: the stream details against ffprobe, the files kept, refused and
// failed, a round trip into a fresh catalogue, and hostile files at intake.
#include "FullDisk.h"
#include "StreamFilms.h"
#include "TestSupport.h"

#include "intake/NfoFiles.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// `status` has no default, so an Outcome declared without a value must be assigned before it is
// read. The streams are decoded as UTF-8 at once, since the messages hold Cyrillic and accented
// names.
struct Outcome
{
    int status;
    QString out, err;
};

Outcome Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The catalogue holds no films but is not without rows: the template brings a blank record, which
// is why queries below ask for FileName IS NOT NULL.
QString EmptyCatalog(const QString &name)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    return path;
}

// Goes through the sqlite3 shell rather than the program, so the checks do not lean on the code
// under test; the shell also supplies readfile(). A row is one line with its columns parted by "|"
// and a NULL printed as nothing. Blank lines are dropped, and a value with a line break in it
// would look like two rows.
QStringList Sqlite(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A file that cannot be opened gives the same empty bytes as an empty one, so a test that needs
// the file to exist has to check for that itself.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros need a function that returns void. When one fails it leaves only Write(), and
// the calling test goes on. Missing folders are made, and an existing file is replaced.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The text of every element at `path` ("movie/actor/name"), in order.
QStringList Texts(const QByteArray &xml, const QString &path)
{
    QXmlStreamReader reader(xml);
    // `at` is the stack of open elements and `text` what was read since the last tag. As each tag
    // clears it, an element with children yields only the text after its last child:
    // `<a>x<b>y</b>z</a>` gives z for a.
    QStringList at, texts;
    QString text;
    while (!reader.atEnd())
    {
        reader.readNext();
        if (reader.isStartElement())
        {
            at << reader.name().toString();
            text.clear();
        }
        else if (reader.isCharacters())
            text += reader.text();
        else if (reader.isEndElement())
        {
            // The closing element is still on the stack here, so the path is compared before it is
            // removed. An element without text adds an empty string, which lets tests tell an
            // empty element from none.
            if (at.join(u'/') == path)
                texts << text.trimmed();
            at.removeLast();
            text.clear();
        }
    }
    // A parse error also ends the loop, so it has to be asked for afterwards, or a damaged file
    // would pass as a short one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// The films are made once for the whole suite, and each test works on copies of its own, so it may
// delete or replace them freely.
class NfoVerb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_films = new QTemporaryDir;
        // The error is only kept here; SetUp() then stops each test with that text before its body
        // runs on films that are not there.
        s_error = StreamFilms::MakeAll(s_films->path());
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir object removes the folder with the films in it.
        delete s_films;
        s_films = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString(); }
    // A copy of a made film in a folder of the test's own.
    static QString Film(const QString &name, const QString &as)
    {
        const QString target = TestPath(as);
        // QFile::copy() neither makes folders nor replaces a file, so the folder comes first and
        // each target name can be used once in a test.
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(QDir(s_films->path()).filePath(name), target)) << qPrintable(as);
        return target;
    }

    static QTemporaryDir *s_films;
    static QString s_error;
};
QTemporaryDir *NfoVerb::s_films = nullptr;
QString NfoVerb::s_error;

// Compares the stream details in each NFO with what ffprobe reports for the same film, so new
// sample films need no numbers here. Only the expected HDR kind is taken from the film's name.
TEST_F(NfoVerb, StreamDetailsAgreeWithFfprobe)
{
    const QString catalog = EmptyCatalog(QStringLiteral("streams.mdb"));
    QStringList videos;
    // A folder each: hdr10.mkv and hdr10.mp4 would share one NFO.
    for (const QString &name : StreamFilms::Names())
        videos << Film(name, QStringLiteral("films/%1/%1").arg(name));
    // The folder is given instead of the single files, so this also relies on `add` going down
    // into the folders below it.
    const Outcome added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                               TestPath(QStringLiteral("films"))});
    ASSERT_EQ(added.status, 0) << added.out.toStdString() << added.err.toStdString();
    const Outcome r = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("%1 NFO files written, 0 kept (unchanged)").arg(videos.size())))
        << r.out.toStdString();
    for (const QString &video : videos)
    {
        SCOPED_TRACE(video.toStdString());
        const QString nfo = Nfo::PathFor(video);
        EXPECT_TRUE(r.out.contains(QStringLiteral("wrote: ") + nfo));
        const QByteArray xml = ReadAll(nfo);
        ASSERT_FALSE(xml.isEmpty());
        const QJsonObject probe = StreamFilms::Probe(video);
        const QString d = QStringLiteral("movie/fileinfo/streamdetails/");
        QStringList codecs, channels, languages, subtitles;
        QJsonObject videoStream;
        for (const QJsonValue &v : probe[QStringLiteral("streams")].toArray())
        {
            const QJsonObject s = v.toObject();
            const QString type = s[QStringLiteral("codec_type")].toString();
            const QString language =
                s[QStringLiteral("tags")][QStringLiteral("language")].toString();
            // Only the first video stream is kept. A further one fits none of the branches and is
            // passed over.
            if (type == QLatin1String("video") && videoStream.isEmpty())
                videoStream = s;
            else if (type == QLatin1String("audio"))
            {
                codecs << s[QStringLiteral("codec_name")].toString();
                channels << QString::number(s[QStringLiteral("channels")].toInt());
                // For sound an unknown or "und" language gives no element, so there may be fewer
                // languages than codecs. A subtitle keeps its place with an empty element instead.
                if (!language.isEmpty() && language != QLatin1String("und"))
                    languages << language;
            }
            else if (type == QLatin1String("subtitle"))
                subtitles << (language == QLatin1String("und") ? QString() : language);
        }
        // Kodi names MPEG-4 Visual by its encoder's tag.
        const QString tag = videoStream[QStringLiteral("codec_tag_string")].toString();
        const QString codec = tag == QLatin1String("XVID")
                                  ? QStringLiteral("xvid")
                                  : videoStream[QStringLiteral("codec_name")].toString();
        EXPECT_EQ(Texts(xml, d + "video/codec"), QStringList{codec});
        EXPECT_EQ(Texts(xml, d + "video/width"),
                  QStringList{QString::number(videoStream[QStringLiteral("width")].toInt())});
        EXPECT_EQ(Texts(xml, d + "video/height"),
                  QStringList{QString::number(videoStream[QStringLiteral("height")].toInt())});
        const double seconds =
            probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        const QStringList duration = Texts(xml, d + "video/durationinseconds");
        ASSERT_EQ(duration.size(), 1);
        // Half a second fits a length rounded to whole seconds: 4.04 written as 4 is 0.04 off, and
        // 2.5 written as 3 is exactly 0.5 off. The 1e-9 keeps that last case from failing through
        // floating point.
        EXPECT_LE(std::abs(duration[0].toDouble() - seconds), 0.5 + 1e-9) << seconds;
        EXPECT_EQ(Texts(xml, d + "audio/codec"), codecs);
        EXPECT_EQ(Texts(xml, d + "audio/channels"), channels);
        EXPECT_EQ(Texts(xml, d + "audio/language"), languages);
        EXPECT_EQ(Texts(xml, d + "subtitle/language"), subtitles);
        const QString name = QFileInfo(video).fileName();
        const QString hdr = name.startsWith(QLatin1String("hdr10")) ? QStringLiteral("hdr10")
                            : name.startsWith(QLatin1String("hlg")) ? QStringLiteral("hlg")
                            : name.startsWith(QLatin1String("dolby"))
                                ? QStringLiteral("dolbyvision")
                                : QString();
        // A film without HDR must still have one hdrtype element, an empty one; no element at all
        // would give an empty list and fail.
        EXPECT_EQ(Texts(xml, d + "video/hdrtype"), QStringList{hdr});
    }
}

// Uses the inode number to tell whether the NFO was replaced: a file left alone keeps its number,
// and one put in its place has another. The size or content could not show this, as a forced write
// gives the same text.
TEST_F(NfoVerb, UnchangedFilesAreKeptAndForceWritesThem)
{
    const QString catalog = EmptyCatalog(QStringLiteral("kept.mdb"));
    const QString video = Film(QStringLiteral("h264_langs.mkv"), QStringLiteral("k/Film.mkv"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, video}).status, 0);
    ASSERT_EQ(Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog}).status, 0);
    const QString nfo = TestPath(QStringLiteral("k/Film.nfo"));
    const QString fanart = TestPath(QStringLiteral("k/Film-fanart.jpg"));
    ASSERT_TRUE(QFileInfo(fanart).isFile());
    // The word struct is needed, since stat is also the name of the function called below.
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(nfo).constData(), &before), 0);
    const Outcome again = Tvk(
        {QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog, QStringLiteral("--json")});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(again.out.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("kept")].toInt(), 1);
    EXPECT_EQ(o[QStringLiteral("wrote")].toInt(), 0);
    const QJsonArray films = o[QStringLiteral("films")].toArray();
    // One film is listed: the template's blank record does not appear among the results.
    ASSERT_EQ(films.size(), 1);
    EXPECT_EQ(films[0][QStringLiteral("outcome")].toString(), QStringLiteral("kept"));
    EXPECT_EQ(films[0][QStringLiteral("path")].toString(), nfo);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(nfo).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // not replaced
    const Outcome forced = Tvk(
        {QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog, QStringLiteral("--force")});
    EXPECT_TRUE(forced.out.contains(QStringLiteral("wrote: ") + nfo)) << forced.out.toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(nfo).constData(), &after), 0);
    // The old file was not written over in place; a new one took over its name.
    EXPECT_NE(after.st_ino, before.st_ino);
    // A changed field makes a new file, with the change.
    Sqlite(catalog,
           QStringLiteral("UPDATE Storage SET Janr = 'Комедия' WHERE FileName IS NOT NULL"));
    const Outcome changed = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    EXPECT_TRUE(changed.out.contains(QStringLiteral("wrote: ") + nfo)) << changed.out.toStdString();
    EXPECT_EQ(Texts(ReadAll(nfo), QStringLiteral("movie/genre")),
              QStringList{QStringLiteral("Комедия")});
}

// Three films, each with another reason to be skipped. The obstacles are set up after `add`, so
// that the films enter the catalogue in the usual way.
TEST_F(NfoVerb, UnreachableLinkedAndUnreadableFilesAreSkipped)
{
    const QString catalog = EmptyCatalog(QStringLiteral("skip.mdb"));
    const QString gone = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("s/gone.avi"));
    const QString linked = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("s/linked.avi"));
    const QString foreign = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("s/foreign.avi"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                   TestPath(QStringLiteral("s"))})
                  .status,
              0);
    // The record stays in the catalogue and now names a file that is gone.
    ASSERT_TRUE(QFile::remove(gone));
    const QString elsewhere = TestPath(QStringLiteral("elsewhere.nfo"));
    Write(elsewhere, "<movie><title>Elsewhere</title></movie>");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(Nfo::PathFor(linked)).constData()),
              0);
    const QByteArray broken = "<movie><title>unclosed";
    Write(Nfo::PathFor(foreign), broken);
    const Outcome r = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    // Skipped files are no failure, so the exit status stays 0, unlike the failed write in the
    // next test.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("skipped: %1: the video file is not reachable").arg(gone)))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("skipped: %1: a symbolic link").arg(Nfo::PathFor(linked))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("skipped: %1: the existing file: not XML").arg(Nfo::PathFor(foreign))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("0 NFO files written, 0 kept (unchanged), 3 skipped, 0 failed")))
        << r.out.toStdString();
    // Neither the link's target nor the damaged file was touched.
    EXPECT_EQ(ReadAll(elsewhere), QByteArray("<movie><title>Elsewhere</title></movie>"));
    // The damaged file belongs to someone else, so it has to stay byte for byte as it was and not
    // be replaced by a good one.
    EXPECT_EQ(ReadAll(Nfo::PathFor(foreign)), broken);
    EXPECT_FALSE(QFileInfo::exists(Nfo::PathFor(gone)));
}

TEST_F(NfoVerb, AFailedWriteLeavesTheOldFileWhole)
{
    const QString catalog = EmptyCatalog(QStringLiteral("fail.mdb"));
    const QString video = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("f/Film.avi"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, video}).status, 0);
    // An old file of another program, small enough to fit the limit; the new one does not.
    const QByteArray old = "<movie><title>Old</title><studio>Kept</studio></movie>";
    Write(Nfo::PathFor(video), old);
    // Clears away a fanart picture, if there is one, so that the count of files below starts from
    // the film and its NFO alone. The result is not checked, since the picture may be missing.
    QFile::remove(Nfo::FanartPathFor(video));
    Outcome r;
    {
        // The limit lasts for this block only, so it is in force while the program runs and gone
        // before the checks. The old file is 54 bytes long, well under the 200.
        FileSizeLimit limit(200);
        r = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    }
    EXPECT_EQ(r.status, 1);
    // The message names the NFO itself, the path a user knows, and comes first on standard error.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("failed: ") + Nfo::PathFor(video)))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("0 NFO files written, 0 kept (unchanged), 0 skipped, 1 failed")))
        << r.out.toStdString();
    EXPECT_EQ(ReadAll(Nfo::PathFor(video)), old);
    // No temporary is left behind.
    EXPECT_EQ(QDir(TestPath(QStringLiteral("f"))).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(TestPath(QStringLiteral("f")))
               .entryList(QDir::Files | QDir::Hidden)
               .join(u' ')
               .toStdString();
}

// The two files become one film through --parts, so they share one NFO whose name leaves out the
// part's number.
TEST_F(NfoVerb, AFilmInPartsHasOneFileAndActorsTheirPhotos)
{
    const QString catalog = EmptyCatalog(QStringLiteral("parts.mdb"));
    Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("p/Film-CD1.avi"));
    Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("p/Film-CD2.avi"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                   QStringLiteral("--parts"), TestPath(QStringLiteral("p"))})
                  .status,
              0);
    Sqlite(catalog, QStringLiteral("UPDATE Storage SET Role = 'Anna Karina, Jean-Paul Belmondo'"));
    // No argument names this file, so the program has to find it by its name and place, in the
    // same folder as the catalogue.
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
    const QByteArray face = JpegOf(Qt::red, QSize(40, 60));
    const QString facePath = TestPath(QStringLiteral("face.jpg"));
    Write(facePath, face);
    // Only one of the two actors gets a photo, which is why a single thumb is expected below for
    // two names.
    Sqlite(people,
           QStringLiteral("INSERT INTO Acter (Name, Face) VALUES ('Anna Karina', readfile('%1'))")
               .arg(facePath));
    const Outcome r = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString nfo = TestPath(QStringLiteral("p/Film.nfo"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("wrote: ") + nfo)) << r.out.toStdString();
    // The shared NFO takes the place of one for each part.
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("p/Film-CD1.nfo"))));
    const QByteArray xml = ReadAll(nfo);
    EXPECT_EQ(Texts(xml, QStringLiteral("movie/actor/name")),
              (QStringList{QStringLiteral("Anna Karina"), QStringLiteral("Jean-Paul Belmondo")}));
    EXPECT_EQ(Texts(xml, QStringLiteral("movie/actor/thumb")),
              QStringList{QStringLiteral(".actors/Anna_Karina.jpg")});
    // The photo is stored byte for byte, not encoded anew, under the actor's name with the space
    // turned into an underscore.
    EXPECT_EQ(ReadAll(TestPath(QStringLiteral("p/.actors/Anna_Karina.jpg"))), face);
    EXPECT_EQ(Texts(xml, QStringLiteral("movie/fanart/thumb")),
              QStringList{QStringLiteral("Film-fanart.jpg")});
}

// Takes typed fields out of one catalogue through NFO files and into another, then compares the
// rows. This checks writer and reader together: a field that one writes and the other does not
// understand shows up as a difference.
TEST_F(NfoVerb, ARoundTripGivesAFreshCatalogueTheSameTypedFields)
{
    const QString first = EmptyCatalog(QStringLiteral("first.mdb"));
    const QString video = Film(QStringLiteral("hevc_langs.mkv"), QStringLiteral("r/Брат.mkv"));
    const QString other = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("r2/Stalker.avi"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), first, video, other}).status,
              0);
    const QString cover = TestPath(QStringLiteral("cover.jpg"));
    Write(cover, JpegOf(Qt::blue, QSize(30, 40)));
    // The texts are chosen for the trouble they can make: Cyrillic, a slash in the title, commas
    // in the lists, and <, > and & that XML must escape. In LIKE '%%.mkv' arg() leaves both signs
    // standing, and SQL matches two wildcards as it does one.
    Sqlite(first,
           QStringLiteral(
               "UPDATE Storage SET MovieName = 'Брат / Brother', Year = '1997', "
               "Janr = 'драма, криминал', Country = 'Россия', Regisser = 'Алексей Балабанов', "
               "Role = 'Сергей Бодров мл., Виктор Сухоруков', Annotation = 'Данила <едет> & всё', "
               "FrontFace = readfile('%1') WHERE FileName LIKE '%%.mkv'")
               .arg(cover));
    Sqlite(first,
           QStringLiteral(
               "UPDATE Storage SET Role = 'Alexander Kaidanovsky' WHERE FileName LIKE '%.avi'"));
    ASSERT_EQ(Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), first}).status, 0);
    // The NFO files have to exist before the second `add`, which picks them up beside the same two
    // videos.
    const QString second = EmptyCatalog(QStringLiteral("second.mdb"));
    const Outcome added =
        Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), second, video, other});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("  nfo: ") + Nfo::PathFor(video)))
        << added.out.toStdString();
    // The picture is read as hex because its raw bytes would not pass through the shell's text
    // output whole. Rows are sorted by FileName, which is the same path in both catalogues, so
    // record keys do not matter.
    const QString typed = QStringLiteral(
        "SELECT MovieName, Year, Janr, Country, Regisser, Role, Annotation, hex(FrontFace), "
        "Time, Resolution, AudioFormat FROM Storage WHERE FileName IS NOT NULL ORDER BY FileName");
    const QStringList before = Sqlite(first, typed);
    // Two rows are asked for first, since two empty results would be equal as well.
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(Sqlite(second, typed), before);
}

// Each film has a folder of its own, because movie.nfo counts only where there is one film and
// because the refused files must not affect the others.
TEST_F(NfoVerb, IntakeTakesOtherProgramsFilesAndRefusesHostileOnes)
{
    const QString catalog = EmptyCatalog(QStringLiteral("intake.mdb"));
    // movie.nfo in a folder of one film, with a poster it names.
    const QString single = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("one/film.avi"));
    Write(TestPath(QStringLiteral("one/movie.nfo")),
          "<movie><title>Alphaville</title><year>1965</year><director>Jean-Luc Godard</director>"
          "<thumb aspect=\"poster\">art/front.jpg</thumb></movie>");
    const QByteArray poster = JpegOf(Qt::green, QSize(20, 30));
    Write(TestPath(QStringLiteral("one/art/front.jpg")), poster);
    // A DVD folder's VIDEO_TS.nfo.
    const QString dvd =
        Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("dvd/VIDEO_TS/VTS_01_1.avi"));
    Write(TestPath(QStringLiteral("dvd/VIDEO_TS/VIDEO_TS.nfo")),
          "<movie><title>Le Mépris</title></movie>");
    // Hostile ones: an entity bomb, a poster outside the folder, an NFO linked from outside.
    const QString bomb = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("bad/bomb.avi"));
    // Entity b stands for eight times the eight letters of a, only 64 in all. The file is refused
    // for having a document type declaration, not for the size it grows to.
    Write(Nfo::PathFor(bomb),
          "<?xml version=\"1.0\"?><!DOCTYPE movie [<!ENTITY a \"aaaaaaaa\">"
          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><movie><title>&b;</title></movie>");
    const QString sneaky = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("bad2/sneaky.avi"));
    // A real JPEG that exists, so if the film ends up without a picture it is because of where the
    // file lies and not what is in it.
    const QString secret = TestPath(QStringLiteral("secret.jpg"));
    Write(secret, JpegOf(Qt::black, QSize(10, 10)));
    Write(Nfo::PathFor(sneaky),
          QStringLiteral("<movie><title>Sneaky</title><thumb>../secret.jpg</thumb></movie>")
              .toUtf8());
    const QString linked = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("bad3/linked.avi"));
    const QString outside = TestPath(QStringLiteral("outside.nfo"));
    Write(outside, "<movie><title>Outside</title></movie>");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(Nfo::PathFor(linked)).constData()),
              0);
    const Outcome r = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, single, dvd,
                           bomb, sneaky, linked});
    // An ignored NFO does not fail the intake: all five films are added and the status is 0.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("  nfo ignored: %1: holds a document type declaration")
                           .arg(Nfo::PathFor(bomb))))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  nfo ignored: %1: leads out of the film's folder")
                                   .arg(Nfo::PathFor(linked))))
        << r.out.toStdString();
    // Gives title, year, director and picture size in one line. NULL columns print as nothing, so
    // a film with just a title reads "title|||"; a film that is not in the catalogue gives an
    // empty string.
    const auto row = [&](const QString &file) {
        return Sqlite(catalog, QStringLiteral("SELECT MovieName, Year, Regisser, length(FrontFace) "
                                              "FROM Storage WHERE FileName = '%1'")
                                   .arg(file))
            .value(0);
    };
    EXPECT_EQ(row(single), QStringLiteral("Alphaville|1965|Jean-Luc Godard|%1").arg(poster.size()));
    // The size alone would not show that the bytes are the same. SQLite's hex() writes capitals
    // and toHex() small letters, hence toUpper().
    EXPECT_EQ(
        Sqlite(
            catalog,
            QStringLiteral("SELECT hex(FrontFace) FROM Storage WHERE FileName = '%1'").arg(single))
            .value(0),
        QString::fromLatin1(poster.toHex().toUpper()));
    EXPECT_EQ(row(dvd), QStringLiteral("Le Mépris|||"));
    // With its NFO ignored, the film is named after its file without the extension, and nothing of
    // the refused text gets in.
    EXPECT_EQ(row(bomb), QStringLiteral("bomb|||"));
    EXPECT_EQ(row(sneaky), QStringLiteral("Sneaky|||")); // the title, not the picture outside
    EXPECT_EQ(row(linked), QStringLiteral("linked|||"));
}

// These are pure name rules, and no such files exist. Only the last extension goes, so
// Film.2001.mkv keeps its 2001, while a part's mark such as -CD1, -cd2 or " part 1" is dropped to
// let the parts share one name.
TEST(NfoPlaces, NamesBesideTheVideo)
{
    const struct
    {
        const char *video;
        const char *nfo;
        const char *poster;
    } cases[] = {
        {"/f/Film.avi", "/f/Film.nfo", "/f/Film-poster.jpg"},
        {"/f/Film.2001.mkv", "/f/Film.2001.nfo", "/f/Film.2001-poster.jpg"},
        {"/f/Film-CD1.avi", "/f/Film.nfo", "/f/Film-poster.jpg"},
        {"/f/Film-cd2.avi", "/f/Film.nfo", "/f/Film-poster.jpg"},
        {"/f/Film part 1.avi", "/f/Film.nfo", "/f/Film-poster.jpg"},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(Nfo::PathFor(QString::fromUtf8(c.video)), QString::fromUtf8(c.nfo)) << c.video;
        EXPECT_EQ(Nfo::PosterPathFor(QString::fromUtf8(c.video)), QString::fromUtf8(c.poster))
            << c.video;
    }
}

TEST(NfoPlaces, MovieNfoOnlyInAFolderOfOneFilm)
{
    // The videos hold a single letter, so they can count as films only by their names. notes.txt
    // must not count, or folder one would seem to hold two.
    const QString one = TestPath(QStringLiteral("one/a.avi"));
    const QString two = TestPath(QStringLiteral("two/a.avi"));
    Write(one, "x");
    Write(TestPath(QStringLiteral("one/notes.txt")), "x");
    Write(two, "x");
    Write(TestPath(QStringLiteral("two/b.mkv")), "x");
    Write(TestPath(QStringLiteral("one/movie.nfo")), "<movie/>");
    Write(TestPath(QStringLiteral("two/movie.nfo")), "<movie/>");
    EXPECT_TRUE(Nfo::Candidates(one).contains(TestPath(QStringLiteral("one/movie.nfo"))));
    // With two films in the folder movie.nfo could belong to either, so it is offered for neither.
    EXPECT_FALSE(Nfo::Candidates(two).contains(TestPath(QStringLiteral("two/movie.nfo"))));
    // The file named after the video comes first. No a.nfo was written, so the list holds places
    // to look and not just files that were found.
    EXPECT_EQ(Nfo::Candidates(two).value(0), TestPath(QStringLiteral("two/a.nfo")));
}
} // namespace

namespace
{
// The folder for actors' photos is a link that leads elsewhere. The whole NFO must then fail and
// the linked folder stay empty.
TEST_F(NfoVerb, ALinkedFolderOfActorsPhotosIsNotWrittenThrough)
{
    const QString catalog = EmptyCatalog(QStringLiteral("actors.mdb"));
    const QString video = Film(QStringLiteral("xvid_mp3.avi"), QStringLiteral("a/Film.avi"));
    ASSERT_EQ(Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, video}).status, 0);
    Sqlite(catalog, QStringLiteral("UPDATE Storage SET Role = 'Anna Karina'"));
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
    const QString facePath = TestPath(QStringLiteral("face.jpg"));
    Write(facePath, JpegOf(Qt::red, QSize(40, 60)));
    Sqlite(people,
           QStringLiteral("INSERT INTO Acter (Name, Face) VALUES ('Anna Karina', readfile('%1'))")
               .arg(facePath));
    const QString outside = TestPath(QStringLiteral("outside"));
    // The link's target has to exist: a write through the link would then succeed and show up in
    // the check at the end.
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(TestPath(QStringLiteral("a/.actors"))).constData()),
              0);
    const Outcome r = Tvk({QStringLiteral("nfo"), QStringLiteral("--catalog"), catalog});
    // This is a failure with status 1, while an NFO that is itself a link is only skipped and
    // leaves the status at 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("a symbolic link; it is not written through")))
        << r.err.toStdString();
    // Hidden entries are included, so a leftover temporary with a dot name would be noticed too.
    EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // No NFO is left either, so none can point to a photo that was never stored.
    EXPECT_FALSE(QFileInfo::exists(Nfo::PathFor(video)));
}
} // namespace
