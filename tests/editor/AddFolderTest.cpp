/*
 * Clicks the new-film page's "add folder" button and checks what the intake leaves in the Storage
 * table, the Films list and the summary message. The helpers build folders of sample films and
 * turn the stored rows into text lines that can be compared with expected ones. A test queues the
 * folder, and later any answer, in TestDialogs() before the click or page change that asks for it.
 * The catalogue starts with one blank film, so added films begin at index 1. Go(3) also leaves a
 * pending new record, which the tests cancel or answer "No" to before they turn to the stored
 * films.
 */
#include "EditorFixture.h"
#include "StopProgress.h"

#include "browser/FilmListModel.h"
#include "browser/FilmsPage.h"
#include "platform/Jpeg.h"
#include "platform/PreviewGeometry.h"
#include "platform/Sqlite.h"

#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <functional>

namespace
{

// Builds a folder with one film at the top, one in a subfolder and one file that is no film, so a
// single intake covers recursion, success and failure.
QString FilmFolder()
{
    const QString folder = TestPath(QStringLiteral("disc"));
    QDir().mkpath(folder + QStringLiteral("/inner"));
    // The two names exercise the title clean-up: "First_Film (2001)" must become title "First
    // Film" with year 2001, and "second.film" must become "second film".
    EXPECT_TRUE(QFile::copy(AviFile("mjpeg.avi"), folder + QStringLiteral("/First_Film (2001).avi")));
    EXPECT_TRUE(QFile::copy(AviFile("h264.avi"), folder + QStringLiteral("/inner/second.film.avi")));
    QFile zeros(folder + QStringLiteral("/zeros.avi"));
    EXPECT_TRUE(zeros.open(QIODevice::WriteOnly));
    // 4096 zero bytes carry the .avi extension but no AVI header, so the intake picks the file up
    // by name and then has to report it.
    zeros.write(QByteArray(4096, '\0'));
    return folder;
}

// The folder `prefix` with `count` copies of one small film, "<prefix>_1.avi" onwards.
QString CopiesFolder(const QString &prefix, int count)
{
    const QString folder = TestPath(prefix);
    QDir().mkpath(folder);
    for (int n = 1; n <= count; ++n)
        EXPECT_TRUE(QFile::copy(AviFile("mjpeg.avi"),
                                folder + QStringLiteral("/%1_%2.avi").arg(prefix).arg(n)));
    return folder;
}

// The films stored from files, -1 when they cannot be counted.
int StoredCount(SqliteConnection &connection)
{
    // The blank film has no FileName and is left out here, which is why record and row counts
    // elsewhere are compared with 1 + this count.
    auto count = Prepared(connection, "SELECT count(*) FROM Storage WHERE FileName IS NOT NULL");
    // The -1 is below any target StopIntakeAfter waits for, so a failed count never triggers the
    // stop.
    return count && count->Step() == SqliteStep::Row ? int(count->ColumnInt64(0)) : -1;
}

// Stops the folder intake started by `start` once `films` films are stored.
// Returns the number of films stored when it stopped, -1 when it never did.
int StopIntakeAfter(FrmMain &window, SqliteConnection &connection, int films, Stop stop,
                    const QString &title, const std::function<void()> &start)
{
    int storedAtStop = -1;
    const auto ready = [&] {
        // Each call overwrites the captured count, so the value returned is the one that satisfied
        // the condition. It can be higher than `films` if several films were stored between two
        // calls.
        storedAtStop = StoredCount(connection);
        return storedAtStop >= films;
    };
    return StopProgressWhen(window, ready, stop, title, start) ? storedAtStop : -1;
}

// The stored films of `folder`, each as title | time | frames a second | size |
// codec | file | the sizes of its three shots ("-" for a shot that does not decode).
QStringList StoredFilms(SqliteConnection &connection, const QString &folder)
{
    QStringList films;
    auto query = Prepared(
        connection,
        "SELECT MovieName, Time, FPS, Resolution, substr(Video, 1, 4), FileName, SnapShot1, "
        "SnapShot2, SnapShot3 FROM Storage WHERE substr(FileName, 1, ?1) = ?2 ORDER BY key");
    // The closing slash keeps out folders whose names merely begin with this one. Comparing with
    // substr instead of LIKE keeps "_" and "%" in a path from acting as wildcards.
    const QString start = folder + u'/';
    // On failure the one line returned matches no expected film, so the caller's comparison fails
    // and prints the reason.
    if (!query || !query->BindInt64(1, start.size()) || !query->BindText(2, start))
        return {QStringLiteral("the films cannot be read")};
    while (query->Step() == SqliteStep::Row)
    {
        QStringList values;
        for (int column = 0; column < 6; ++column)
            values << query->ColumnText(column);
        // Columns 6 to 8 hold the shots. Decoding them, rather than checking for bytes, shows that
        // each picture was stored complete.
        for (int column = 6; column < 9; ++column)
        {
            QImage shot;
            values << (DecodeJpegBuffer(shot, query->ColumnBlob(column))
                           ? QStringLiteral("%1x%2").arg(shot.width()).arg(shot.height())
                           : QStringLiteral("-"));
        }
        films << values.join(QStringLiteral(" | "));
    }
    return films;
}

// One multi-line string lets a failed EXPECT_EQ print a line-by-line difference instead of two
// long lists.
std::string Lines(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

// The stored films the first `count` copies in CopiesFolder(prefix) become.
QStringList WholeFilms(const QString &folder, const QString &prefix, int count)
{
    const QString shot =
        QStringLiteral("%1x%2").arg(kPreviewWidth).arg(PreviewHeight(PreviewAspect(320, 240)));
    QStringList films;
    // File "Button_1.avi" is expected under the title "Button 1". The lines run in the order of
    // the numbers, to match the ORDER BY key of StoredFilms; with at most six copies, name order
    // and number order agree.
    for (int n = 1; n <= count; ++n)
        films << QStringList{QStringLiteral("%1 %2").arg(prefix).arg(n),
                             QStringLiteral("00:00:02"),
                             QStringLiteral("25"),
                             QStringLiteral("320 x 240"),
                             QStringLiteral("MJPG"),
                             folder + QStringLiteral("/%1_%2.avi").arg(prefix).arg(n),
                             shot,
                             shot,
                             shot}
                     .join(QStringLiteral(" | "));
    return films;
}

// The titles the Films list shows that begin with `prefix`, in the list's order.
QStringList ListedTitles(const FilmsPage &films, const QString &prefix)
{
    QStringList titles;
    for (const FilmRow &row : films.m_model->Rows())
        if (row.Cell(1).startsWith(prefix))
            titles << row.Cell(1);
    return titles;
}

} // namespace

TEST_F(EditorTest, AddFolderIsOnTheNewPageOnly)
{
    Go(3);
    EXPECT_TRUE(page->Controls().ComAddFolder->isVisible());
    // The same page object serves both views, so the button has to be hidden again on the switch,
    // while the delete button appears.
    Go(2);
    EXPECT_FALSE(page->Controls().ComAddFolder->isVisible());
    EXPECT_TRUE(page->Controls().ComDel->isVisible());
}

TEST_F(EditorTest, AddFolderStoresEveryFilmAndSaysWhatFailed)
{
    Go(3);
    const QString folder = FilmFolder();
    TestDialogs().files.push_back(folder);
    page->Controls().ComAddFolder->click();
    ASSERT_EQ(TestDialogs().asked.first().kind, QStringLiteral("folder"));
    // The blank film and the two new ones; the page goes on adding its own film.
    ASSERT_EQ(Rs().RecordCount(), 3);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    // Drops the page's own pending record so that the cursor can visit the stored films.
    Rs().CancelUpdate();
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
    // The summary gives the number added, 2, and then names the file that failed with its reason,
    // all in one message.
    EXPECT_TRUE(Messages().first().contains(QStringLiteral(": 2.")));
    EXPECT_TRUE(Messages().first().contains(folder + QStringLiteral("/zeros.avi: msg 10")))
        << qPrintable(Messages().first());
}

TEST_F(EditorTest, AddFolderRefusesAReadOnlyOrLockedCatalogue)
{
    Go(3);
    const QString folder = FilmFolder();
    for (const auto &[readOnly, message] : {std::pair{true, "msg 24"}, std::pair{false, "msg 22"}})
    {
        TestDialogs().clear();
        // Exactly one flag is up in each round, so each message is tied to its own cause.
        State().g_bCatalogReadOnly = readOnly;
        State().g_bCatalogLocked = !readOnly;
        TestDialogs().files.push_back(folder);
        page->Controls().ComAddFolder->click();
        EXPECT_EQ(Messages(), QStringList{QString::fromLatin1(message)});
        // A folder still in the queue proves that the refusal came before the folder dialog, which
        // would have taken it.
        EXPECT_EQ(TestDialogs().files.size(), 1u) << "the folder was asked for";
        TestDialogs().files.clear();
    }
    State().g_bCatalogReadOnly = State().g_bCatalogLocked = false;
    Rs().CancelUpdate();
    EXPECT_EQ(Rs().RecordCount(), 1);
}

// Stopping the intake from its progress dialog, in each way a person can,
// keeps the films stored so far, whole, drops the reads still under way, says
// what was added, and leaves the window ready for the next intake.
TEST_F(EditorTest, AddFolderStoppedFromItsProgressDialogKeepsTheStoredFilmsWhole)
{
    // The window owns the page; the raw pointer is only for looking at its model and is valid
    // while the window lives. Go(1) then shows this page.
    auto *films =
        static_cast<FilmsPage *>(main->RegisterPage(std::make_unique<FilmsPage>(*main), {1}));
    SqliteConnection &connection = *State().m_dbCatalog->Connection();
    // Must stay well above every `after` below, or the intake could finish before the stop and
    // leave nothing unread.
    constexpr int kFilms = 6;
    const struct
    {
        Stop stop;
        const char *prefix;
        int after; // films stored before the stop
    } cases[] = {
        {Stop::CancelButton, "Button", 1},
        {Stop::EscapeKey, "Escape", 2},
        {Stop::CloseButton, "Closed", 1},
    };
    for (const auto &c : cases)
    {
        const QString prefix = QString::fromLatin1(c.prefix);
        SCOPED_TRACE(c.prefix);
        TestDialogs().clear();
        Go(3);
        const QString folder = CopiesFolder(prefix, kFilms);
        TestDialogs().files.push_back(folder);
        // Films of earlier rounds stay in the catalogue, so the target is relative. If the first
        // round stored 2, the Escape round starts from 2 and waits for 2 + 2 = 4.
        const int before = StoredCount(connection);
        const int stored = StopIntakeAfter(*main, connection, before + c.after, c.stop,
                                           QStringLiteral("Добавить папку..."),
                                           [this] { page->Controls().ComAddFolder->click(); });
        ASSERT_GE(stored, 0) << "the intake was not stopped";
        const int added = stored - before;
        ASSERT_GE(added, c.after);
        ASSERT_LT(added, kFilms) << "every film was read before the stop";
        // Only what was stored when the person stopped it, each film whole.
        EXPECT_EQ(StoredCount(connection), stored);
        // The stored films must be the first `added` copies without a gap, even though reads of
        // later ones may have been under way.
        const QStringList expected = WholeFilms(folder, prefix, added);
        EXPECT_EQ(Lines(StoredFilms(connection, folder)), Lines(expected));
        // The progress dialog must be destroyed, not just hidden, since findChild would still find
        // a hidden one.
        EXPECT_EQ(main->findChild<QProgressDialog *>(), nullptr);
        // The summary counts the films added and those the stop left unread.
        EXPECT_EQ(Lines(Messages()),
                  QStringLiteral("Добавлено фильмов: %1. Уже были в каталоге: 0. "
                                 "Не добавлено: 0.\r\nОстановлено; не прочитано "
                                 "фильмов: %2.")
                      .arg(added)
                      .arg(kFilms - added)
                      .toStdString());
        EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKOnly | Dialogs::vbInformation);
        // The page goes on adding a film of its own, left unsaved on the way
        // to the Films list, which shows the new films.
        EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
        // Has to be queued before Go(1), because leaving the page asks about its unsaved film.
        TestDialogs().answers.push_back(Dialogs::vbNo);
        Go(1);
        EXPECT_EQ(Rs().RecordCount(), 1 + stored);
        QStringList titles;
        // The title is the first " | " field: "Button 1 | 00:00:02 | ..." gives "Button 1".
        for (const QString &film : expected)
            titles << film.section(QStringLiteral(" | "), 0, 0);
        EXPECT_EQ(Lines(ListedTitles(*films, prefix)), Lines(titles));
        EXPECT_EQ(films->m_model->rowCount(), 1 + stored);
    }

    // The first folder again: its stored films are skipped, the rest come in.
    const QString prefix = QString::fromLatin1(cases[0].prefix);
    // Names the folder without calling CopiesFolder again, as QFile::copy fails when the target
    // exists.
    const QString folder = TestPath(prefix);
    // Counted before the second intake, since the expected numbers rest on it: with 2 kept, 4 are
    // added, 2 are reported as already there, and the total grows by 4.
    const int kept = int(StoredFilms(connection, folder).size());
    const int before = StoredCount(connection);
    TestDialogs().clear();
    Go(3);
    TestDialogs().files.push_back(folder);
    page->Controls().ComAddFolder->click();
    // The kept films are the first copies and the rest get later keys, so key order still gives
    // copies 1 to 6.
    EXPECT_EQ(Lines(StoredFilms(connection, folder)), Lines(WholeFilms(folder, prefix, kFilms)));
    EXPECT_EQ(StoredCount(connection), before + kFilms - kept);
    EXPECT_EQ(Lines(Messages()), QStringLiteral("Добавлено фильмов: %1. Уже были в каталоге: %2. "
                                                "Не добавлено: 0.")
                                     .arg(kFilms - kept)
                                     .arg(kept)
                                     .toStdString());
    TestDialogs().answers.push_back(Dialogs::vbNo);
    Go(1);
    EXPECT_EQ(ListedTitles(*films, prefix).size(), kFilms);
    EXPECT_EQ(films->m_model->rowCount(), 1 + before + kFilms - kept);
    EXPECT_EQ(main->FrameView->title(),
              State().m_sViewCaption + QStringLiteral(" %1)").arg(1 + before + kFilms - kept));
}

// An NFO file belongs to the film with the same base name beside it, and its title wins over the
// one made from the file name. A refused NFO does not keep its film out.
TEST_F(EditorTest, AddFolderTakesNfoFilesAndNamesTheRefusedOnes)
{
    Go(3);
    const QString folder = FilmFolder();
    // ASSERT_ macros need a function returning void, and a failure here leaves only the lambda,
    // not the test.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    write(folder + QStringLiteral("/First_Film (2001).nfo"),
          "<movie><title>Первый фильм</title><genre>драма</genre></movie>");
    const QString hostile = folder + QStringLiteral("/inner/second.film.nfo");
    // The document type declaration gets the whole NFO refused, so the film keeps "second film"
    // from its file name and takes nothing from the title element.
    write(hostile, "<!DOCTYPE movie [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                   "<movie><title>&x;</title></movie>");
    TestDialogs().files.push_back(folder);
    page->Controls().ComAddFolder->click();
    Rs().CancelUpdate();
    EXPECT_EQ(FieldAt(1, "MovieName"), QStringLiteral("Первый фильм"));
    EXPECT_EQ(FieldAt(1, "Janr"), QStringLiteral("драма"));
    EXPECT_EQ(FieldAt(2, "MovieName"), QStringLiteral("second film"));
    ASSERT_EQ(Messages().size(), 1);
    // The refusal is part of the one summary message and gives the full path of the NFO followed
    // by the reason.
    EXPECT_TRUE(Messages().first().contains(QStringLiteral("Файл NFO не принят: ") + hostile +
                                            QStringLiteral(": holds a document type declaration")))
        << qPrintable(Messages().first());
}
