// The sheet as a PDF file, read back with poppler's tools.
#include "PdfTools.h"
#include "SheetPixels.h"
#include "TestSupport.h"
#include "cover/CoverPrint.h"
#include "cover/CoverSheet.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QRectF>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{

// A point is 1/72 inch, so a millimetre is about 2.835 points. Dividing a pdftotext coordinate by
// this gives millimetres on the sheet.
constexpr double kPtPerMm = 72 / 25.4;

// Without an argument the cover is a null image and the front square stays empty. How the cover is
// fitted is left to the defaults of CoverInput.
CoverSheet Sheet(const QImage &cover = QImage())
{
    CoverInput input;
    input.title = QStringLiteral("Solaris");
    input.annotation = QStringLiteral("A psychologist is sent to a station orbiting a distant "
                                      "planet.\nThe ocean below answers.");
    input.fontV = QFont(QStringLiteral("DejaVu Sans"), 12);
    input.fontH = QFont(QStringLiteral("DejaVu Sans"), 11);
    input.colorH = 0x00FF0000; // blue: only the frames are black
    input.cover = cover;
    return ComposeCoverSheet(input);
}

// A cover like a photograph: smooth shading with some detail.
QImage PhotoLikeCover(int side)
{
    QImage cover(side, side, QImage::Format_RGB888);
    // Red grows from left to right, green from top to bottom, and blue flips between 60 and 180 on
    // squares of 25 pixels. A flat colour would compress to almost nothing and make the size
    // checks below meaningless.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cover.setPixel(
                x, y, qRgb(x * 255 / side, y * 255 / side, ((x / 25 + y / 25) % 2) * 120 + 60));
    return cover;
}

// The box, in points from the page's top-left corner, of the first `word` in
// pdftotext -bbox output.
QRectF WordAt(const QString &pdf, const QString &word)
{
    const ToolRun run =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The word has to fill the whole element, so looking for "A" does not stop at a longer word
    // that begins with it. The text is escaped so that its characters are not read as pattern
    // signs.
    const QRegularExpression re(
        QStringLiteral(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">%1</word>)re")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = re.match(QString::fromUtf8(run.out));
    // A missing word gives a point outside the page, so a position check fails instead of passing
    // by chance: -1 point is about -0.35 mm, too far from an expected 1 mm.
    if (!match.hasMatch())
        return QRectF(-1, -1, 0, 0);
    return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                  QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
}

QStringList FolderEntries()
{
    // Hidden files are listed too, so that a temporary file with a leading dot would also be
    // noticed.
    return QDir(TestHome()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(CoverPdf, IsOneA4PageWithTheTitleAsText)
{
    const QString pdf = TestPath("cover.pdf");
    const Status status =
        WriteCoverPdf(Sheet(), pdf, QStringLiteral("Tavro Video Catalog - Solaris"));
    ASSERT_TRUE(status) << status.error.toStdString();
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // A4 is 210 x 297 mm, which at 2.835 points per millimetre rounds to 595 x 842.
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")),
              QStringLiteral("Tavro Video Catalog - Solaris"));
    // pdftotext finds only real characters, so this also proves that the text was not written as a
    // picture.
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Tavro Video Catalog - Solaris")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The ocean below answers."))) << text.toStdString();
}

TEST(CoverPdf, PutsTextAndFramesWhereTheLayoutDoes)
{
    const QString pdf = TestPath("cover.pdf");
    ASSERT_TRUE(WriteCoverPdf(Sheet(), pdf, QString()));
    // The heading starts at (1, 1) mm, the back text's first line at (37, 147) mm.
    const QRectF heading = WordAt(pdf, QStringLiteral("Tavro"));
    EXPECT_NEAR(heading.x() / kPtPerMm, 1, 0.6);
    EXPECT_NEAR(heading.y() / kPtPerMm, 1, 1.0);
    // An 11-point font is 11 points on paper (its line box a little more).
    EXPECT_GT(heading.height(), 11);
    EXPECT_LT(heading.height(), 14);
    const QRectF back = WordAt(pdf, QStringLiteral("psychologist"));
    // The title takes the back text's first line at 147 mm, so the annotation starts below it; 15
    // mm leaves room for a few lines.
    EXPECT_GT(back.y() / kPtPerMm, 147);
    EXPECT_LT(back.y() / kPtPerMm, 147 + 15);
    // "A" opens the annotation, so its left edge is the left margin of the back text.
    const QRectF first = WordAt(pdf, QStringLiteral("A"));
    EXPECT_NEAR(first.x() / kPtPerMm, 37, 0.6);

    // The page is rendered at the resolution that the pixel helpers measure in, so RunsAlong can
    // be asked in millimetres here as for the screen sheet.
    const QImage page = RenderPdfPage(pdf, TestPath("page"), int(kDpi));
    ASSERT_FALSE(page.isNull());
    const auto runs = [&](bool row, double at) { return RunsAlong(page, row, at, IsBlack); };
    // Row 100 crosses the sides of the front square, row 240 the outer edges and folds of the tray
    // insert, and column 95 the square's top, the edge at 145 and the insert's bottom.
    const QList<double> expected[] = {{35, 155}, {29, 35, 172, 178}, {25, 145, 262}};
    const QList<double> found[] = {runs(true, 100), runs(true, 240), runs(false, 95)};
    for (int n = 0; n < 3; ++n)
    {
        // The counts have to agree before the loop, which uses one index for both lists.
        ASSERT_EQ(found[n].size(), expected[n].size()) << n;
        for (qsizetype i = 0; i < found[n].size(); ++i)
            EXPECT_NEAR(found[n][i], expected[n][i], 0.25) << n << " " << i;
    }
}

TEST(CoverPdf, KeepsTheCoverAtItsOwnPixelsInASmallFile)
{
    const QString pdf = TestPath("cover.pdf");
    ASSERT_TRUE(WriteCoverPdf(Sheet(PhotoLikeCover(1000)), pdf, QString()));
    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    const QStringList lines =
        QString::fromUtf8(images.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages prints two heading lines and then one line for each image, so three lines mean
    // exactly one image. Columns 3 and 4 of that line are its width and height in pixels.
    ASSERT_EQ(lines.size(), 3) << images.out.toStdString();
    const QStringList columns = lines[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GT(columns.size(), 4);
    EXPECT_EQ(columns[3], QStringLiteral("1000"));
    EXPECT_EQ(columns[4], QStringLiteral("1000"));
    // Uncompressed, 1000 x 1000 pixels of three bytes would take about 3 MB, so a file below 1 MB
    // shows that the picture was compressed.
    EXPECT_LT(QFile(pdf).size(), 1024 * 1024);
}

TEST(CoverPdf, AFolderThatDoesNotExistGivesTheSystemsTextAndNoFile)
{
    const QString pdf = TestPath("missing/cover.pdf");
    const Status status = WriteCoverPdf(Sheet(), pdf, QString());
    EXPECT_FALSE(status);
    // The error text has to name the path, so that the user can see which file failed.
    EXPECT_TRUE(status.error.contains(QStringLiteral("missing/cover.pdf")))
        << status.error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(CoverPdf, AWriteCutShortLeavesNoPartialFileAndTheOldOneWhole)
{
    const QString pdf = TestPath("cover.pdf");
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old cover");
    }
    // A file-size limit stands for a full disk: the write fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status status = WriteCoverPdf(Sheet(PhotoLikeCover(600)), pdf, QString());
    // Restored before the first check, since the limit holds for the whole process and would also
    // hit the test output and later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(status);
    EXPECT_TRUE(status.error.contains(QStringLiteral("too large"), Qt::CaseInsensitive))
        << status.error.toStdString();
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content survives in full, so a failed save costs the user nothing. The folder
    // listing then shows that no half-written file was left beside it.
    EXPECT_EQ(old.readAll(), QByteArray("old cover"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("cover.pdf")});
}
