#include "app/pSaveDialog.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace
{

TEST(pSaveDialogTest, AsksWithTheQualityInTheJpgChoice)
{
    TestDialogs().files = {TestPath(QStringLiteral("shot.jpg"))};
    EXPECT_EQ(pSaveDialog(65), TestPath(QStringLiteral("shot.jpg")));
    EXPECT_EQ(pSaveDialog(65), QString()); // cancelled
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    const Dialogs::FileRequest &request = TestDialogs().asked[0].request;
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(request.filter, QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=65 (*.jpg)|*.jpg"));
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
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    QFile jpg(TestPath(QStringLiteral("p.JPG")));
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpg.read(2), QByteArray("\xFF\xD8"));
    EXPECT_FALSE(QFile::exists(TestPath(QStringLiteral("p.png"))));
    EXPECT_FALSE(SavePictureByEnding(QImage(), TestPath(QStringLiteral("q.bmp")), 80));
}

} // namespace
