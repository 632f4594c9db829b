#include "EditorFixture.h"

#include "platform/Volumes.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "StatusValues.h"

namespace
{

QList<FilmPlace> Places(Database &database)
{
    QList<FilmPlace> films;
    EXPECT_TRUE(ReadFilmPlaces(database, films).IsOk());
    return films;
}

} // namespace

// A new film's file that is a stored film moved to another disc relinks that
// film, says so, and adds no second one; a film taken in for the first time
// keeps its file's fingerprint and volume.
TEST_F(EditorTest, ANewFilmsFileThatIsAStoredFilmMovedRelinksIt)
{
    const QString original = AviFile("mpeg4_mp3.avi");
    ASSERT_FALSE(original.isEmpty());
    Go(3);
    OpenFilm(original);
    page->Controls().TextMName->setText(QStringLiteral("Stored"));
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    QList<FilmPlace> films = Places(*State().m_dbCatalog);
    ASSERT_EQ(films.size(), 2); // the template's blank film and this one
    const FilmPlace stored = films[1];
    ASSERT_TRUE(stored.where) << "a saved film records its disc";
    FilmDisc expected;
    ASSERT_TRUE(FilmDiscOf(original, MountedVolumes(), stored.key, expected).IsOk());
    EXPECT_EQ(*stored.where, expected);

    // Its disc taken out: the row now names a volume that is not mounted.
    FilmDisc out = expected;
    out.volume = {QStringLiteral("0d15c000-0000-4000-8000-0000000000ff"), QStringLiteral("OLD"),
                  QString()};
    out.mountPath = QStringLiteral("/media/old");
    ASSERT_TRUE(WriteFilmDisc(*State().m_dbCatalog, out).IsOk());
    const QString copy = TestPath(QStringLiteral("other disc/renamed.avi"));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    ASSERT_TRUE(QFile::copy(original, copy));

    TestDialogs().clear();
    Go(1);
    Go(3);
    OpenFilm(copy);
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Перепривязан: %1 -> %2")
                               .arg(QStringLiteral("/media/old") + expected.volumePath, copy));
    EXPECT_FALSE(page->HasPendingEdit()) << "the new record is dropped";
    films = Places(*State().m_dbCatalog);
    ASSERT_EQ(films.size(), 2) << "relinked, not added twice";
    EXPECT_EQ(films[1].fileName, copy);
    EXPECT_EQ(LocateFilm(films[1], MountedVolumes()).state, FileState::Present);
    EXPECT_EQ(Rs().Key(), stored.key) << "the relinked film is the current one";
    EXPECT_EQ(Rs().Field(QStringLiteral("FileName")).toString(), copy);

    // The first copy present again: a second copy opened on purpose is a new film.
    TestDialogs().clear();
    const QString second = TestPath(QStringLiteral("second.avi"));
    ASSERT_TRUE(QFile::copy(original, second));
    Go(1);
    Go(3);
    OpenFilm(second);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(page->Controls().TextFileName->text(), second);
    EXPECT_TRUE(page->HasPendingEdit());
}

// "Add folder..." relinks a stored film whose disc is out from its copy in the
// folder, names the relink in its summary, and adds the other films.
TEST_F(EditorTest, AddFolderRelinksAMovedFilmAndSaysSo)
{
    const QString folder = TestPath(QStringLiteral("disc"));
    QDir().mkpath(folder);
    const QString moved = folder + QStringLiteral("/moved.avi");
    ASSERT_TRUE(QFile::copy(AviFile("mpeg4_mp3.avi"), moved));
    ASSERT_TRUE(QFile::copy(AviFile("mjpeg.avi"), folder + QStringLiteral("/new.avi")));
    AddFilms({QStringLiteral("Stored")});
    Rs().MoveLast();
    const int64_t key = Rs().Key();
    FilmDisc disc;
    ASSERT_TRUE(FilmDiscOf(moved, MountedVolumes(), key, disc).IsOk());
    disc.volume = {QStringLiteral("0d15c000-0000-4000-8000-0000000000ee"), QStringLiteral("OUT"),
                   QString()};
    disc.mountPath = QStringLiteral("/media/out");
    disc.volumePath = QStringLiteral("/stored.avi");
    ASSERT_TRUE(WriteFilmDisc(*State().m_dbCatalog, disc).IsOk());

    Go(3);
    TestDialogs().clear();
    TestDialogs().files.push_back(folder);
    page->Controls().ComAddFolder->click();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().contains(
        QStringLiteral("Перепривязан: /media/out/stored.avi -> %1").arg(moved)))
        << qPrintable(Messages().first());
    const QList<FilmPlace> films = Places(*State().m_dbCatalog);
    ASSERT_EQ(films.size(), 3); // the blank film, the relinked one, the new one
    EXPECT_EQ(films[1].key, key);
    EXPECT_EQ(films[1].fileName, moved);
    EXPECT_EQ(films[2].fileName, folder + QStringLiteral("/new.avi"));
}
