/*
 * Tests adding a whole folder of films from the New page. FilmFolder builds a folder with two
 * readable films and one that cannot be read, and its path is queued as the answer to the folder
 * dialog before the button is clicked. The tests then check the stored records and the messages
 * shown, or that a catalogue which may not be changed stays as it was.
 */
#include "EditorFixture.h"

#include "platform/Jpeg.h"
#include "platform/PreviewGeometry.h"

#include <QDir>

namespace
{

QString FilmFolder()
{
    // QFile::copy does not overwrite, so the folder must not already hold these films. The names
    // carry underscores, dots and a year to exercise title parsing, and `inner` checks that
    // subfolders are searched.
    const QString folder = TestPath(QStringLiteral("disc"));
    QDir().mkpath(folder + QStringLiteral("/inner"));
    EXPECT_TRUE(QFile::copy(AviFile("mjpeg.avi"), folder + QStringLiteral("/First_Film (2001).avi")));
    EXPECT_TRUE(QFile::copy(AviFile("h264.avi"), folder + QStringLiteral("/inner/second.film.avi")));
    QFile zeros(folder + QStringLiteral("/zeros.avi"));
    EXPECT_TRUE(zeros.open(QIODevice::WriteOnly));
    // Zero bytes have an .avi name but no AVI header, so this file has to end up in the failure
    // report.
    zeros.write(QByteArray(4096, '\0'));
    return folder;
}

} // namespace

TEST_F(EditorTest, AddFolderIsOnTheNewPageOnly)
{
    Go(3);
    EXPECT_TRUE(page->ComAddFolder->isVisible());
    Go(2);
    EXPECT_FALSE(page->ComAddFolder->isVisible());
    EXPECT_TRUE(page->ComDel->isVisible());
}

TEST_F(EditorTest, AddFolderStoresEveryFilmAndSaysWhatFailed)
{
    Go(3);
    const QString folder = FilmFolder();
    TestDialogs().files.push_back(folder);
    page->ComAddFolder->click();
    ASSERT_EQ(TestDialogs().asked.first().kind, QStringLiteral("folder"));
    // The blank film and the two new ones; the page goes on adding its own film.
    ASSERT_EQ(Rs().RecordCount(), 3);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    // The page's own pending film is dropped before other records are read.
    Rs().CancelUpdate();
    // Record 0 is the blank film, so the added ones start at 1.
    EXPECT_EQ(FieldAt(1, "MovieName"), QStringLiteral("First Film"));
    EXPECT_EQ(FieldAt(1, "Year"), QStringLiteral("2001"));
    EXPECT_EQ(FieldAt(1, "CDN"), QStringLiteral("1"));
    EXPECT_EQ(FieldAt(2, "MovieName"), QStringLiteral("second film"));
    EXPECT_EQ(FieldAt(2, "FileName"), folder + QStringLiteral("/inner/second.film.avi"));
    QImage shot;
    Select(1);
    ASSERT_TRUE(DecodeJpegBuffer(shot, Rs().Field(QStringLiteral("SnapShot3")).toByteArray()));
    EXPECT_EQ(shot.size(), QSize(kPreviewWidth, PreviewHeight(PreviewAspect(320, 240))));
    ASSERT_EQ(Messages().size(), 1);
    // The single message carries both the number of films stored and the path and reason of the
    // one that failed.
    EXPECT_TRUE(Messages().first().contains(QStringLiteral(": 2.")));
    EXPECT_TRUE(Messages().first().contains(folder + QStringLiteral("/zeros.avi: msg 10")))
        << qPrintable(Messages().first());
}

TEST_F(EditorTest, AddFolderRefusesAReadOnlyOrLockedCatalogue)
{
    Go(3);
    const QString folder = FilmFolder();
    // Each round sets exactly one of the two flags: read-only expects msg 24, locked expects msg
    // 22.
    for (const auto &[readOnly, message] : {std::pair{true, "msg 24"}, std::pair{false, "msg 22"}})
    {
        TestDialogs().clear();
        State().g_bCatalogReadOnly = readOnly;
        State().g_bCatalogLocked = !readOnly;
        TestDialogs().files.push_back(folder);
        page->ComAddFolder->click();
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(message)});
        // The queued folder is still there, which shows the refusal came before the dialog could
        // take it.
        EXPECT_EQ(TestDialogs().files.size(), 1u) << "the folder was asked for";
        TestDialogs().files.clear();
    }
    State().g_bCatalogReadOnly = State().g_bCatalogLocked = false;
    Rs().CancelUpdate();
    // Only the blank film remains, so neither attempt stored anything.
    EXPECT_EQ(Rs().RecordCount(), 1);
}
