/*
 * Checks how a film's stored disc record becomes the state its row shows: present, offline,
 * missing or unknown. The page tests write the catalogue and the disc rows first, then build the
 * form, load it and wait until the check is idle before they read any row. One of them goes on to
 * look through a folder, relink a moved film, find duplicates and take in a new file, each step
 * building on the catalogue the step before left. The last tests drive FilmStateWatch without a
 * page, from lists and from a catalogue file, and count its answers to see that a restart drops
 * the earlier ones.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FilmStateWatch.h"
#include "browser/FrmCheckDisc.h"
#include "platform/Sqlite.h"
#include "platform/Volumes.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace
{

// Creates the missing folders and then the file. A failed ASSERT leaves only this helper, so the
// calling test runs on with the failure recorded.
void MakeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The disc row of film `key` as if its file had been taken in from `path`
// (which need not be there any more).
FilmDisc DiscAt(int64_t key, const QString &path)
{
    const QList<MountedVolume> volumes = MountedVolumes();
    FilmDisc disc;
    disc.key = key;
    // The key padded to 16 digits, so key 2 gives 0000000000000002. Films made here thus have
    // different fingerprints and do not look like copies of each other.
    disc.fingerprint = QStringLiteral("%1").arg(key, 16, 10, QLatin1Char('0'));
    const MountedVolume *volume = VolumeOf(volumes, path);
    // ASSERT_ cannot be used in a function that returns a value, so a path on no mounted volume is
    // recorded as a failure and the null is guarded. The disc then goes back with only its key and
    // fingerprint.
    EXPECT_TRUE(volume);
    if (volume)
    {
        disc.volume = volume->identity;
        disc.mountPath = volume->root;
        disc.volumePath = PathInVolume(*volume, path);
    }
    return disc;
}

// A volume that is not mounted anywhere.
FilmDisc DiscOffline(int64_t key, const QString &inVolume)
{
    FilmDisc disc;
    disc.key = key;
    // The key ends the uuid, so key 3 gives one ending in dead3 and films with different keys are
    // on different volumes. Fingerprint and size are not set here; a test that needs a match by
    // content fills them in.
    disc.volume.uuid = QStringLiteral("00000000-0000-4000-8000-0000000dead%1").arg(key);
    disc.volume.label = QStringLiteral("OUT");
    disc.mountPath = QStringLiteral("/media/out");
    disc.volumePath = inVolume;
    return disc;
}

// Adds to the page fixture what the state tests need: disc rows written straight into the
// catalogue file, a wait for the page's check, and lookups by title, because filters and rebuilds
// change which row a film is on.
class FilmsDiscsTest : public FilmsPageTest
{
protected:
    void WriteDiscs(const QList<FilmDisc> &discs)
    {
        // Must come after WriteCatalog, which makes the file, and before Form_Load, which reads
        // it. The connection closes when the helper returns.
        auto database = OpenedDatabase(ProgramFile(QStringLiteral("tvk.mdb")), false);
        for (const FilmDisc &disc : discs)
            ASSERT_TRUE(WriteFilmDisc(*database, disc).IsOk());
    }
    void WaitForStates()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->FileStates()->IsBusy(); }, 10000));
        // Lets events that are still queued when the check goes idle reach the rows before a test
        // reads them.
        QCoreApplication::processEvents();
    }
    uint8_t StateOf(const QString &title)
    {
        for (const FilmRow &row : Model().Rows())
            if (row.Cell(1) == title)
                return row.fileState;
        // A title that is not in the list fails the test, and 255 is returned because it matches
        // none of the states compared here.
        ADD_FAILURE() << title.toStdString();
        return 255;
    }
    // Asks the model for column 0, as a view would. A title that is not in the list gives an
    // invalid QVariant, so a caller that expects no value must know the row is there.
    QVariant Role(const QString &title, int role)
    {
        for (int i = 0; i < Model().Count(); ++i)
            if (Model().Row(i).Cell(1) == title)
                return Model().data(Model().index(i, 0), role);
        return {};
    }
};

TEST_F(FilmsDiscsTest, EachRowShowsWhetherItsFileIsHereOfflineOrMissingAndFiltersBy)
{
    const QString here = TestPath(QStringLiteral("disc/films/here.avi"));
    const QString gone = TestPath(QStringLiteral("disc/films/gone.avi"));
    // Only here.avi is created. gone.avi names a place on the same mounted volume without a file,
    // which is what separates missing from offline.
    MakeFile(here, "RIFF....AVI ");
    const std::vector<TestFilm> films = {
        {{{0, QStringLiteral("Here")}, {15, here}}, {}},
        {{{0, QStringLiteral("Gone")}, {15, gone}}, {}},
        {{{0, QStringLiteral("Out")}, {15, QStringLiteral("/media/out/a.avi")}}, {}},
        {{{0, QStringLiteral("Old disc")}, {15, QStringLiteral("D:\\Films\\old.avi")}}, {}},
        {{{0, QStringLiteral("No file")}}, {}},
    };
    WriteCatalog(ProgramFile(QStringLiteral("tvk.mdb")), films);
    // Keys count the films from 1 in the order written, so these are Here, Gone and Out. "Old
    // disc" gets no disc row and must be judged by its drive-letter path alone; "No file" has
    // neither.
    WriteDiscs({DiscAt(1, here), DiscAt(2, gone), DiscOffline(3, QStringLiteral("/a.avi"))});
    // Start writes the catalogue again: the rows are put back after it.
    form = std::make_unique<FrmMain>();
    auto owned = std::make_unique<FilmsPage>(*form);
    page = owned.get();
    form->RegisterPage(std::move(owned), {1});
    form->resize(1024, 768);
    form->show();
    // Attached before Form_Load so that it watches the first fill too. Fatal stops the test at the
    // first signal or index that breaks the model rules.
    QAbstractItemModelTester tester(page->m_model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    form->Form_Load();
    ASSERT_EQ(Model().Count(), 5);
    WaitForStates();

    EXPECT_EQ(StateOf(QStringLiteral("Here")), uint8_t(FileState::Present));
    EXPECT_EQ(StateOf(QStringLiteral("Gone")), uint8_t(FileState::Missing));
    EXPECT_EQ(StateOf(QStringLiteral("Out")), uint8_t(FileState::Offline));
    EXPECT_EQ(StateOf(QStringLiteral("Old disc")), uint8_t(FileState::Offline));
    EXPECT_EQ(StateOf(QStringLiteral("No file")), uint8_t(FileState::Unknown));
    // Each state its own picture and words; a row not known shows none.
    const QStringList tips = {Role(QStringLiteral("Here"), Qt::ToolTipRole).toString(),
                              Role(QStringLiteral("Out"), Qt::ToolTipRole).toString(),
                              Role(QStringLiteral("Gone"), Qt::ToolTipRole).toString()};
    // Three entries in the set mean that the tips all differ; the next check makes sure that none
    // of them is simply empty.
    EXPECT_EQ(QSet<QString>(tips.begin(), tips.end()).size(), 3);
    EXPECT_FALSE(tips.contains(QString()));
    EXPECT_TRUE(Role(QStringLiteral("Here"), Qt::DecorationRole).value<QIcon>().isNull() == false);
    EXPECT_FALSE(Role(QStringLiteral("No file"), Qt::DecorationRole).isValid());

    // `filter` is the index of the entry in mnuState: 1 keeps present files, 2 offline, 3 missing
    // and 0 all films.
    struct Case
    {
        int filter;
        QStringList titles;
    };
    // The entry for all films comes last, so it also proves that the rows the three filters took
    // away come back.
    const Case cases[] = {
        {2, {QStringLiteral("Out"), QStringLiteral("Old disc")}},
        {3, {QStringLiteral("Gone")}},
        {1, {QStringLiteral("Here")}},
        {0,
         {QStringLiteral("Here"), QStringLiteral("Gone"), QStringLiteral("Out"),
          QStringLiteral("Old disc"), QStringLiteral("No file")}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.filter);
        page->Controls().mnuState[size_t(c.filter)]->trigger();
        page->Build(1); // a list taken apart by a filter is read anew when shown
        // The rebuild starts the states over, and a filter by state is settled only when the check
        // has ended.
        WaitForStates();
        QStringList titles = Titles();
        QStringList wanted = c.titles;
        // Both sides are sorted because only the choice of films is tested here, not their order.
        titles.sort();
        wanted.sort();
        EXPECT_EQ(titles, wanted);
    }

    // The words are the pack's: in English after a change of language.
    State().g_sLangFile = ProgramFile(QStringLiteral("eng.lng"));
    // The language file has to be set before the notice goes out, and it has to exist, or the
    // English words below could not be expected.
    ASSERT_TRUE(QFile::exists(State().g_sLangFile));
    form->Notice().ListLookChanged();
    page->Build(1);
    WaitForStates();
    EXPECT_EQ(Role(QStringLiteral("Here"), Qt::ToolTipRole).toString(),
              QStringLiteral("The file is in place"));
    EXPECT_EQ(Role(QStringLiteral("Out"), Qt::ToolTipRole).toString(),
              QStringLiteral("The disc is not mounted"));

    // The file comes back: the film's row is looked at again when it is saved.
    MakeFile(gone, "RIFF");
    // Creating the file tells the page nothing by itself. The notice names key 2, the film "Gone",
    // and makes the page check it again.
    form->Notice().FilmChanged(2);
    WaitForStates();
    EXPECT_EQ(StateOf(QStringLiteral("Gone")), uint8_t(FileState::Present));
}

TEST_F(FilmsDiscsTest, CheckDiscListsWhatItFoundAndRelinksTheMovedFilm)
{
    const QString disc = TestPath(QStringLiteral("disc2"));
    const QString moved = disc + QStringLiteral("/moved.avi");
    MakeFile(moved, QByteArray(70000, 'm'));
    QDir().mkpath(disc);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), disc + QStringLiteral("/new.avi")));
    const std::vector<TestFilm> films = {
        {{{0, QStringLiteral("Moved")}, {15, QStringLiteral("/media/out/old.avi")}}, {}},
        {{{0, QStringLiteral("Gone")}, {15, disc + QStringLiteral("/gone.avi")}}, {}},
    };
    WriteCatalog(ProgramFile(QStringLiteral("tvk.mdb")), films);
    FilmDisc movedDisc = DiscOffline(1, QStringLiteral("/old.avi"));
    FilmDisc found;
    ASSERT_TRUE(FilmDiscOf(moved, MountedVolumes(), 1, found).IsOk());
    // Film 1 is recorded as /old.avi on a volume that is out, but with the fingerprint and size of
    // moved.avi. Name and path do not agree, so only the content can tie the two together.
    movedDisc.fingerprint = found.fingerprint;
    movedDisc.fileSize = found.fileSize;
    WriteDiscs({movedDisc, DiscAt(2, disc + QStringLiteral("/gone.avi"))});
    form = std::make_unique<FrmMain>();
    auto owned = std::make_unique<FilmsPage>(*form);
    page = owned.get();
    form->RegisterPage(std::move(owned), {1});
    form->show();
    form->Form_Load();
    WaitForStates();

    // The folder is queued as the answer of the file dialog before the command that asks for it is
    // triggered.
    TestDialogs().files.push_back(disc);
    page->Controls().mnuCheckDisc->trigger();
    FrmCheckDisc *window = page->CheckDisc();
    ASSERT_TRUE(window);
    QStringList lines;
    for (int i = 0; i < window->ListCheck->topLevelItemCount(); ++i)
    {
        const QTreeWidgetItem *item = window->ListCheck->topLevelItem(i);
        // Joins the four columns, so one comparison covers the status, title, path and former path
        // of each row.
        lines << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2) + u'|' + item->text(3);
    }
    // The order matters to the steps below: row 0 is the moved film, row 1 the new file and row 2
    // the missing film. Only the moved film has a former path in the last column.
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("перемещён|Moved|%1|/media/out/old.avi").arg(moved),
                           QStringLiteral("новый|new|%1/new.avi|").arg(disc),
                           QStringLiteral("пропал|Gone|%1/gone.avi|").arg(disc)}));
    EXPECT_TRUE(window->ComRelink->isEnabled());

    window->ComRelink->click();
    // Reads the catalogue through a connection of its own, so the checks see what was written to
    // the file and not what the window remembers.
    auto database = OpenedDatabase(ProgramFile(QStringLiteral("tvk.mdb")), true);
    QList<FilmPlace> places;
    ASSERT_TRUE(ReadFilmPlace(*database, 1, places).IsOk());
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places[0].fileName, moved);
    // A changed file name is not enough: the stored volume and path must lead to the file as well.
    EXPECT_EQ(LocateFilm(places[0], MountedVolumes()).state, FileState::Present);
    EXPECT_EQ(window->ListCheck->topLevelItem(0)->text(0), QStringLiteral("перепривязан"));
    WaitForStates();
    EXPECT_EQ(StateOf(QStringLiteral("Moved")), uint8_t(FileState::Present));

    // The same file stored twice is one group of the duplicates window.
    {
        // The block closes this connection before the duplicates window reads the catalogue.
        auto database = OpenedDatabase(ProgramFile(QStringLiteral("tvk.mdb")), false);
        FilmDisc twin = movedDisc;
        // The record still carries the fingerprint and size of moved.avi. Written under key 2 it
        // replaces the one of "Gone", so films 1 and 2 now count as the same file.
        twin.key = 2;
        ASSERT_TRUE(WriteFilmDisc(*database, twin).IsOk());
    }
    page->Controls().mnuDuplicates->trigger();
    QTreeWidget *groups = nullptr;
    // The duplicates window is looked up by object name among the top-level widgets, and only a
    // visible one counts.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("FrmDuplicates") && top->isVisible())
            groups = top->findChild<QTreeWidget *>(QStringLiteral("ListDuplicates"));
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->topLevelItemCount(), 1);
    const QTreeWidgetItem *group = groups->topLevelItem(0);
    EXPECT_EQ(group->text(0), QStringLiteral("Один и тот же файл"));
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->text(1), QStringLiteral("Moved"));
    EXPECT_EQ(group->child(1)->text(1), QStringLiteral("Gone"));
    EXPECT_EQ(group->child(0)->text(3), moved);

    // The new file taken in: a film of the list.
    TestDialogs().clear();
    window->ComTakeIn->click();
    EXPECT_TRUE(TestDialogs().messages().isEmpty()) << qPrintable(TestDialogs().messages().join(u'|'));
    // Rows keep their place and only the status text changes, so the new file is still row 1.
    EXPECT_EQ(window->ListCheck->topLevelItem(1)->text(0), QStringLiteral("добавлен"));
    EXPECT_TRUE(Titles().contains(QStringLiteral("new")));

    // The missing film is marked in the list.
    window->ComMarkMissing->click();
    // Looked up by key, because the film taken in may have shifted the rows.
    const int row = Model().IndexOfKey(2);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Model().Row(row).smallIcon, 1);
}

} // namespace

namespace
{

// Many films on the volume of the test's folder, every second one there.
QList<FilmPlace> FilmsOnDisk(int count, int64_t firstKey, const QString &folder)
{
    // Films get consecutive keys from firstKey, and the even positions get a real file. A count of
    // 2000 thus gives 1000 present and 1000 missing films.
    QList<FilmPlace> films;
    for (int i = 0; i < count; ++i)
    {
        FilmPlace film;
        film.key = firstKey + i;
        film.fileName = folder + QStringLiteral("/%1.avi").arg(film.key);
        if (i % 2 == 0)
            MakeFile(film.fileName, "x");
        film.where = DiscAt(film.key, film.fileName);
        films.append(film);
    }
    return films;
}

TEST(FilmStateWatch, AnswersEveryFilmOnceAndANewListDropsTheOldAnswers)
{
    const QString folder = TestPath(QStringLiteral("many"));
    QDir().mkpath(folder);
    const QList<FilmPlace> first = FilmsOnDisk(3000, 1, folder);
    // Keys 10001 to 12000 cannot collide with 1 to 3000 of the first list, so the key alone tells
    // which list an answer belongs to.
    QList<FilmPlace> second = FilmsOnDisk(2000, 10001, folder);
    FilmPlace offline;
    offline.key = 20000;
    offline.where = DiscOffline(20000, QStringLiteral("/a.avi"));
    second.append(offline);

    FilmStateWatch watch;
    QHash<int64_t, FileState> answers;
    int finished = 0;
    QObject::connect(&watch, &FilmStateWatch::StatesArrived,
                     [&](const QHash<int64_t, FileState> &states) { answers.insert(states); });
    QObject::connect(&watch, &FilmStateWatch::Finished, [&] { ++finished; });
    watch.Start(first);
    watch.Start(second); // a new list before the first one's answers came
    // No event loop has run since Start(), so the offline film's answer must already be there when
    // the call returns.
    EXPECT_EQ(answers.value(20000), FileState::Offline) << "known without looking at the disk";
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0 && !watch.IsBusy(); }, 20000));
    QTest::qWait(100); // nothing late from the first list
    int present = 0, missing = 0;
    for (auto it = answers.constBegin(); it != answers.constEnd(); ++it)
    {
        EXPECT_GE(it.key(), 10001) << "an answer of the dropped list";
        present += it.value() == FileState::Present ? 1 : 0;
        missing += it.value() == FileState::Missing ? 1 : 0;
    }
    // 2000 films on the disk and the offline one make 2001.
    EXPECT_EQ(answers.size(), 2001);
    EXPECT_EQ(present, 1000);
    EXPECT_EQ(missing, 1000);

    // Added to, not replacing: both lists' answers stand.
    answers.clear();
    finished = 0;
    // With false the running check is kept and the films are added to it. The call without that
    // argument, used above, drops what was running.
    watch.Start(first.mid(0, 10), false);
    watch.Start(second.mid(0, 10), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0 && !watch.IsBusy(); }, 20000));
    // Keys 1 to 10 and 10001 to 10010 do not overlap, so 20 entries mean that both lists were
    // answered in full.
    EXPECT_EQ(answers.size(), 20);
}

// A catalogue file of `count` films, keys 1..count, more than one piece of
// the walk: every tenth on a volume that is out, the others on this disc
// with every other file there, and the last without any file.
void WriteManyFilms(const QString &path, const QString &folder, int count)
{
    WriteCatalog(path, {});
    auto database = OpenedDatabase(path, false);
    ASSERT_TRUE(database);
    SqliteConnection &connection = *database->Connection();
    // One transaction around thousands of inserts; without it SQLite would commit each row
    // separately, which is far slower.
    ASSERT_TRUE(connection.Execute("BEGIN").IsOk());
    ASSERT_TRUE(connection.Execute("DELETE FROM Storage").IsOk()); // the template's blank film
    std::unique_ptr<SqliteStatement> film, disc;
    ASSERT_TRUE(
        connection
            .Prepare("INSERT INTO Storage (\"key\", MovieName, FileName) VALUES (?1, ?2, ?3)", film)
            .IsOk());
    ASSERT_TRUE(connection
                    .Prepare("INSERT INTO FilmDisc (\"key\", VolumeId, VolumeLabel, MountPath, "
                             "VolumePath) VALUES (?1, ?2, ?3, ?4, ?5)",
                             disc)
                    .IsOk());
    for (int key = 1; key <= count; ++key)
    {
        const QString file = folder + QStringLiteral("/%1.avi").arg(key);
        // Key 10 is offline, key 3 has a file, and key 4 has a record on this disc but no file.
        FilmDisc where =
            key % 10 == 0 ? DiscOffline(key, QStringLiteral("/a.avi")) : DiscAt(key, file);
        if (key % 10 != 0 && key % 2 == 1)
            MakeFile(file, "x");
        film->BindInt64(1, key);
        film->BindText(2, QStringLiteral("film %1").arg(key));
        // The last film gets an empty file name and, through the `continue` below, no disc row
        // either, so nothing is known about it.
        film->BindText(3, key == count ? QString() : file);
        ASSERT_EQ(film->Step(), SqliteStep::Done) << key;
        // A stepped statement must be reset before new values can be bound for the next film.
        film->Reset();
        if (key == count)
            continue;
        disc->BindInt64(1, key);
        disc->BindText(2, where.volume.uuid);
        disc->BindText(3, where.volume.label);
        disc->BindText(4, where.mountPath);
        disc->BindText(5, where.volumePath);
        ASSERT_EQ(disc->Step(), SqliteStep::Done) << key;
        disc->Reset();
    }
    // The watch opens the file for itself and sees none of these rows until they are committed.
    ASSERT_TRUE(connection.Execute("COMMIT").IsOk());
}

TEST(FilmStateWatch, ReadsTheCatalogueItselfInPiecesAndAnswersEveryFilmOnce)
{
    const QString folder = TestPath(QStringLiteral("walked"));
    QDir().mkpath(folder);
    const QString catalogue = TestPath(QStringLiteral("walked.mdb"));
    constexpr int kFilms = 4500;
    WriteManyFilms(catalogue, folder, kFilms);

    FilmStateWatch watch;
    QHash<int64_t, FileState> answers;
    // `arrived` counts repeated answers too, while the hash holds each key once. Both being 4500
    // proves that no film was answered twice or left out.
    int arrived = 0, finished = 0;
    QObject::connect(&watch, &FilmStateWatch::StatesArrived,
                     [&](const QHash<int64_t, FileState> &states) {
                         arrived += int(states.size());
                         answers.insert(states);
                     });
    QObject::connect(&watch, &FilmStateWatch::Finished, [&] { ++finished; });
    watch.StartCatalogue(catalogue);
    watch.StartCatalogue(catalogue); // a new list: the first walk's answers go
    EXPECT_TRUE(watch.IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0 && !watch.IsBusy(); }, 20000));
    QTest::qWait(100); // nothing late from the first walk
    EXPECT_EQ(arrived, kFilms);
    ASSERT_EQ(answers.size(), kFilms);
    for (int key = 1; key <= kFilms; ++key)
    {
        // The last film has to be tested first: 4500 is also a multiple of ten and would otherwise
        // be expected offline.
        const FileState wanted = key == kFilms   ? FileState::Unknown
                                 : key % 10 == 0 ? FileState::Offline
                                 : key % 2 == 1  ? FileState::Present
                                                 : FileState::Missing;
        // The default 99 is no state expected here, so a film without an answer fails instead of
        // passing as some real state.
        ASSERT_EQ(answers.value(key, FileState(99)), wanted) << key;
    }

    // A file that cannot be read gives no answers, and the check still ends.
    answers.clear();
    // Without this reset the wait below could end on the count left by the walk before.
    finished = 0;
    watch.StartCatalogue(TestPath(QStringLiteral("no such.mdb")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0 && !watch.IsBusy(); }, 20000));
    EXPECT_TRUE(answers.isEmpty());
}

} // namespace
