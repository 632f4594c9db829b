#include "browser/ModFFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A tree in a temporary folder; paths are relative to its root.
class DriveTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Readable by others, so the unreadable-folder case can drop root's rights.
        chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    }
    QString Root() const { return m_dir.path() + QLatin1Char('/'); }
    void File(const QString &relative)
    {
        const QString path = Root() + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    void Folder(const QString &relative) { ASSERT_TRUE(QDir().mkpath(Root() + relative)); }
    // Entries of a folder in the order the file system lists them.
    QStringList ListingOrder(const QString &relative) const
    {
        QStringList names;
        DIR *dir = opendir(QFile::encodeName(Root() + relative).constData());
        while (const dirent *e = dir ? readdir(dir) : nullptr)
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names << QFile::decodeName(e->d_name);
        if (dir)
            closedir(dir);
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(DriveTree, FindsNameOfAnyCaseAtAnyDepthOnly)
{
    File(QStringLiteral("Disc/Video/Extra/Deep/Фильм.AVI"));
    File(QStringLiteral("Disc/Video/Extra/Deep/Фильм.AVI.part"));
    File(QStringLiteral("Disc/XФильм.avi"));
    Folder(QStringLiteral("Disc/Empty"));
    struct Case
    {
        const char *wanted;
        const char *onDisk; // nullptr: not found
    } cases[] = {
        {"фильм.avi", "Disc/Video/Extra/Deep/Фильм.AVI"},
        {"ФИЛЬМ.Avi", "Disc/Video/Extra/Deep/Фильм.AVI"},
        {"Фильм.AVI.PART", "Disc/Video/Extra/Deep/Фильм.AVI.part"},
        {"ильм.avi", nullptr},    // contained in longer names only
        {"фильм.avi.p", nullptr}, // prefix of a longer name
        {"Deep", nullptr},        // folders are not files
        {"фильм.av", nullptr},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.wanted);
        const FoundFile found = FindFileOnDrive(Root(), QString::fromUtf8(c.wanted));
        EXPECT_FALSE(found.cancelled);
        if (!c.onDisk)
        {
            EXPECT_TRUE(found.g_sFoundFile.isEmpty());
            EXPECT_TRUE(found.onDisk.isEmpty());
            continue;
        }
        const QString onDisk = Root() + QString::fromUtf8(c.onDisk);
        EXPECT_EQ(found.onDisk, onDisk);
        EXPECT_EQ(found.g_sFoundFile, onDisk.toLower());
        EXPECT_TRUE(QFileInfo(found.onDisk).isFile());
    }
}

TEST_F(DriveTree, AcceptsEitherSeparatorAtTheEndOfTheDrive)
{
    File(QStringLiteral("a/film.avi"));
    const QString expected = Root() + QStringLiteral("a/film.avi");
    for (const QString &drive : {m_dir.path(), Root(), m_dir.path() + QLatin1Char('\\')})
        EXPECT_EQ(FindFileOnDrive(drive, QStringLiteral("FILM.AVI")).onDisk, expected)
            << drive.toStdString();
    EXPECT_TRUE(FindFileOnDrive(Root() + QStringLiteral("missing/"), QStringLiteral("film.avi"))
                    .onDisk.isEmpty());
}

TEST_F(DriveTree, LinkLoopsEndAndLinksAreNotFollowed)
{
    Folder(QStringLiteral("a/b"));
    // b/up points back at the root: following it would never end.
    ASSERT_EQ(symlink(QFile::encodeName(Root()).constData(),
                      QFile::encodeName(Root() + QStringLiteral("a/b/up")).constData()),
              0);
    for (int n = 0; n < 300; ++n)
        File(QStringLiteral("f%1.txt").arg(n));
    // Every entry is looked at once: 300 files and a few folders make one poll
    // of keepGoing, where a walk that follows the link would go round and round.
    int polls = 0;
    const FoundFile missing =
        FindFileOnDrive(Root(), QStringLiteral("none.avi"), [&polls] { return ++polls > 0; });
    EXPECT_TRUE(missing.onDisk.isEmpty());
    EXPECT_FALSE(missing.cancelled);
    EXPECT_EQ(polls, 1);

    // A file reached only through a link to a folder elsewhere is not found.
    QTemporaryDir outside;
    QFile film(outside.path() + QStringLiteral("/far.avi"));
    ASSERT_TRUE(film.open(QIODevice::WriteOnly));
    film.close();
    ASSERT_EQ(symlink(QFile::encodeName(outside.path()).constData(),
                      QFile::encodeName(Root() + QStringLiteral("a/elsewhere")).constData()),
              0);
    EXPECT_TRUE(FindFileOnDrive(Root(), QStringLiteral("far.avi")).onDisk.isEmpty());
}

TEST_F(DriveTree, UnreadableFolderIsSkipped)
{
    for (int n = 0; n < 4; ++n)
        Folder(QStringLiteral("d%1").arg(n));
    // Lock the folder listed first, put the film in the one listed last: the
    // search has to get past the locked folder to find it.
    const QStringList order = ListingOrder(QString());
    ASSERT_EQ(order.size(), 4);
    File(order.first() + QStringLiteral("/inner/film.avi"));
    File(order.last() + QStringLiteral("/deeper/film.avi"));
    const QByteArray locked = QFile::encodeName(Root() + order.first());
    for (const QString &folder : order)
        chmod(QFile::encodeName(Root() + folder).constData(), 0755);
    chmod(QFile::encodeName(Root() + order.last() + QStringLiteral("/deeper")).constData(), 0755);
    chmod(locked.constData(), 0);
    // Root reads every folder; give up its rights for this thread only.
    const bool root = geteuid() == 0;
    if (root)
    {
        setfsgid(65534);
        setfsuid(65534);
    }
    DIR *probe = opendir(locked.constData());
    const FoundFile found = FindFileOnDrive(Root(), QStringLiteral("film.avi"));
    if (root)
    {
        setfsuid(0);
        setfsgid(0);
    }
    const bool readable = probe != nullptr;
    if (probe)
        closedir(probe);
    chmod(locked.constData(), 0755);
    EXPECT_FALSE(readable) << "the locked folder was readable";
    EXPECT_FALSE(found.cancelled);
    EXPECT_EQ(found.onDisk, Root() + order.last() + QStringLiteral("/deeper/film.avi"));
}

TEST_F(DriveTree, FirstMatchInListingOrderWins)
{
    for (const char *folder : {"one", "two", "three", "four", "five"})
        File(QString::fromLatin1(folder) + QStringLiteral("/sub/Film.avi"));
    const QStringList order = ListingOrder(QString());
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(FindFileOnDrive(Root(), QStringLiteral("film.avi")).onDisk,
              Root() + order.first() + QStringLiteral("/sub/Film.avi"));
}

TEST_F(DriveTree, DepthFirstBeforeLaterSiblings)
{
    // The match deep in the first listed folder wins over a shallow one in a later folder.
    File(QStringLiteral("x/1/2/3/film.avi"));
    File(QStringLiteral("y/film.avi"));
    const QStringList order = ListingOrder(QString());
    ASSERT_EQ(order.size(), 2);
    const QString expected = order.first() == QLatin1String("x")
                                 ? Root() + QStringLiteral("x/1/2/3/film.avi")
                                 : Root() + QStringLiteral("y/film.avi");
    EXPECT_EQ(FindFileOnDrive(Root(), QStringLiteral("film.avi")).onDisk, expected);
}

TEST_F(DriveTree, KeepGoingFalseCancels)
{
    for (int n = 0; n < 600; ++n)
        File(QStringLiteral("f%1.txt").arg(n));
    File(QStringLiteral("z/last.avi"));
    int polls = 0;
    const FoundFile stopped =
        FindFileOnDrive(Root(), QStringLiteral("nothing.avi"), [&polls] { return ++polls < 2; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(stopped.onDisk.isEmpty());

    polls = 0;
    const FoundFile done =
        FindFileOnDrive(Root(), QStringLiteral("last.avi"), [&polls] { return ++polls > 0; });
    EXPECT_FALSE(done.cancelled);
    EXPECT_GT(polls, 0);
    EXPECT_EQ(done.onDisk, Root() + QStringLiteral("z/last.avi"));
}

} // namespace
