#include "EditorFixture.h"

#include "platform/PictureBox.h"

#include <QDir>

// The page's controls lie side by side inside the frame, none over another,
// with a 4:3 film open; a picture of the page is left in the build folder.
TEST_F(EditorTest, ControlsDoNotOverlap)
{
    Go(3);
    OpenFilm(AviFile("mpeg4_mp3.avi"));
    page->ComAutoScrShots_Click();
    QApplication::processEvents();
    QList<QWidget *> shown;
    for (QObject *child : page->FrameAdd->children())
    {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->isVisible() && !w->isWindow())
            shown << w;
    }
    ASSERT_GT(shown.size(), 30);
    const QRect inside = page->FrameAdd->contentsRect();
    for (int i = 0; i < shown.size(); ++i)
    {
        EXPECT_TRUE(inside.contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " / "
                << shown[j]->objectName().toStdString();
    }
    const QString picture = QDir(QString::fromUtf8(TVK_TEST_BUILD_DIR)).filePath("editor.png");
    ASSERT_TRUE(main->grab().save(picture));
}
