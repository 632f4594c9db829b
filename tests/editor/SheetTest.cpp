/*
 * Clicks the editor page's sheet button and compares the picture in the viewer, pixel by pixel,
 * with one that MakeContactSheet draws directly from the same film. The fixture puts a real
 * ShowPicViewer into the page and keeps a plain pointer to it for the checks. The expected picture
 * needs the same width and the same labels as the page uses, so each comparison builds its
 * captions for the language in force. Clicks without a readable film must give a message and leave
 * the viewer unloaded.
 */
#include "EditorFixture.h"

#include "app/PictureViewer.h"
#include "media/ContactSheet.h"
#include "settings/Settings.h"
#include "windows/ShowPicViewer.h"

#include <QScreen>

namespace
{

class SheetTest : public EditorTest
{
protected:
    // The base set-up runs first because main and page are used straight after it.
    void SetUp() override
    {
        EditorTest::SetUp();
        auto viewer = std::make_unique<ShowPicViewer>(main.get(), State());
        // Taken before the move, which leaves viewer null. The page owns the form from then on, so
        // this pointer is good only while the page keeps it.
        shown = viewer.get();
        page->SetPictureViewer(std::move(viewer));
    }

    // The sheet `tvk sheet` would draw with these labels at the page's width.
    QImage Expected(const QString &file, const SheetCaptions &captions)
    {
        SheetRequest r;
        r.file = file;
        // Must agree with the width the page asks for, or the images differ in size: a 1920-wide
        // screen gives 1600, a 1366-wide one 1326.
        r.width = std::min(1600, main->screen()->availableGeometry().width() - 40);
        ContactSheet sheet;
        EXPECT_TRUE(MakeContactSheet(r, captions, sheet).IsOk());
        return sheet.image;
    }

    // A positive column asks for that column's header; any other value gets the sentence about
    // lost frames.
    static SheetCaptions Labels(const std::function<QString(int)> &header, const QString &lost)
    {
        return ReadSheetCaptions([&](const QString &, int column, const QString &) {
            return column > 0 ? header(column) : lost;
        });
    }

    ShowPicViewer *shown = nullptr;
};

} // namespace

TEST_F(SheetTest, TheFilmOpenOnTheNewPageIsShownAsASheetAndCanBeSaved)
{
    Go(3);
    const QString film = AviFile("mpeg4_mp3.avi");
    OpenFilm(film);
    ASSERT_TRUE(page->Controls().ComSheet->isVisible());
    ASSERT_TRUE(page->Controls().ComSheet->isEnabled());
    EXPECT_EQ(page->SheetFile(), film);
    // A main window towards the right of the screen.
    main->move(main->screen()->availableGeometry().center().x(), 0);
    QTest::mouseClick(page->Controls().ComSheet, Qt::LeftButton);
    ASSERT_TRUE(shown->IsVisible());
    const QImage expected =
        Expected(film, Labels(DefaultColumnHeader, QStringLiteral("Кадров, которые не удалось "
                                                                  "прочитать: %1")));
    // QImage's comparison also fails on differing pixel formats, hence the conversion.
    EXPECT_EQ(shown->Form()->Picture().convertToFormat(QImage::Format_RGB888), expected);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    // Shown whole on the screen, not hanging off its edge.
    const QRect screen = shown->Form()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(shown->Form()->geometry()))
        << shown->Form()->geometry().x() << "," << shown->Form()->geometry().y() << " "
        << shown->Form()->width() << "x" << shown->Form()->height() << " in " << screen.width()
        << "x" << screen.height();

    const QString saved = TestPath("sheet.jpg");
    TestDialogs().files.push_back(saved);
    shown->mnuSavePic_Click();
    // JPEG loses detail, so only the size is compared.
    EXPECT_EQ(QImage(saved).size(), expected.size());
}

TEST_F(SheetTest, WithoutAFilmNothingIsShownAndTheFailureIsSaid)
{
    Go(3);
    QTest::mouseClick(page->Controls().ComSheet, Qt::LeftButton);
    EXPECT_FALSE(shown->IsLoaded());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().front().startsWith(QStringLiteral("Лист кадров не построен: ")))
        << Messages().front().toStdString();

    // A record naming a file that is no film.
    page->Controls().TextFileName->setText(TestPath("absent.avi"));
    QTest::mouseClick(page->Controls().ComSheet, Qt::LeftButton);
    EXPECT_FALSE(shown->IsLoaded());
    // Messages pile up over the test: two in all means the second click added exactly one.
    EXPECT_EQ(Messages().size(), 2);
}

TEST_F(SheetTest, TheEnglishPackNamesTheButtonAndTheLabels)
{
    const QString pack = TestPath("eng.lng");
    ASSERT_TRUE(QFile::copy(":/res/eng.lng", pack));
    State().g_sLangFile = pack;
    main->ComLangOk();
    Go(2);
    EXPECT_EQ(page->Controls().ComSheet->text(), QStringLiteral("Contact sheet"));
    EXPECT_EQ(page->Controls().ComSheet->toolTip(),
              QStringLiteral("Frames of the film at even times on one sheet"));
    const QString film = AviFile("h264.avi");
    page->Controls().TextFileName->setText(film);
    ASSERT_EQ(page->SheetFile(), film);
    QTest::mouseClick(page->Controls().ComSheet, Qt::LeftButton);
    ASSERT_TRUE(shown->IsVisible());
    // Builds the key from the column, so 3 reads ListView.CH3, from the same pack that was copied
    // above.
    const auto english = [](int column) {
        return ReadLang(QStringLiteral("ListView.CH%1").arg(column),
                        QStringLiteral(":/res/eng.lng"));
    };
    const QImage expected =
        Expected(film, Labels(english, QStringLiteral("Frames that could not be decoded: %1")));
    EXPECT_EQ(shown->Form()->Picture().convertToFormat(QImage::Format_RGB888), expected);
}
