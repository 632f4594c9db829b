/*
 * Checks how a picture is saved: the dialog that asks for a name, the choice of format from that
 * name, and the writing itself. The name's ending alone decides between BMP, JPG and refusal, and
 * the quality passed in appears in the dialog's filter text. The last tests repeat the save on a
 * full disk, where the reason must be reported and the older file kept.
 */
#include "app/pSaveDialog.h"
#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

TEST(pSaveDialogTest, AsksWithTheQualityInTheJpgChoice)
{
    // Only one file is queued, so the second call finds none and returns an empty string, the same
    // as a cancel.
    TestDialogs().files = {TestPath(QStringLiteral("shot.jpg"))};
    EXPECT_EQ(pSaveDialog(65), TestPath(QStringLiteral("shot.jpg")));
    EXPECT_EQ(pSaveDialog(65), QString()); // cancelled
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    const Dialogs::FileRequest &request = TestDialogs().asked[0].request;
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(request.filter, QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=65 (*.jpg)|*.jpg"));
    // The filter index counts from 1, so 2 is the JPG entry, in line with the default extension.
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.defaultExt, QStringLiteral("jpg"));
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_TRUE(request.initialDir.isEmpty());
    EXPECT_TRUE(request.title.isEmpty());
}

TEST(pSaveDialogTest, TheLastThreeCharactersChooseTheFileType)
{
    struct Case
    {
        const char *name;
        PictureEnding ending;
    };
    // The dot plays no part: "abmp" ends in "bmp" and counts as BMP, while "a.jpeg" ends in "peg"
    // and is refused. Case is ignored, and an empty name falls under Other.
    const Case cases[] = {{"a.bmp", PictureEnding::Bmp},   {"A.BMP", PictureEnding::Bmp},
                          {"a.jpg", PictureEnding::Jpg},   {"a.JpG", PictureEnding::Jpg},
                          {"abmp", PictureEnding::Bmp},    {"a.jpeg", PictureEnding::Other},
                          {"a.png", PictureEnding::Other}, {"", PictureEnding::Other}};
    for (const Case &c : cases)
        EXPECT_EQ(PictureEndingOf(QString::fromLatin1(c.name)), c.ending) << c.name;
}

TEST(pSaveDialogTest, SavingWritesBmpJpgOrNothing)
{
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(10, 120, 240));
    EXPECT_TRUE(SavePictureByEnding(picture, TestPath(QStringLiteral("p.bmp")), 80));
    EXPECT_TRUE(SavePictureByEnding(picture, TestPath(QStringLiteral("p.JPG")), 80));
    EXPECT_FALSE(SavePictureByEnding(picture, TestPath(QStringLiteral("p.png")), 80));
    QFile bmp(TestPath(QStringLiteral("p.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // The signatures prove that the format follows the ending: "BM" opens a BMP, FF D8 a JPEG.
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    QFile jpg(TestPath(QStringLiteral("p.JPG")));
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpg.read(2), QByteArray("\xFF\xD8"));
    EXPECT_FALSE(QFile::exists(TestPath(QStringLiteral("p.png"))));
    // An empty image is refused even though the ending is a known one.
    EXPECT_FALSE(SavePictureByEnding(QImage(), TestPath(QStringLiteral("q.bmp")), 80));
}

// The parameter selects the way in which the disk is full.
class PictureOnFullDisk : public testing::TestWithParam<FullKind>
{
};

// A picture saved on a full disk says why and leaves the older file whole.
TEST_P(PictureOnFullDisk, FailsWithTheReasonAndKeepsTheOldFile)
{
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(10, 120, 240));
    for (const char *name : {"/p.bmp", "/p.jpg"})
    {
        FullDiskCase c;
        // Puts a three-byte file under the target name, so that a save which truncated it before
        // failing would be caught.
        c.prepare = [&](const QString &folder) {
            QFile old(folder + QLatin1String(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        };
        c.writeAndCheck = [&](const QString &folder, const QString &reason) {
            QString error;
            EXPECT_FALSE(SavePictureByEnding(picture, folder + QLatin1String(name), 80, &error));
            EXPECT_TRUE(error.contains(reason)) << name << error.toStdString();
            QFile old(folder + QLatin1String(name));
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old")) << name;
        };
        QString why;
        // A false result means this kind of full disk could not be set up here, so the test is
        // skipped with the reason instead of failing.
        if (!RunOnFullDisk(GetParam(), c, &why))
            GTEST_SKIP() << why.toStdString();
        // Clears the folder so that the second name does not meet leftovers of the first.
        QDir(TestPath(QStringLiteral("limited"))).removeRecursively();
    }
}

// Runs the test once for each kind; without this the TEST_P body would not run.
INSTANTIATE_TEST_SUITE_P(Disks, PictureOnFullDisk, AllFullKinds(), FullKindName);

} // namespace
