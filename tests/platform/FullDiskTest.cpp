/*
 * Runs each writer that replaces a file against each kind of full disk and checks that the old
 * file survives. The table holds the writers as functions of a path, and the parameterised test
 * loops over it once per FullKind. For each writer it hands RunOnFullDisk two callbacks, one that
 * puts the old file in place and one that writes and inspects the folder.
 */
#include "FullDisk.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "StatusValues.h"
#include "platform/Jpeg.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// A writer replacing `file` in the folder: true with no error text, or false with it.
struct Writer
{
    const char *name;
    const char *file;
    std::function<Status(const QString &path, QString &error)> write;
};

// The bytes follow from x and y alone, so each run encodes the same picture. Byte 1 of row 0 is
// 7919 >> 3 = 989, cut to 221, and byte 2 is 187; such jumps compress badly.
QImage Noise(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * 3; ++x)
            image.scanLine(y)[x] = uchar((x * 7919 + y * 104729) >> 3);
    return image;
}

const Writer kWriters[] = {
    {"a small profile file", "global.ini",
     [](const QString &path, QString &error) {
         return KeepError(error, ProfileFile::Write(path, "GLOBAL", "QJPG", "75"));
     }},
    {"a large profile file", "big.ini",
     [](const QString &path, QString &error) {
         return KeepError(error, ProfileFile::Write(path, "A", "big", QString(20000, 'v')));
     }},
    {"a JPEG over an older one", "cover.jpg",
     [](const QString &path, QString &error) {
         return KeepError(error, EncodeJpegFile(Noise(64), path, 80));
     }},
};

class FullDiskWriters : public testing::TestWithParam<FullKind>
{
};

// Every writer on a full disk fails with the system's reason, and the old file
// stays whole with nothing left beside it.
TEST_P(FullDiskWriters, FailWithTheReasonAndKeepTheOldFile)
{
    const QByteArray old = "[GLOBAL]\r\nQJPG=80\r\n";
    for (const Writer &w : kWriters)
    {
        SCOPED_TRACE(w.name);
        FullDiskCase c;
        c.prepare = [&](const QString &folder) { ASSERT_TRUE(Put(folder + '/' + w.file, old)); };
        c.writeAndCheck = [&](const QString &folder, const QString &reason) {
            const QString path = folder + '/' + w.file;
            QString error;
            EXPECT_FALSE(w.write(path, error));
            EXPECT_TRUE(error.contains(reason)) << error.toStdString();
            EXPECT_EQ(Bytes(path), old);
            QStringList left = QDir(folder).entryList(QDir::Files);
            // The file named filler is not something a writer left behind, so it is dropped before
            // the comparison.
            left.removeAll(QStringLiteral("filler"));
            EXPECT_EQ(left, QStringList{w.file});
        };
        QString why;
        // A skip leaves the whole test, so the remaining writers are not tried on this kind of
        // disk either.
        if (!RunOnFullDisk(GetParam(), c, &why))
            GTEST_SKIP() << why.toStdString();
        QDir(TestPath("limited")).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskWriters, AllFullKinds(), FullKindName);

} // namespace
