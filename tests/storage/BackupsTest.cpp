/*
 * Tests the dated backup copies of a catalogue: making them, thinning them out, and restoring one.
 * The tests pass in the time, so copy names can be predicted and days can go by within one run.
 * Contents are judged by the number of film records or by the raw bytes, and folders by the list
 * of copies in them. The full-disk test mounts a small file system of its own and is skipped where
 * that is not possible.
 */
#include "StorageTestUtil.h"

#include "StatusValues.h"
#include "storage/Backups.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>
#include <utime.h>

namespace
{

// Gives local time, so the clock time in the text is the one expected in the names of the copies.
QDateTime At(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList Names(const QList<Backups::Copy> &copies)
{
    QStringList names;
    for (const Backups::Copy &copy : copies)
        names << QFileInfo(copy.path).fileName();
    return names;
}

// The count includes the blank record of the template, so a catalogue made with two films gives 3.
qint64 Films(const QString &path)
{
    return Backups::FilmCount(path);
}

// A small tmpfs of its own, for the full-disk and read-only cases; needs root.
struct SmallDisk
{
    QTemporaryDir dir;
    bool mounted = false;
    explicit SmallDisk(const char *size)
    {
        // Without root the mount is not even tried, and mounted stays false for the test to check.
        mounted =
            ::geteuid() == 0 && ::mount("tvk", QFile::encodeName(dir.path()).constData(), "tmpfs",
                                        0, (QByteArray("size=") + size).constData()) == 0;
    }
    bool ReadOnly()
    {
        // Remounts the same file system, so the files already on it stay and only writing stops.
        return ::mount("tvk", QFile::encodeName(dir.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // The body runs before the member dir is destroyed, so the file system is detached before the
    // temporary folder is removed. MNT_DETACH lets this work even while a file on it is still
    // open.
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    QString Path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};

} // namespace

TEST(Backups, RotationKeepsSevenDaysAndFourWeeksAndOnlyItsOwnFiles)
{
    const QString folder = TestPath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    // Two copies a day over 40 days, from 2026-11-10 to 2026-12-19.
    QDateTime day = At("2026-11-10 09:00:00");
    // Each day gets one copy at 09:00 and one at 10:00, 80 files in all. The names kept below end
    // in 100000, the later copy of the day.
    for (int i = 0; i < 40; ++i, day = day.addDays(1))
    {
        WriteBytes(folder + QLatin1Char('/') + Backups::NameFor(QStringLiteral("tvk"), day), "a");
        WriteBytes(folder + QLatin1Char('/') +
                       Backups::NameFor(QStringLiteral("tvk"), day.addSecs(3600)),
                   "b");
    }
    // Names that come close to a copy's name: a date that does not exist, an extra ending, another
    // case, or no date at all. Rotation must leave them alone.
    const QStringList foreign = {"tvk-notes.txt", "tvk-2026-13-45-999999.mdb",
                                 "other.mdb",     "tvk-2026-12-01-090000.mdb.bak",
                                 "people.mdb",    "TVK-2026-12-01-090000.mdb"};
    for (const QString &name : foreign)
        WriteBytes(folder + QLatin1Char('/') + name, "mine");
    const QStringList removed = Backups::Rotate(folder, QStringLiteral("tvk"));
    // Nine copies stay: seven for the days from 13 to 19 December, then 6 December and 29
    // November, the Sundays that end ISO weeks 49 and 48.
    EXPECT_EQ(removed.size(), 80 - 9);
    // The newest of each of the last 7 days, and the newest of each of the last
    // 4 weeks (ISO weeks 51 and 50 are already among the days: 48 and 49 add two).
    EXPECT_EQ(Names(Backups::List(folder)),
              QStringList({"tvk-2026-12-19-100000.mdb", "tvk-2026-12-18-100000.mdb",
                           "tvk-2026-12-17-100000.mdb", "tvk-2026-12-16-100000.mdb",
                           "tvk-2026-12-15-100000.mdb", "tvk-2026-12-14-100000.mdb",
                           "tvk-2026-12-13-100000.mdb", "tvk-2026-12-06-100000.mdb",
                           "tvk-2026-11-29-100000.mdb"}));
    for (const QString &name : foreign)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
}

TEST(Backups, ADailyCopyIsMadeOnAChangedDayAndNotTwice)
{
    const QString catalog = MakeCatalog(QStringLiteral("daily.mdb"), {"A", "B"});
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
    const QString folder = Backups::FolderFor(catalog);
    QString made;
    // The real time is needed here, because the catalogue has just been written and its file time
    // is compared with the time passed in.
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(Backups::MakeDaily(catalog, people, now, &made));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(Films(made), 3); // the blank record and two films
    // The people file is copied into the same folder under a name of its own.
    EXPECT_EQ(Backups::List(folder, QStringLiteral("people")).size(), 1);
    ASSERT_TRUE(Backups::MakeDaily(catalog, people, now.addSecs(60), &made));
    EXPECT_TRUE(made.isEmpty()) << "a second copy on the same day";
    // The next day, unchanged: nothing; changed: a copy.
    const QDateTime tomorrow = now.addDays(1);
    ASSERT_TRUE(Backups::MakeDaily(catalog, people, tomorrow, &made));
    EXPECT_TRUE(made.isEmpty()) << "a copy of an unchanged catalogue";
    {
        // The block closes the recordset and the database before the file time is set below, so no
        // late write can stamp the file with the real time again.
        auto db = OpenedDatabase(catalog, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        EXPECT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("C"));
        ASSERT_TRUE(rs->Update());
    }
    // Changed "tomorrow".
    const utimbuf later{time_t(tomorrow.toSecsSinceEpoch()), time_t(tomorrow.toSecsSinceEpoch())};
    ::utime(QFile::encodeName(catalog).constData(), &later);
    ASSERT_TRUE(Backups::MakeDaily(catalog, people, tomorrow.addSecs(60), &made));
    ASSERT_FALSE(made.isEmpty());
    // The blank record, A, B and the C just added.
    EXPECT_EQ(Films(made), 4);
    // The people copies share this folder, but a listing without a name counts the catalogue's
    // copies only.
    EXPECT_EQ(Backups::List(folder).size(), 2);
    EXPECT_TRUE(
        QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Backups, RestorePutsBackTheChosenStateAndKeepsTheReplacedOne)
{
    const QString catalog = MakeCatalog(QStringLiteral("restore.mdb"), {"A"});
    const QString folder = Backups::FolderFor(catalog);
    QString yesterday;
    ASSERT_TRUE(Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-23 20:00:00"),
                              &yesterday));
    {
        auto db = OpenedDatabase(catalog, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        // Deletes film A at the end and then the blank record at the start, which leaves no record
        // at all.
        rs->MoveLast();
        ASSERT_TRUE(rs->Delete());
        rs->MoveFirst();
        ASSERT_TRUE(rs->Delete()); // emptied by mistake
    }
    ASSERT_EQ(Films(catalog), 0);
    QString saved;
    ASSERT_TRUE(Backups::Restore(catalog, yesterday, At("2026-12-24 10:00:00"), &saved));
    // The blank record and film A are back, while the saved copy holds the emptied state that the
    // restore replaced. That copy is named after the time of the restore.
    EXPECT_EQ(Films(catalog), 2);
    EXPECT_EQ(Films(saved), 0);
    EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("tvk-2026-12-24-100000.mdb"));
    EXPECT_TRUE(QFileInfo::exists(yesterday));
    auto db = OpenedDatabase(catalog, false);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->IntegrityCheck());
    // A damaged copy is refused and the catalogue stays.
    const QString damaged = folder + QStringLiteral("/tvk-2026-12-20-100000.mdb");
    WriteBytes(damaged, QByteArray(8192, 'x'));
    // Closes the database before the next restore, which works on the same file.
    db.reset();
    EXPECT_FALSE(Backups::Restore(catalog, damaged, At("2026-12-24 11:00:00")));
    EXPECT_EQ(Films(catalog), 2);
}

TEST(Backups, AFullOrReadOnlyDiskLeavesTheOlderCopiesWhole)
{
    SmallDisk disk("2m");
    if (!disk.mounted)
        GTEST_SKIP() << "needs root to mount a small file system";
    Film big;
    // The picture sets the size: the catalogue and two copies take a little over 3 times 550 KiB,
    // or 1650 KiB, of the 2048 KiB disk. A third copy would bring it to 2200 KiB and cannot fit.
    big.shots[0] = QByteArray(550 * 1024, 's');
    const QString catalog = BuildCatalog(disk.Path(QStringLiteral("tvk.mdb")), {big});
    const QString folder = Backups::FolderFor(catalog);
    QString older;
    ASSERT_TRUE(
        Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-20 10:00:00"), &older));
    ASSERT_TRUE(Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-21 10:00:00")));
    const QByteArray olderBytes = FileBytes(older);
    // The third copy does not fit.
    const Status full =
        Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-22 10:00:00"));
    EXPECT_FALSE(full);
    EXPECT_FALSE(full.error.isEmpty());
    EXPECT_EQ(Backups::List(folder).size(), 2);
    EXPECT_EQ(FileBytes(older), olderBytes);
    // Hidden files are listed as well, so a half-written copy left under a temporary name would be
    // noticed.
    EXPECT_TRUE(
        QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(disk.ReadOnly());
    const Status readOnly =
        Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-23 10:00:00"));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(Backups::List(folder).size(), 2);
    EXPECT_EQ(FileBytes(older), olderBytes);
}

// Copies made within one second follow each other in number even after the
// rotation removed the first: the newest is the one kept.
TEST(Backups, ACopyOfASecondThatHasCopiesComesAfterThem)
{
    const QString catalog = MakeCatalog(QStringLiteral("second.mdb"), {"A"});
    const QString folder = Backups::FolderFor(catalog);
    // The same second is used in all three rounds, so only the number at the end can tell the
    // copies apart.
    const QDateTime now = At("2026-12-24 18:15:00");
    QStringList made;
    for (int round = 0; round < 3; ++round)
    {
        QString copy;
        ASSERT_TRUE(Backups::Make(catalog, folder, QStringLiteral("tvk"), now, &copy));
        // Rotation keeps one copy of the day, so after round two only the one ending in -2 is
        // left. The next has to be -3: the free name without a number would sort before it, and
        // rotation would then keep the older copy.
        Backups::Rotate(folder, QStringLiteral("tvk"));
        made << QFileInfo(copy).fileName();
        EXPECT_EQ(Names(Backups::List(folder)), QStringList{made.last()});
    }
    EXPECT_EQ(made, QStringList({"tvk-2026-12-24-181500.mdb", "tvk-2026-12-24-181500-2.mdb",
                                 "tvk-2026-12-24-181500-3.mdb"}));
}

// An empty file or a database of another kind in the catalogue's place gets no
// "verified" copy, which rotation would keep in place of the sound ones; a
// restore over it keeps its bytes aside and goes on.
TEST(Backups, AFileThatIsNoCatalogueIsNotCopiedButCanBeRestoredOver)
{
    const QString catalog = MakeCatalog(QStringLiteral("emptied.mdb"), {"A"});
    const QString folder = Backups::FolderFor(catalog);
    QString sound;
    ASSERT_TRUE(
        Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-23 20:00:00"), &sound));
    const QString other = TestPath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, other));
    // The first round leaves the catalogue as a file of no bytes, the second puts a people
    // database in its place. The second opens without trouble and is refused for its kind.
    for (const QString &bytes : {QString(), other})
    {
        if (bytes.isEmpty())
            WriteBytes(catalog, QByteArray());
        else
        {
            // QFile::copy does not overwrite, so the old file has to go first.
            QFile::remove(catalog);
            ASSERT_TRUE(QFile::copy(other, catalog));
        }
        QString made;
        const Status status =
            Backups::Make(catalog, folder, QStringLiteral("tvk"), At("2026-12-24 09:00:00"), &made);
        EXPECT_FALSE(status) << made.toStdString();
        EXPECT_TRUE(status.error.contains(QStringLiteral("no copy was made")))
            << status.error.toStdString();
        EXPECT_EQ(Names(Backups::List(folder)),
                  QStringList{QStringLiteral("tvk-2026-12-23-200000.mdb")});
    }
    const QString people = TestPath(QStringLiteral("people.mdb"));
    // The refusal is not limited to catalogues: an empty people file gets no copy either.
    WriteBytes(people, QByteArray());
    EXPECT_FALSE(
        Backups::Make(people, folder, QStringLiteral("people"), At("2026-12-24 09:00:00")));

    QString saved;
    ASSERT_TRUE(Backups::Restore(catalog, sound, At("2026-12-24 10:00:00"), &saved));
    EXPECT_EQ(Films(catalog), 2);
    // The second round left the people database in the catalogue's place, so that is what the
    // restore sets aside. The ending marks it as no usable catalogue, and the equal size shows
    // that it was kept whole.
    EXPECT_TRUE(saved.endsWith(QStringLiteral("-damaged.mdb"))) << saved.toStdString();
    EXPECT_EQ(QFileInfo(saved).size(), QFileInfo(other).size());
}
