#include "StorageTestUtil.h"

#include "StatusValues.h"
#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/FilmList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The share of the file's pages in the system's cache.
double Resident(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0)
        return -1;
    void *map = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in((size_t(info.st_size) + size_t(page) - 1) / size_t(page));
    const bool ok = ::mincore(map, size_t(info.st_size), in.data()) == 0;
    ::munmap(map, size_t(info.st_size));
    if (!ok)
        return -1;
    size_t resident = 0;
    for (unsigned char c : in)
        resident += c & 1;
    return double(resident) / double(in.size());
}

// Puts the file on the disk and out of the cache, as after a restart.
void Drop(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// A catalogue of `count` films with long annotations (in the table, not in
// the list's index) and, with `picture` bytes, a picture each.
QString Films(const QString &name, int count, int picture)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    for (int n = 0; n < count; ++n)
    {
        EXPECT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("Film %1").arg(n));
        rs->SetField(QStringLiteral("Annotation"), QString(1500, QChar(u'a' + n % 26)));
        if (picture > 0)
            rs->SetField(QStringLiteral("SnapShot1"), QByteArray(picture, char(n)));
        EXPECT_TRUE(rs->Update());
    }
    return path;
}

} // namespace

// Cold, the list's walk of a file without pictures has the system read the
// whole file ahead (its index pages lie between the table's); a file with
// pictures is not read whole.
TEST(FilmList, AWalkOfAFileWithoutPicturesReadsItAhead)
{
    const struct
    {
        const char *name;
        int picture;
        bool whole;
    } cases[] = {{"texts.mdb", 0, true}, {"pictures.mdb", 20000, false}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = Films(QLatin1String(c.name), 500, c.picture);
        auto db = OpenedDatabase(path, true);
        Drop(path);
        const double before = Resident(path);
        if (before < 0 || before > 0.1)
            GTEST_SKIP() << "this file system keeps its pages: " << before;
        size_t rows = 0;
        ASSERT_TRUE(FilmList::Walk(*db, [&](int64_t, const FilmList::Fields &) { ++rows; }));
        EXPECT_EQ(rows, 501u); // with the template's blank film
        // The asks are answered as the disk reads.
        QElapsedTimer timer;
        timer.start();
        double after = Resident(path);
        while (c.whole && after < 0.99 && timer.elapsed() < 5000)
        {
            QThread::msleep(20);
            after = Resident(path);
        }
        if (c.whole)
            EXPECT_GE(after, 0.99);
        else
            EXPECT_LT(after, 0.5);
    }
}
