/*
 * Checks how the play button and its menu item find a film and hand it to the shell, with a fake
 * shell and queued dialog answers. A film is looked for at its recorded path or on its known
 * volume, then by name on the CD drive, and at last through the open dialog; what is found must be
 * a plain file that is no executable script. The tests read the result from the shell's list of
 * opened files, the dialogs asked, the message numbers and whether the window was minimized.
 * StartOn clears these records, so it must come before any answer is queued.
 */
#include "FilmsFixture.h"

#include "LoopVolume.h"
#include "app/AppState.h"
#include "app/PackText.h"
#include "storage/FilmDiscs.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <dirent.h>
#include <iostream>
#include <optional>

namespace
{

// A shell whose association lookup itself breaks down.
class BrokenLookupShell : public FakeShell
{
public:
    // Failed is a third answer beside a program found and none found. Starts are still recorded by
    // the base class, so a test can see that none was tried.
    Lookup FindAssociatedProgram(const QString &) override { return Lookup::Failed; }
};

class FilmsPlayTest : public FilmsPageTest
{
protected:
    void SetUp() override
    {
        FilmsPageTest::SetUp();
        ASSERT_TRUE(disc.isValid());
        // Both answers begin as yes before each test, because some tests switch them to no on the
        // shared fake.
        TestShell().associated = true;
        TestShell().succeed = true;
    }
    void TearDown() override
    {
        // A test may have installed a shell of its own that lives only as long as its body, so the
        // shared one is put back here in any case.
        InstallShell(&TestShell());
        FilmsPageTest::TearDown();
    }
    // A small AVI-looking file; `executable` writes a script instead.
    static QString Put(const QString &path, bool script = false)
    {
        // Missing folders are made on the way, and the path is returned, so that a case can create
        // a file and name it in one expression.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because of the zero bytes in the header: 4 + 4 + 8 = 16.
        file.write(script ? QByteArray("#!/bin/sh\ntouch /tmp/owned\n")
                          : QByteArray("RIFF\x24\0\0\0AVI LIST", 16));
        file.close();
        if (script)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Without an argument the result is the disc folder with a slash at its end, which is the form
    // a drive needs to be searched.
    QString Disc(const QString &relative = QString()) const
    {
        return disc.path() + QLatin1Char('/') + relative;
    }
    // Starts the program on one film recorded at `fileName`, with `drive` as the CD drive.
    void StartOn(const QString &fileName, const QString &drive)
    {
        Start({{{{0, QStringLiteral("T0")}, {15, fileName}}, {}}});
        State().m_sCDdrive = drive;
        TestDialogs().clear();
        TestShell().opened.clear();
    }
    int OpenDialogs() const
    {
        int n = 0;
        // Messages are recorded in the same list as file questions, so the kind has to be
        // compared.
        for (const auto &asked : TestDialogs().asked)
            n += asked.kind == QLatin1String("open");
        return n;
    }
    // Turns the message texts shown into their indexes in g_asMsg, so that a case can name a
    // message by number. A text that is not in the table gives 0, which no case expects and which
    // therefore fails the comparison.
    QStringList MessageNumbers()
    {
        QStringList numbers;
        for (const QString &prompt : TestDialogs().messages())
        {
            int number = 0;
            for (int n = 1; n < int(State().g_asMsg.size()); ++n)
                if (State().g_asMsg[size_t(n)] == prompt)
                    number = n;
            numbers << QString::number(number);
        }
        return numbers;
    }

    QTemporaryDir disc;
};

TEST_F(FilmsPlayTest, EveryBranchOfPlaying)
{
    const QString home = TestHome() + QLatin1Char('/');
    struct Case
    {
        const char *name;
        std::function<QString()> recorded; // makes the files, gives FileName
        std::function<QString()> drive;
        // An empty string is the dialog cancelled, which is not the same as no value: the dialog
        // is then still expected to open once.
        std::optional<QString> chosen; // the open dialog's answer; none: not asked
        bool associated;
        QString opened;      // "" nothing
        const char *message; // "" none
    };
    // This path does not exist here. Only its last part, Matrix.avi, can lead to a file on the
    // drive.
    const QString elsewhere = QStringLiteral("E:\\Films\\Matrix.avi");
    // The recorded files are made by functions because the disc folder is emptied after each case,
    // so they must be created when their case runs. The Put calls given as dialog answers run at
    // once, while the table is built; they write to the home folder, which is not emptied.
    const std::vector<Case> cases = {
        {"recorded path exists", [&] { return Put(home + QStringLiteral("here/Film.avi")); },
         [&] { return Disc(); }, std::nullopt, true, home + QStringLiteral("here/Film.avi"), ""},
        {"found on the CD drive under another case",
         [&] {
             // The file lies two folders down and differs from Matrix.avi in case. It must be
             // found all the same and opened under the spelling it has on the disc.
             Put(Disc(QStringLiteral("Video/Deep/MATRIX.AVI")));
             return elsewhere;
         },
         [&] { return Disc(); }, std::nullopt, true, Disc(QStringLiteral("Video/Deep/MATRIX.AVI")),
         ""},
        {"drive written the Windows way",
         [&] {
             // The drive ends in a backslash here, which must count as the final separator.
             Put(Disc(QStringLiteral("v/matrix.avi")));
             return elsewhere;
         },
         [&] { return disc.path() + QLatin1Char('\\'); }, std::nullopt, true,
         Disc(QStringLiteral("v/matrix.avi")), ""},
        {"drive without a final separator is not searched, dialog cancelled",
         [&] {
             // The same file as in the case before lies on the drive, so the missing separator
             // alone makes the difference.
             Put(Disc(QStringLiteral("v/matrix.avi")));
             return elsewhere;
         },
         [&] { return disc.path(); }, QString(), true, "", ""},
        {"empty drive text, file chosen in the dialog", [&] { return elsewhere; },
         [] { return QString(); }, Put(home + QStringLiteral("chosen.avi")), true,
         home + QStringLiteral("chosen.avi"), ""},
        {"a longer name on the drive is not the film",
         [&] {
             // The name matches up to .avi and then goes on, so a comparison of the beginning only
             // would wrongly find it.
             Put(Disc(QStringLiteral("v/matrix.avi.part")));
             return elsewhere;
         },
         [&] { return Disc(); }, QString(), true, "", ""},
        {"empty file name goes straight to the dialog",
         [&] {
             // With no recorded name there is nothing to search for. The file on the drive must
             // not be picked up, and the one chosen from the home folder is opened.
             Put(Disc(QStringLiteral("v/x.avi")));
             return QString();
         },
         [&] { return Disc(); }, Put(home + QStringLiteral("x.avi")), true,
         home + QStringLiteral("x.avi"), ""},
        {"no associated program", [&] { return Put(home + QStringLiteral("a.avi")); },
         [&] { return Disc(); }, std::nullopt, false, "", "1"},
        {"dialog answers a file that does not exist", [&] { return elsewhere; },
         [&] { return Disc(); }, home + QStringLiteral("gone.avi"), true, "", "2"},
        {"a folder is no film",
         [&] {
             // The folder stands exactly at the recorded path, so mere existence is not enough to
             // be played.
             QDir().mkpath(home + QStringLiteral("folder.avi"));
             return home + QStringLiteral("folder.avi");
         },
         [&] { return Disc(); }, QString(), true, "", ""},
        {"a device is no film", [] { return QStringLiteral("/dev/null"); }, [&] { return Disc(); },
         QString(), true, "", ""},
        {"an executable script is no film",
         [&] { return Put(home + QStringLiteral("run.avi"), true); }, [&] { return Disc(); },
         QString(), true, "", ""},
        {"a script chosen in the dialog is not started", [&] { return elsewhere; },
         [&] { return Disc(); }, Put(home + QStringLiteral("evil.avi"), true), true, "", "2"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The files must exist before the program starts on them. The path is kept to check at the
        // end that playing did not change the record.
        const QString recorded = c.recorded();
        StartOn(recorded, c.drive());
        TestShell().associated = c.associated;
        // An answer is queued only where the dialog is expected.
        if (c.chosen)
            TestDialogs().files.push_back(*c.chosen);
        page->Controls().ComPlay->click();
        EXPECT_EQ(OpenDialogs(), c.chosen ? 1 : 0);
        if (c.chosen)
        {
            // A moved film may be of any container: the video files come first.
            const QString filter = TestDialogs().asked.first().request.filter;
            EXPECT_EQ(filter, FilmOpenFilter(State()));
            const QStringList filters = QtFilterList(filter);
            ASSERT_EQ(filters.size(), 3);
            EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Видеофайлы (")))
                << filter.toStdString();
            // Letters are written in both cases because the patterns are matched case by case; the
            // digit 4 needs no pair.
            EXPECT_TRUE(filters[0].contains(QStringLiteral("*.[mM][kK][vV]")));
            EXPECT_TRUE(filters[0].contains(QStringLiteral("*.[mM][pP]4")));
            EXPECT_TRUE(filters[1].startsWith(QStringLiteral("AVI Files (")));
        }
        EXPECT_EQ(TestShell().opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        EXPECT_EQ(MessageNumbers(),
                  *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
        // The window is minimized exactly when a film was started, so a cancelled dialog or a
        // message leaves it as it was.
        EXPECT_EQ(form->isMinimized(), !c.opened.isEmpty());
        // The record keeps the path it had.
        EXPECT_EQ(Model().Row(0).Cell(16), recorded);
        EXPECT_EQ(State().m_rsCatalog->Field(15).toString(), recorded);
        // The program is closed before its files go. The disc folder is then emptied and made
        // again under the same path: a MATRIX.AVI left from one case would otherwise be found by
        // the next.
        form.reset();
        QDir(disc.path()).removeRecursively();
        QDir().mkpath(disc.path());
    }
}

TEST_F(FilmsPlayTest, FoundPathIsReportedInLowerCase)
{
    Put(Disc(QStringLiteral("Sub/Film.AVI")));
    StartOn(QStringLiteral("D:\\film.avi"), Disc());
    QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton);
    // Only the reported path is lowered. The shell gets the real spelling, since a lowered path
    // would name no file on a case-sensitive file system.
    EXPECT_EQ(page->g_sFoundFile, Disc(QStringLiteral("Sub/Film.AVI")).toLower());
    EXPECT_EQ(TestShell().opened, QStringList{Disc(QStringLiteral("Sub/Film.AVI"))});
}

TEST_F(FilmsPlayTest, LookupFailureGivesMessage3AndFailedStartIsSilent)
{
    const QString film = Put(TestHome() + QStringLiteral("/f.avi"));
    StartOn(film, Disc());
    BrokenLookupShell broken;
    InstallShell(&broken);
    QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton);
    EXPECT_EQ(MessageNumbers(), QStringList{"3"});
    EXPECT_TRUE(broken.opened.isEmpty());
    // The fake comes back with its association still set, so the next attempt gets past the lookup
    // and fails only at the start.
    InstallShell(&TestShell());

    TestDialogs().clear();
    TestShell().succeed = false;
    page->Controls().mnuPlayM->trigger();
    // The start was tried, as the recorded path shows. Its refusal brings no message and does not
    // minimize the window.
    EXPECT_EQ(TestShell().opened, QStringList{film});
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(FilmsPlayTest, EmptyListDoesNothing)
{
    // A filter that matched no film leaves the list without rows.
    StartOn(Put(TestHome() + QStringLiteral("/f.avi")), Disc());
    // One flag per row: the single film is dropped from the list but stays in the catalogue.
    Model().KeepRows({false});
    ASSERT_EQ(Model().Count(), 0);
    TestDialogs().clear();
    QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton);
    page->Controls().mnuPlayM->trigger();
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
    EXPECT_TRUE(TestShell().opened.isEmpty());
}

TEST_F(FilmsPlayTest, EscCancelsTheSearchAndASecondStartIsRefused)
{
    // Enough entries for the search to let window events run before it gets
    // to the film, which sits in the folder listed last.
    for (int n = 0; n < 2000; ++n)
        Put(Disc(QStringLiteral("d%1/f%2.avi").arg(n % 20).arg(n)));
    // readdir gives the folders in the file system's own order, not by name, so the last one has
    // to be found by reading them through. Names with a leading dot are passed over, which leaves
    // out the folder itself and its parent.
    QString last;
    if (DIR *dir = opendir(QFile::encodeName(disc.path()).constData()))
    {
        while (const dirent *e = readdir(dir))
            if (e->d_name[0] != '.')
                last = QFile::decodeName(e->d_name);
        closedir(dir);
    }
    ASSERT_FALSE(last.isEmpty());
    Put(Disc(last + QStringLiteral("/wanted.avi")));
    StartOn(QStringLiteral("E:\\wanted.avi"), Disc());
    int reentries = 0;
    // The timer is due at once but can fire only when the search lets events run, so its body
    // works in the middle of the search. The second click comes first, while the search is still
    // active, and must be refused; Esc then cancels the search.
    QTimer::singleShot(0, page->Controls().ListView, [&] {
        ++reentries;
        QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton); // while the first search runs
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page->Controls().ListView, &esc);
    });
    // The cancelled search falls through to the open dialog, which gets an empty answer, a cancel.
    TestDialogs().files.push_back(QString());
    QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton);
    // Shows that the search did let events run. Had the timer not fired, neither the second click
    // nor Esc would have been tried.
    EXPECT_EQ(reentries, 1);
    // One search, cancelled before the film; then the dialog once, cancelled.
    EXPECT_EQ(OpenDialogs(), 1);
    EXPECT_TRUE(page->g_sFoundFile.isEmpty());
    EXPECT_TRUE(TestShell().opened.isEmpty());
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
}

} // namespace

// A film whose disc is mounted at another place than when it was taken in is
// played from there, with no drive search and no question.
TEST_F(FilmsPlayTest, AFilmIsPlayedFromItsVolumeWhereverThatIsMounted)
{
    LoopVolume volume;
    QString why;
    // The volume is made first and mounted only if that worked, so the reason printed belongs to
    // the step that failed. A machine that does not allow loop mounts skips the test.
    if (!volume.Make(TestPath(QStringLiteral("v.img")),
                     QStringLiteral("0d15c000-0000-4000-8000-0000000000c1"),
                     QStringLiteral("FILMS"), &why) ||
        !volume.Mount(TestPath(QStringLiteral("volume now")), &why))
    {
        std::cout << "[ NOTE     ] ext4 loop mounts not available here: " << why.toStdString()
                  << std::endl;
        GTEST_SKIP() << why.toStdString();
    }
    const QString now = Put(volume.Folder() + QStringLiteral("/films/Film.avi"));
    Start({{{{0, QStringLiteral("T0")}, {15, QStringLiteral("/media/then/films/Film.avi")}}, {}}});
    // This local record hides the fixture's folder of the same name inside the test body. Disc()
    // below still uses the fixture's folder.
    FilmDisc disc;
    disc.key = Model().Row(0).key;
    // The identifier is the one the volume was made with and ties the record to it. The old mount
    // point and the path on the volume add up to the recorded name; with the present mount point
    // in place of /media/then they give the file made above.
    disc.volume.uuid = QStringLiteral("0d15c000-0000-4000-8000-0000000000c1");
    disc.mountPath = QStringLiteral("/media/then");
    disc.volumePath = QStringLiteral("/films/Film.avi");
    ASSERT_TRUE(WriteFilmDisc(*State().m_dbCatalog, disc).IsOk());
    // The drive is an empty folder, so the film cannot have come from a drive search.
    State().m_sCDdrive = Disc();
    TestDialogs().clear();
    TestShell().opened.clear();

    QTest::mouseClick(page->Controls().ComPlay, Qt::LeftButton);
    EXPECT_EQ(TestShell().opened, QStringList{now});
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
}
