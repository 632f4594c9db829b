// Open on the New page with an NFO beside the film: its typed fields and
// poster fill the editor before saving; a hostile one is named and left out.
#include "EditorFixture.h"

#include "widgets/PictureBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

namespace
{
// Puts a copy of a sample film and the given NFO side by side under the same base name, and
// returns the film's path. Each test needs a folder of its own, because QFile::copy refuses to
// overwrite an existing file. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value. The NFO is closed, and so written out, when f goes out of scope, before
// the caller opens the film.
QString FilmWithNfo(const QString &folder, const QByteArray &nfo)
{
    const QString film = TestPath(folder + QStringLiteral("/Film.avi"));
    QDir().mkpath(QFileInfo(film).absolutePath());
    EXPECT_TRUE(QFile::copy(AviFile("mpeg4_mp3.avi"), film));
    QFile f(TestPath(folder + QStringLiteral("/Film.nfo")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(nfo), nfo.size());
    return film;
}
} // namespace

TEST_F(EditorTest, OpeningAFilmTakesTheTypedFieldsOfItsNfo)
{
    // Taller than wide and of an unusual size, so the size check at the end can tell this poster
    // from another picture.
    const QByteArray poster = JpegOf(QColor(Qt::green), QSize(60, 90));
    const QString film = FilmWithNfo(
        QStringLiteral("n"),
        QStringLiteral("<movie><title>Солярис</title><originaltitle>Solaris</originaltitle>"
                       "<year>1972</year><genre>фантастика</genre><genre>драма</genre>"
                       "<country>СССР</country><director>Андрей Тарковский</director>"
                       "<actor><name>Донатас Банионис</name></actor><actor><name>Наталья "
                       "Бондарчук</name></actor><plot>Станция над океаном.</plot>"
                       "<runtime>999</runtime><thumb aspect=\"poster\">Film-poster.jpg</thumb>"
                       "</movie>")
            .toUtf8());
    // The name has to match the thumb element in the NFO above.
    QFile cover(TestPath(QStringLiteral("n/Film-poster.jpg")));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    ASSERT_EQ(cover.write(poster), poster.size());
    // Closing writes out the buffered bytes; without it the editor could find an incomplete
    // poster.
    cover.close();
    Go(3);
    OpenFilm(film);
    EXPECT_TRUE(TestDialogs().messages().isEmpty())
        << TestDialogs().messages().join(u'\n').toStdString();
    // The title and the original title share one box, joined by " / ", while repeated genres and
    // actors are joined by ", ".
    EXPECT_EQ(page->Controls().TextMName->text(), QStringLiteral("Солярис / Solaris"));
    EXPECT_EQ(page->Controls().TextYear->text(), QStringLiteral("1972"));
    EXPECT_EQ(page->Controls().TextGenre->text(), QStringLiteral("фантастика, драма"));
    EXPECT_EQ(page->Controls().ComboCountry->currentText(), QStringLiteral("СССР"));
    EXPECT_EQ(page->Controls().TextAuthor->text(), QStringLiteral("Андрей Тарковский"));
    EXPECT_EQ(page->Controls().TextRole->text(),
              QStringLiteral("Донатас Банионис, Наталья Бондарчук"));
    EXPECT_EQ(page->Controls().TextAnnotation->toPlainText(),
              QStringLiteral("Станция над океаном."));
    // The technical fields are the file's own, whatever the NFO says.
    EXPECT_EQ(page->m_sTime, "00:00:04");
    const QImage shown = page->Controls().PicFrontFace->Picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(60, 90));
    EXPECT_FALSE(State().m_bNoCover);
}

TEST_F(EditorTest, AHostileNfoIsNamedAndLeftOut)
{
    // The title is an external entity that points to a local file. A parser that expanded it would
    // put that file's text into the title box.
    const QString film = FilmWithNfo(QStringLiteral("h"),
                                     "<?xml version=\"1.0\"?><!DOCTYPE movie [<!ENTITY x SYSTEM "
                                     "\"file:///etc/passwd\">]><movie><title>&x;</title></movie>");
    Go(3);
    OpenFilm(film);
    const QStringList shown = TestDialogs().messages();
    // Stops the test here if the count is wrong, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    // Only the start is compared, up to the colon after the NFO's path; the wording of the reason
    // is left open.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Файл NFO не принят: ") +
                                    TestPath(QStringLiteral("h/Film.nfo")) + QStringLiteral(": ")))
        << shown[0].toStdString();
    EXPECT_TRUE(page->Controls().TextMName->text().isEmpty());
    // The film itself is taken in.
    EXPECT_EQ(page->Controls().TextFileName->text(), film);
    EXPECT_EQ(page->m_sTime, "00:00:04");
}
