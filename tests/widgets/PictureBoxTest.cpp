/*
 * Checks a picture box that keeps two images apart: the picture it was given, and the drawn image
 * on screen, which starts from the back colour with the picture on top. Each test sizes a box,
 * draws or sets something, then reads single pixels back from Image() and Picture() to see which
 * of the two changed. Most pixels sit close to a colour edge or a corner, so wrong clipping,
 * scaling or channel order shows up. The last test turns to input and records the arguments of the
 * mouse signals.
 */
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Left half red, right half blue.
QImage TwoColours(int w, int h)
{
    // QImage equality also compares the format, which matters where a test compares whole images.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // returned. A width of 40 gives red columns 0 to 19 and blue 20 to 39.
    QPainter(&image).fillRect(0, 0, w / 2, h, Qt::red);
    return image;
}

const QColor kGrey(0x80, 0x80, 0x80);

} // namespace

TEST(PictureBox, StartsEmptyAndGrey)
{
    PictureBox box;
    box.SizeTo(10, 5);
    EXPECT_FALSE(box.HasPicture());
    EXPECT_EQ(box.BackColor(), 0x00808080u);
    ASSERT_EQ(box.Image().size(), QSize(10, 5));
    EXPECT_EQ(box.Image().format(), QImage::Format_RGB888);
    // The last pixel of a 10 by 5 image, so the fill has to reach the far corner.
    EXPECT_EQ(box.Image().pixelColor(9, 4), kGrey);
    box.SizeTo(0, 7);
    EXPECT_TRUE(box.Image().isNull());
}

TEST(PictureBox, SetPictureWithAndWithoutAutoSize)
{
    const QImage picture = TwoColours(40, 20);
    PictureBox fixed;
    fixed.SizeTo(30, 30);
    fixed.SetPicture(picture);
    EXPECT_EQ(fixed.size(), QSize(30, 30));
    EXPECT_EQ(fixed.Picture().size(), QSize(40, 20));
    // The picture is cut off, not scaled: the box shows its columns 0 to 29, and below its 20 rows
    // there is nothing to show.
    EXPECT_EQ(fixed.Image().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(fixed.Image().pixelColor(25, 5), QColor(Qt::blue));
    EXPECT_EQ(fixed.Image().pixelColor(5, 25), kGrey) << "below the picture the back colour shows";

    PictureBox sized;
    sized.SetAutoSize(true);
    sized.SetPicture(picture);
    EXPECT_EQ(sized.size(), QSize(40, 20));
    EXPECT_EQ(sized.Image(), sized.Picture());
    sized.RemovePicture();
    EXPECT_FALSE(sized.HasPicture());
    EXPECT_EQ(sized.size(), QSize(40, 20));
    EXPECT_EQ(sized.Image().pixelColor(5, 5), kGrey);

    // The reverse order: switching auto size on must resize at once for a picture already there.
    PictureBox later;
    later.SetPicture(picture);
    later.SetAutoSize(true);
    EXPECT_EQ(later.size(), QSize(40, 20));
}

TEST(PictureBox, DrawingStaysUntilClearedAndCommitKeepsIt)
{
    PictureBox box;
    box.SizeTo(20, 10);
    QImage green(4, 4, QImage::Format_RGB888);
    green.fill(Qt::green);
    box.SetPicture(TwoColours(20, 10));
    // Covers columns 8 to 11 and rows 3 to 6. Pixel (9, 4) lies inside it and in the red half of
    // the picture.
    box.DrawImage(green, 8, 3);
    EXPECT_EQ(box.Image().pixelColor(9, 4), QColor(Qt::green));
    EXPECT_EQ(box.Picture().pixelColor(9, 4), QColor(Qt::red)) << "drawing is not the picture";

    box.Cls();
    EXPECT_EQ(box.Image().pixelColor(9, 4), QColor(Qt::red)) << "clearing goes back to the picture";

    // Two rows and columns fall off the top left corner, leaving green at 0 and 1. So (1, 1) is
    // green and (2, 2) still red, and the committed picture must not grow.
    box.DrawImage(green, -2, -2);
    box.Commit();
    EXPECT_EQ(box.Picture().size(), QSize(20, 10));
    EXPECT_EQ(box.Picture().pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(box.Picture().pixelColor(2, 2), QColor(Qt::red));
    box.Cls();
    EXPECT_EQ(box.Image().pixelColor(1, 1), QColor(Qt::green))
        << "a committed drawing survives Cls";
}

TEST(PictureBox, DrawStretchedIgnoresAspect)
{
    PictureBox box;
    box.SizeTo(224, 168);
    // Eight columns spread over 224 put the colour edge at column 112. With the aspect kept, the
    // image would be about 13 wide and (214, 5) would stay grey.
    box.DrawStretched(TwoColours(8, 100), 0, 0, 224, 168);
    EXPECT_EQ(box.Image().pixelColor(10, 160), QColor(Qt::red));
    EXPECT_EQ(box.Image().pixelColor(214, 5), QColor(Qt::blue));
    EXPECT_FALSE(box.HasPicture());

    box.Cls();
    // A size of -1 means the image's own: columns 100 to 109, with red up to 104.
    box.DrawStretched(TwoColours(10, 10), 100, 100, -1, -1);
    EXPECT_EQ(box.Image().pixelColor(101, 101), QColor(Qt::red));
    EXPECT_EQ(box.Image().pixelColor(111, 101), kGrey);
}

TEST(PictureBox, ResizingKeepsTheDrawingTopLeft)
{
    PictureBox box;
    box.SizeTo(10, 10);
    box.DrawImage(TwoColours(10, 10), 0, 0);
    box.SizeTo(20, 12);
    EXPECT_EQ(box.Image().size(), QSize(20, 12));
    EXPECT_EQ(box.Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(box.Image().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(box.Image().pixelColor(15, 11), kGrey);
    // Qt holds back the resize event of a hidden widget until it is shown, yet Image() must
    // already have the new size.
    box.resize(4, 4);
    EXPECT_EQ(box.Image().size(), QSize(4, 4));
}

TEST(PictureBox, BackColourIsBgrAndClears)
{
    PictureBox box;
    box.SizeTo(6, 6);
    box.DrawImage(TwoColours(6, 6), 0, 0);
    // Red is the lowest byte. The blue drawing at (5, 5) must give way to the new colour.
    box.SetBackColor(0x000000FF);
    EXPECT_EQ(box.Image().pixelColor(5, 5), QColor(255, 0, 0));
    // Read from the low byte up: red FF, green FF, blue C0.
    box.SetBackColor(0x00C0FFFF);
    EXPECT_EQ(box.Image().pixelColor(0, 0), QColor(0xFF, 0xFF, 0xC0));
}

TEST(PictureBox, ShowsItsDrawnImage)
{
    QWidget window;
    PictureBox *box = new PictureBox(&window);
    box->SizeTo(30, 20);
    box->DrawImage(TwoColours(30, 20), 0, 0);
    window.resize(60, 40);
    window.show();
    // grab() renders the widget, so this tests its painting and not just Image().
    const QImage shown = box->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(30, 20));
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(27, 17), QColor(Qt::blue));
}

TEST(PictureBox, PaintDrawsOntoTheDrawnImage)
{
    PictureBox box;
    box.SizeTo(20, 20);
    box.Paint([](QPainter &painter) { painter.fillRect(5, 5, 4, 4, Qt::yellow); });
    EXPECT_EQ(box.Image().pixelColor(6, 6), QColor(Qt::yellow));
    EXPECT_EQ(box.Image().pixelColor(12, 12), kGrey);
    EXPECT_FALSE(box.HasPicture());
}

TEST(PictureBox, MouseEventsCarryButtonShiftAndPixels)
{
    PictureBox box;
    box.SizeTo(50, 40);
    box.show();
    QList<QList<int>> downs, moves, ups;
    int clicks = 0;
    QObject::connect(&box, &PictureBox::MouseDown, [&](int b, int s, int x, int y) {
        downs.append({b, s, x, y});
    });
    QObject::connect(&box, &PictureBox::MouseMove, [&](int b, int s, int x, int y) {
        moves.append({b, s, x, y});
    });
    QObject::connect(&box, &PictureBox::MouseUp, [&](int b, int s, int x, int y) {
        ups.append({b, s, x, y});
    });
    QObject::connect(&box, &PictureBox::Click, [&] { ++clicks; });

    // Expected as button 2 with shift value 2 for Ctrl. This pair is released inside the box and
    // gives the single click counted below.
    QTest::mousePress(&box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 12));
    QTest::mouseRelease(&box, Qt::RightButton, Qt::ControlModifier, QPoint(10, 12));
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    // Built by hand because QTest::mouseMove takes neither held buttons nor modifiers.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), box.mapToGlobal(QPointF(20, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(&box, &move);
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(70, 30));

    ASSERT_EQ(downs.size(), 2);
    EXPECT_EQ(downs[0], (QList<int>{2, 2, 10, 12}));
    EXPECT_EQ(downs[1], (QList<int>{1, 0, 3, 4}));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0], (QList<int>{1, 1, 20, 30}));
    ASSERT_EQ(ups.size(), 2);
    EXPECT_EQ(ups[1], (QList<int>{1, 0, 70, 30}));
    EXPECT_EQ(clicks, 1) << "a release outside the box is no click";
}
