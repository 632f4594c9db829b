#include "EditorFixture.h"

#include "widgets/PictureBox.h"

#include "app/TextMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <algorithm>

// The page's controls lie side by side inside the frame, none over another,
// with a 4:3 film open; a picture of the page is left in the build folder.
TEST_F(EditorTest, ControlsDoNotOverlap)
{
    Go(3);
    OpenFilm(AviFile("mpeg4_mp3.avi"));
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    QApplication::processEvents();
    QList<QWidget *> shown;
    for (QObject *child : page->Controls().FrameAdd->children())
    {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->isVisible() && !w->isWindow())
            shown << w;
    }
    ASSERT_GT(shown.size(), 30);
    const QRect inside = page->Controls().FrameAdd->contentsRect();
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

// The language pack finds every caption of the page inside the main window.
TEST_F(EditorTest, MenusAndControlsAreInTheWindowsTree)
{
    for (const char *name : {"mnuMovieSaveFrame", "mnuMovieCopyClip", "mnuCut", "mnuCopy",
                             "mnuPaste", "mnuDelete", "mnuSelectAll", "mnuShowThisActer"})
        EXPECT_NE(main->findChild<QAction *>(name), nullptr) << name;
    EXPECT_NE(main->findChild<TextMenu *>(), nullptr);
    EXPECT_EQ(main->findChildren<QPushButton *>("ComCap").size(), 3);
    EXPECT_EQ(main->findChildren<QPushButton *>("ComRND").size(), 3);
    EXPECT_EQ(main->findChildren<QPushButton *>("ComX").size(), 4);
    for (const char *name : {"LMName", "LLabel", "LGenre", "LCountry", "LYear", "LNcd", "LRes",
                             "LAct", "LUser", "LFile", "LAnnot", "LSliders"})
        EXPECT_NE(main->findChild<QLabel *>(name), nullptr) << name;
    const struct
    {
        const char *name;
        int maxLength;
    } limits[] = {{"TextMName", 255}, {"TextLabel", 100},   {"TextGenre", 100},
                  {"TextYear", 20},   {"TextAuthor", 100},  {"TextUser", 255},
                  {"TextCDN", 10},    {"TextFileName", 255}};
    for (const auto &l : limits)
        EXPECT_EQ(main->findChild<QLineEdit *>(l.name)->maxLength(), l.maxLength) << l.name;
    EXPECT_EQ(page->Controls().ComboCountry->lineEdit()->maxLength(), 50);
    EXPECT_FALSE(page->Controls().ChLockFHid->isChecked());
    EXPECT_TRUE(page->Controls().ChLockSHid->isChecked());
}

// The English pack reaches the page's captions, menus and pickers by name;
// the pickers stay sorted and the hidden-name controls keep their texts.
TEST_F(EditorTest, LanguagePackReachesThePage)
{
    const QString pack = TestPath("eng.lng");
    ASSERT_TRUE(QFile::copy(":/res/eng.lng", pack));
    State().g_sLangFile = pack;
    main->ComLangOk();
    EXPECT_EQ(page->Controls().ComSaveRec->text(), "Save");
    EXPECT_EQ(main->findChild<QLabel *>("LMName")->text(), "Title");
    EXPECT_EQ(page->Controls().mnuMovieSaveFrame->text(), "Save frame as...");
    EXPECT_EQ(page->Controls().ComPlusHid->text(), "+"); // a "Hid" name keeps its text
    for (QComboBox *combo : {page->Controls().ComboGenre, page->Controls().ComboCountry})
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QStringList sorted = items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(items, sorted) << combo->objectName().toStdString();
        EXPECT_EQ(combo->count(), combo == page->Controls().ComboGenre ? 22 : 20);
    }
}

namespace
{

// Captions of the page's buttons and labels that do not fit their control.
QStringList CaptionsThatDoNotFit(QWidget *frame)
{
    QStringList cut;
    for (QAbstractButton *button : frame->findChildren<QAbstractButton *>())
    {
        if (!button->isVisible() || button->text().isEmpty() || button->inherits("PictureButton"))
            continue;
        const QStyle *style = button->style();
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                           style->pixelMetric(QStyle::PM_ButtonMargin) +
                           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        if (needed > button->width())
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4")
                       .arg(button->objectName(), button->text())
                       .arg(needed)
                       .arg(button->width());
    }
    for (QLabel *label : frame->findChildren<QLabel *>())
    {
        if (label->isVisible() &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            cut << QStringLiteral("%1 \"%2\"").arg(label->objectName(), label->text());
    }
    return cut;
}

} // namespace

// Every caption is readable whole, in the built-in texts and in the English pack.
TEST_F(EditorTest, CaptionsFitTheirControls)
{
    Go(3);
    OpenFilm(AviFile("mpeg4_mp3.avi"));
    QApplication::processEvents();
    EXPECT_EQ(CaptionsThatDoNotFit(page->Controls().FrameAdd).join("; ").toStdString(), "");
    // The paste button is too small for a caption: it shows a picture.
    EXPECT_TRUE(page->Controls().ComFrontFace->inherits("PictureButton"));
    EXPECT_FALSE(page->Controls().ComFrontFace->icon().isNull());
    EXPECT_EQ(page->Controls().ComFrontFace->size(), QSize(33, 33));
    EXPECT_EQ(page->Controls().ComInterGoHid->size(), QSize(25, 25));

    const QString pack = TestPath("eng.lng");
    ASSERT_TRUE(QFile::copy(":/res/eng.lng", pack));
    State().g_sLangFile = pack;
    main->ComLangOk();
    ASSERT_EQ(page->Controls().ComAutoScrShots->text(), "take random shots");
    EXPECT_EQ(CaptionsThatDoNotFit(page->Controls().FrameAdd).join("; ").toStdString(), "");
}
