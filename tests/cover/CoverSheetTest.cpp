// The sheet's geometry read from its drawing: rendered at 10 pixels per mm,
// the frames, the front square and the picture are found by their pixels.
#include "cover/CoverSheet.h"
#include "SheetPixels.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

// Picture, spine titles and back text each get a colour of their own, so that a search by colour
// and area finds one of them alone. The frames are black and are looked for separately.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 160, 0);

// Packs the colour with red in the lowest byte, the order the sheet's colour fields take. Green
// (0, 160, 0) becomes 0x00A000 and blue 0xFF0000; Qt's own packed value has red and blue the other
// way round.
uint32_t Bgr(QColor c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

CoverInput Input(const QString &title = QStringLiteral("Solaris"), const QString &annotation = {})
{
    CoverInput input;
    input.title = title;
    input.annotation = annotation;
    input.fontV = QFont(QStringLiteral("DejaVu Sans"), 12);
    input.fontV.setBold(true);
    input.colorV = Bgr(kBlue);
    input.fontH = QFont(QStringLiteral("DejaVu Sans"), 12);
    input.colorH = Bgr(kGreen);
    return input;
}

QImage Render(const CoverSheet &sheet)
{
    return RenderCoverSheet(sheet, SheetPixels(), kDpi, kDpi);
}

QImage SolidCover(int w, int h)
{
    QImage cover(w, h, QImage::Format_RGB888);
    cover.fill(kRed);
    return cover;
}

// The count is checked first because both lists share one index, and because a frame line too many
// or too few is an error in itself. The tolerance of 0.2 mm is two pixels at this resolution.
void ExpectRuns(const QList<double> &found, const QList<double> &expected, const char *what)
{
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (qsizetype n = 0; n < found.size(); ++n)
        EXPECT_NEAR(found[n], expected[n], 0.2) << what << " run " << n;
}

void ExpectRect(const QRectF &found, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(found.left(), expected.left(), 0.2) << what;
    EXPECT_NEAR(found.top(), expected.top(), 0.2) << what;
    EXPECT_NEAR(found.right(), expected.right(), 0.2) << what;
    EXPECT_NEAR(found.bottom(), expected.bottom(), 0.2) << what;
}

} // namespace

TEST(CoverSheet, DrawsTheThreeFramesWhereTheLayoutPutsThem)
{
    const QImage image = Render(ComposeCoverSheet(Input()));
    // Rows through the front square and through the tray insert below the text.
    ExpectRuns(RunsAlong(image, true, 100, IsBlack), {35, 155}, "row 100");
    ExpectRuns(RunsAlong(image, true, 240, IsBlack), {29, 35, 172, 178}, "row 240");
    // Columns through the front square, the two spines and beside the sheet's frames.
    ExpectRuns(RunsAlong(image, false, 95, IsBlack), {25, 145, 262}, "column 95");
    // Columns 32 and 175 run down the middle of the strips 29-35 and 172-178. They meet only the
    // insert's top and bottom, not the front square's top at 25.
    ExpectRuns(RunsAlong(image, false, 32, IsBlack), {145, 262}, "left spine");
    ExpectRuns(RunsAlong(image, false, 175, IsBlack), {145, 262}, "right spine");
    // Right of the outermost frame line at 178, so nothing black may appear.
    ExpectRuns(RunsAlong(image, false, 190, IsBlack), {}, "column 190");
}

TEST(CoverSheet, FitsA400By600CoverAsTheCheckBoxesSay)
{
    CoverInput input = Input();
    input.cover = SolidCover(400, 600);
    // The square is 120 mm wide and high. Kept in proportion, the longer side sets the scale: 600
    // pixels become 120 mm and 400 become 80. In the own-size case prop is set as well but has no
    // effect, because scale is off.
    const struct
    {
        bool scale;
        bool prop;
        QRectF painted;
        const char *what;
    } cases[] = {
        {true, true, QRectF(35, 25, 80, 120), "proportional, top-left corner kept"},
        {true, false, QRectF(35, 25, 120, 120), "stretched"},
        // Own size at 96 dpi: 105.83 x 158.75 mm, cut at the square's bottom.
        {false, true, QRectF(35, 25, 400 / 96.0 * 25.4, 120), "own size"},
    };
    for (const auto &c : cases)
    {
        input.scale = c.scale;
        input.prop = c.prop;
        const QImage image = Render(ComposeCoverSheet(input));
        // The whole page is searched, so red that spills out of the front square would widen the
        // rectangle and fail.
        ExpectRect(FindMm(image, QRectF(0, 0, 210, 296), Near(kRed)), c.painted, c.what);
    }
}

TEST(CoverSheet, ALandscapeCoverKeepsItsWidthAndShrinksItsHeight)
{
    CoverInput input = Input();
    input.cover = SolidCover(800, 200);
    // The width is the longer side here: 800 pixels become 120 mm, so 200 become 30. The scale
    // setting keeps its default.
    input.prop = true;
    const QImage image = Render(ComposeCoverSheet(input));
    ExpectRect(FindMm(image, QRectF(0, 0, 210, 296), Near(kRed)), QRectF(35, 25, 120, 30),
               "landscape");
}

TEST(CoverSheet, RefittingRedrawsOnlyTheFrontSquare)
{
    CoverInput input = Input(QStringLiteral("Stalker"), QStringLiteral("Zone"));
    input.cover = SolidCover(400, 600);
    CoverSheet sheet = ComposeCoverSheet(input);
    const QImage stretched = Render(sheet);
    // Changes the composed sheet in place. The image rendered before stays as it was, so the two
    // states can be compared.
    sheet.FitFront(true, true);
    const QImage proportional = Render(sheet);
    ExpectRect(FindMm(proportional, QRectF(0, 0, 210, 296), Near(kRed)), QRectF(35, 25, 80, 120),
               "refitted");
    // Outside the square nothing changed.
    QImage a = stretched, b = proportional;
    for (QImage *image : {&a, &b})
    {
        QPainter painter(image);
        // Blanks the square and its frame in both images: 1203 pixels from 349 and 249 cover x
        // 34.9 to 155.2 and y 24.9 to 145.2 mm. What is left has to match pixel for pixel.
        painter.fillRect(QRect(349, 249, 1203, 1203), Qt::white);
    }
    EXPECT_EQ(a, b);
}

TEST(CoverSheet, AFilmWithoutCoverLeavesTheFrontSquareWhite)
{
    const QImage image = Render(ComposeCoverSheet(Input()));
    // The area stays half a millimetre inside the frame, whose own lines would otherwise count as
    // ink.
    EXPECT_TRUE(FindMm(image, QRectF(35.5, 25.5, 119, 119), IsInk).isNull());
}

TEST(CoverSheet, PrintsMovieForAnEmptyTitle)
{
    const CoverSheet sheet = ComposeCoverSheet(Input(QString()));
    // The texts come in a fixed order that the other tests rely on too: the heading, the two spine
    // titles, then the lines of the back text, which begin with the title.
    ASSERT_GE(sheet.texts.size(), 4);
    EXPECT_EQ(sheet.texts[0].text, QStringLiteral("Tavro Video Catalog - Movie"));
    EXPECT_EQ(sheet.texts[1].text, QStringLiteral("Movie"));
    EXPECT_EQ(sheet.texts[2].text, QStringLiteral("Movie"));
    EXPECT_EQ(sheet.texts[3].text, QStringLiteral("Movie"));
}

TEST(CoverSheet, SpineTitlesTurnInsideTheirStripsAndStopShortOf113Mm)
{
    const QString title = QStringLiteral("The Extraordinary Adventures of a Very Long Film Title "
                                         "That Cannot Possibly Fit");
    const CoverSheet sheet = ComposeCoverSheet(Input(title));
    ASSERT_TRUE(sheet.texts[1].text.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(title.startsWith(sheet.texts[1].text.chopped(3)));
    // Titles are shortened six characters at a time, so the number of characters lost, not
    // counting the added dots, has to be a multiple of six.
    EXPECT_EQ((title.size() - sheet.texts[1].text.chopped(3).size()) % 6, 0);

    const QImage image = Render(sheet);
    // Left spine: reads upwards from y 260, inside the strip 29-35.
    const QRectF left = FindMm(image, QRectF(25, 140, 14, 125), Near(kBlue));
    EXPECT_GE(left.left(), 29);
    EXPECT_LE(left.right(), 35);
    EXPECT_LE(left.bottom(), 260.2);
    EXPECT_GT(left.height(), 100);
    // The limit of 113 mm applies to the title before the dots are added, so the ink may run past
    // it by their width; 6 mm allows for that.
    EXPECT_LT(left.height(), 113 + 6);
    // Right spine: reads downwards from y 147, inside the strip 172-178.
    const QRectF right = FindMm(image, QRectF(168, 140, 14, 125), Near(kBlue));
    EXPECT_GE(right.left(), 172);
    EXPECT_LE(right.right(), 178);
    EXPECT_GE(right.top(), 146.8);
    // Both spines carry the same text turned opposite ways, so their ink is equally long.
    EXPECT_NEAR(right.height(), left.height(), 0.3);

    // A short title keeps every character.
    EXPECT_EQ(ComposeCoverSheet(Input(QStringLiteral("Solaris"))).texts[1].text,
              QStringLiteral("Solaris"));
}

TEST(CoverSheet, BackTextKeepsParagraphsAndStartsNoLineBelow256)
{
    QString annotation = QStringLiteral("First paragraph ends here.\nSecond one.\n");
    // Far more words than the space holds, so the text has to be cut and the last word cannot
    // appear.
    for (int n = 0; n < 400; ++n)
        annotation += QStringLiteral("word%1 ").arg(n);
    const CoverSheet sheet = ComposeCoverSheet(Input(QStringLiteral("Solaris"), annotation));
    // Skips the heading and the two spine titles, leaving the back text alone.
    QList<SheetText> lines = sheet.texts.mid(3);
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0].text, QStringLiteral("Solaris"));
    EXPECT_EQ(lines[1].text, QStringLiteral("First paragraph ends here."));
    EXPECT_EQ(lines[2].text, QStringLiteral("Second one."));
    EXPECT_DOUBLE_EQ(lines[0].at.y(), 147);
    const double step = lines[1].at.y() - lines[0].at.y();
    EXPECT_GT(step, 3);
    EXPECT_LE(lines.last().at.y(), 256);
    // One more line would start below 256, so the text was cut at the limit and not earlier.
    EXPECT_GT(lines.last().at.y() + step, 256);
    EXPECT_FALSE(lines.last().text.contains(QStringLiteral("word399")));

    const QImage image = Render(sheet);
    // The heading has the same green but stands at the top of the sheet, so the area starts at y
    // 146 to leave it out.
    const QRectF ink = FindMm(image, QRectF(36, 146, 136, 150), Near(kGreen));
    // The first letter's ink starts a little right of the margin at 37, hence the wider tolerance.
    EXPECT_NEAR(ink.left(), 37, 0.6);
    EXPECT_LE(ink.right(), 170.5);
    EXPECT_GE(ink.top(), 147);
    // The last line starts at or above 256 and is printed; nothing lies a line below it.
    EXPECT_GT(ink.bottom(), 256);
    EXPECT_LT(ink.bottom(), 256 + step + 0.5);
}
