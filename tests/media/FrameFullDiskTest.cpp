/*
 * Saves a frame where the disk has no room and checks that the call fails, passes on the reason
 * and leaves the earlier file's content alone. For each kind of full disk, the test hands
 * RunOnFullDisk two callbacks: one puts the old file in place, the other tries the save and reads
 * that file back.
 */
#include "FullDisk.h"
#include "TestSupport.h"
#include "StatusValues.h"
#include "media/FrameDib.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

class FrameOnFullDisk : public testing::TestWithParam<FullKind>
{
};

// A frame saved as BMP or JPEG on a full disk says why and keeps the old file.
TEST_P(FrameOnFullDisk, FailsWithTheReasonAndKeepsTheOldFile)
{
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(QColor(200, 40, 90));
    const QByteArray dib = DibFromImage(picture);
    for (const char *name : {"frame.bmp", "frame.jpg"})
    {
        SCOPED_TRACE(name);
        FullDiskCase c;
        c.prepare = [&](const QString &folder) {
            QFile old(folder + '/' + name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        };
        c.writeAndCheck = [&](const QString &folder, const QString &reason) {
            QString error;
            EXPECT_FALSE(KeepError(error, SaveFrameFile(dib, folder + '/' + name, 80)));
            EXPECT_TRUE(error.contains(reason)) << error.toStdString();
            QFile old(folder + '/' + name);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old"));
        };
        QString why;
        // Skipping leaves the whole test, so the JPEG name is not tried either.
        if (!RunOnFullDisk(GetParam(), c, &why))
            GTEST_SKIP() << why.toStdString();
        // Cleared so that the second name does not meet the first one's leftovers.
        QDir(TestPath("limited")).removeRecursively();
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FrameOnFullDisk, AllFullKinds(), FullKindName);

} // namespace
