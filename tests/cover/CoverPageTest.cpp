// The Cover page in the real main window: entering it, the check boxes, the
// scroll bars, printing through the dialog and saving the PDF.
#include "CoverFixture.h"
#include "PdfTools.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QPrinterInfo>
#include <QScrollBar>

namespace
{

// The margins allow for JPEG loss and scaling: the cover goes in as pure red but need not come
// back as exactly 255, 0, 0.
bool IsRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

bool IsWhite(const QColor &c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

} // namespace

TEST_F(CoverTest, EnteringShowsTheCurrentFilmsSheet)
{
    // Both flags are raised first so that the checks below prove that entering the page clears
    // them, not that they were false from the start.
    State().g_bNewPage = true;
    State().g_bEditPage = true;
    Go(4);
    EXPECT_EQ(State().g_iCurPage, 4);
    EXPECT_TRUE(main->FrameCover->isVisible());
    EXPECT_FALSE(State().g_bNewPage);
    EXPECT_FALSE(State().g_bEditPage);
    // At 1440 twips to the inch this is about 210.6 x 297.4 mm, an A4 sheet.
    EXPECT_EQ(page->Controls().PicCoverPaper->size(), Twips::Rect(0, 0, 11940, 16860).size());
    EXPECT_EQ(page->Controls().PicCoverPaper->pos(), QPoint(0, 0));
    // Fatal, because the checks below index the texts up to 4.
    ASSERT_GE(page->Sheet().texts.size(), 5);
    EXPECT_EQ(page->Sheet().texts[0].text, QStringLiteral("Tavro Video Catalog - Solaris"));
    EXPECT_EQ(page->Sheet().texts[4].text, QStringLiteral("The ocean answers."));
    // The cover fills the front square (stretched at start); the paper around it is white.
    EXPECT_TRUE(page->Controls().ChScaleP->isChecked());
    // The front square runs from (35, 25) to (155, 145) mm. The two red samples lie 5 mm inside
    // opposite corners, so both match only if the cover reaches across the whole square; x 20 is
    // left of it.
    EXPECT_TRUE(IsRed(SheetAt(40, 30)));
    EXPECT_TRUE(IsRed(SheetAt(150, 140)));
    EXPECT_TRUE(IsWhite(SheetAt(20, 100)));
    EXPECT_FALSE(State().m_bNoCover);
}

TEST_F(CoverTest, AFilmWithoutTitleOrCoverPrintsMovieAndLeavesTheSquareWhite)
{
    // A null title and a null image replace the film from SetUp. This comes before Go(4), so the
    // sheet is drawn from the changed record.
    SetFilm(QVariant(), QString(), QImage());
    Go(4);
    EXPECT_EQ(page->Sheet().texts[0].text, QStringLiteral("Tavro Video Catalog - Movie"));
    EXPECT_EQ(page->Sheet().texts[1].text, QStringLiteral("Movie"));
    // The middle of the front square: (35 + 155) / 2 = 95 and (25 + 145) / 2 = 85.
    EXPECT_TRUE(IsWhite(SheetAt(95, 85)));
    EXPECT_TRUE(State().m_bNoCover);
}

TEST_F(CoverTest, TheHeadingIsInTheHorizontalCoverFontFromTheFirstVisitOn)
{
    State().m_fontH = QFont(QStringLiteral("DejaVu Serif"), 20);
    // The second round catches a font that is right on only one of the visits; Go(6) leaves the
    // page so that the next Go(4) is a real entry.
    for (int visit = 0; visit < 2; ++visit)
    {
        Go(4);
        const QFont heading = page->Sheet().texts[0].font;
        EXPECT_EQ(heading.family(), QStringLiteral("DejaVu Serif")) << visit;
        EXPECT_EQ(heading.pointSizeF(), 20) << visit;
        Go(6);
    }
}

TEST_F(CoverTest, ThePrinterFromTheSettingsIsShownAndNullDisablesPrinting)
{
    const QStringList printers{QStringLiteral("Office"), QStringLiteral("Lab")};
    InstallPrinterList(&printers);
    // Depends on the machine running the test, so the expected text for a missing printer is
    // worked out here: the default's name, or "Null" where there is none.
    const QString fallback = QPrinterInfo::defaultPrinterName();
    const struct
    {
        const char *chosen;
        QString shown;
    } cases[] = {
        {"Null", QStringLiteral("Null")},
        {"Lab", QStringLiteral("Lab")},
        // A printer removed since it was chosen: the system's default stands in.
        {"Gone", fallback.isEmpty() ? QStringLiteral("Null") : fallback},
    };
    for (const auto &c : cases)
    {
        State().m_sCurrentPrinter = QString::fromUtf8(c.chosen);
        // Leaves the Cover page first, so that each case enters it anew with the name just set.
        Go(1);
        Go(4);
        EXPECT_EQ(page->Controls().LabelCPrinter->text(), c.shown) << c.chosen;
        // Printing depends on the name shown, not the one chosen: "Gone" still enables the button
        // if a default printer stands in. Saving a PDF needs no printer and stays enabled in each
        // case.
        EXPECT_EQ(page->Controls().CmdPrint->isEnabled(), c.shown != QLatin1String("Null"))
            << c.chosen;
        EXPECT_TRUE(page->Controls().CmdPdf->isEnabled()) << c.chosen;
    }
}

TEST_F(CoverTest, TheCheckBoxesAreCoupledAndRedrawTheFrontSquareAtOnce)
{
    Go(4);
    // Stretched: red to x 155; own size: to 140.8; proportional: to 115.
    const auto fit = [&] {
        // Two samples tell the three fits apart. The square starts at x 35 and is 120 mm wide.
        // Stretched, the cover ends at 155 and both samples are red. At its own size, 400 pixels
        // at 96 dpi are 105.8 mm, so it ends at 140.8 and only x 130 is red. In proportion, 400 x
        // 600 fitted to 120 mm of height is 80 mm wide, so it ends at 115 and both are white.
        return QString::fromLatin1(IsRed(SheetAt(130, 100)) ? "r" : "w") +
               QString::fromLatin1(IsRed(SheetAt(145, 100)) ? "r" : "w");
    };
    EXPECT_EQ(fit(), QStringLiteral("rr"));
    QTest::mouseClick(page->Controls().ChScaleP, Qt::LeftButton);
    EXPECT_FALSE(page->Controls().ChScaleP->isChecked());
    EXPECT_TRUE(page->Controls().ChPropP->isChecked());
    // With stretching off, the proportional box is ticked but locked, and the cover is drawn at
    // its own size.
    EXPECT_FALSE(page->Controls().ChPropP->isEnabled());
    EXPECT_EQ(fit(), QStringLiteral("rw"));
    QTest::mouseClick(page->Controls().ChScaleP, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().ChPropP->isEnabled());
    EXPECT_TRUE(page->Controls().ChPropP->isChecked());
    // Turning stretching back on unlocks the proportional box but keeps its tick, so the result is
    // the proportional fit and not the full stretch seen at the start.
    EXPECT_EQ(fit(), QStringLiteral("ww"));
    QTest::mouseClick(page->Controls().ChPropP, Qt::LeftButton);
    EXPECT_EQ(fit(), QStringLiteral("rr"));
    // The boxes carry over to the next entry.
    QTest::mouseClick(page->Controls().ChPropP, Qt::LeftButton);
    Go(6);
    Go(4);
    EXPECT_TRUE(page->Controls().ChPropP->isChecked());
    EXPECT_EQ(fit(), QStringLiteral("ww"));
}

TEST_F(CoverTest, ScrollBarsCarryTheSheetsOverflowInPixels)
{
    main->resize(800, 600);
    Go(4);
    // Lets the resize and layout take effect before the viewport is measured.
    QApplication::processEvents();
    const QWidget *viewport = page->Controls().PicPrintScroll->viewport();
    const int overflowY = page->Controls().PicCoverPaper->height() - viewport->height();
    const int overflowX = page->Controls().PicCoverPaper->width() - viewport->width();
    ASSERT_GT(overflowY, 0);
    ASSERT_GT(overflowX, 0);
    EXPECT_TRUE(page->Controls().map_cScroll->Visible(cScrollBars::efsVertical));
    EXPECT_TRUE(page->Controls().map_cScroll->Visible(cScrollBars::efsHorizontal));
    EXPECT_NEAR(page->Controls().map_cScroll->Max(cScrollBars::efsVertical), overflowY, 1);
    EXPECT_NEAR(page->Controls().map_cScroll->Max(cScrollBars::efsHorizontal), overflowX, 1);
    const int max = page->Controls().map_cScroll->Max(cScrollBars::efsVertical);
    // The page step splits the range into equal parts shorter than the viewport, in whole numbers:
    // with a range of 1000 and a viewport of 400, 1000 / 400 + 1 = 3 parts, so a step is 333 and
    // no strip of the sheet is skipped.
    EXPECT_EQ(page->Controls().map_cScroll->LargeChange(cScrollBars::efsVertical),
              max / (max / viewport->height() + 1));
    page->Controls().map_cScroll->SetValue(cScrollBars::efsVertical, 120);
    // The sheet moves against the bar: scrolling down by 120 puts its top edge 120 pixels above
    // the viewport.
    EXPECT_EQ(page->Controls().PicCoverPaper->y(), -120);
    page->Controls().map_cScroll->SetValue(cScrollBars::efsHorizontal, 30);
    EXPECT_EQ(page->Controls().PicCoverPaper->x(), -30);
    // Entering again puts the sheet back at its corner.
    Go(6);
    Go(4);
    EXPECT_EQ(page->Controls().PicCoverPaper->pos(), QPoint(0, 0));
}

TEST_F(CoverTest, PrintOpensTheDialogOnTheChosenPrinterAndCancelPrintsNothing)
{
    const QStringList printers{QStringLiteral("Lab")};
    InstallPrinterList(&printers);
    State().m_sCurrentPrinter = QStringLiteral("Lab");
    Go(4);
    // `answer` is left empty here, so the scripted dialog returns false, which is a cancel.
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].pageSize, QPageSize::A4);
    // This is the record of message and file dialogs, not the fixture's own `asked`: cancelling
    // must not bring up a message.
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST_F(CoverTest, PrintPaintsTheSheetOnWhatTheDialogChose)
{
    Go(4);
    // On a machine without printers the button is disabled and the click would do nothing, so it
    // is enabled by hand.
    page->Controls().CmdPrint->setEnabled(true);
    const QString out = TestPath("printed.pdf");
    // Stands in for the user's choice by turning the printer into a PDF writer, so the printed
    // page can be read back. It holds `out` by reference and so must run while this test is still
    // on the stack.
    answer = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(out));
    // PdfInfo gives an empty string when the tool is missing or fails, so that too fails the
    // comparison.
    EXPECT_EQ(PdfInfo(out, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(PdfInfo(out, QStringLiteral("Page size")).contains(QStringLiteral("A4")));
    EXPECT_TRUE(PdfText(out).contains(QStringLiteral("Tavro Video Catalog - Solaris")));
}

TEST_F(CoverTest, ToPdfSavesTheSheetWhereTheUserSays)
{
    Go(4);
    const QString pdf = TestPath("Solaris.pdf");
    // Queues the path that the next file dialog returns as the user's choice.
    TestDialogs().files.push_back(pdf);
    QTest::mouseClick(page->Controls().CmdPdf, Qt::LeftButton);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    const Dialogs::FileRequest &request = TestDialogs().asked[0].request;
    // The suggested name is built from the film's title.
    EXPECT_EQ(request.fileName, QStringLiteral("Solaris.pdf"));
    EXPECT_EQ(request.defaultExt, QStringLiteral("pdf"));
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Tavro Video Catalog - Solaris")));

    // Cancelled: nothing written, nothing said.
    TestDialogs().clear();
    // No path is queued any more, so the file dialog comes back without a choice.
    QTest::mouseClick(page->Controls().CmdPdf, Qt::LeftButton);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
}

TEST_F(CoverTest, AFailedPdfShowsTheSystemsReasonWithTheStopIcon)
{
    Go(4);
    // The parent folder does not exist, so the file cannot be created and the write fails with the
    // system's own error text.
    const QString pdf = TestPath("no such folder/cover.pdf");
    TestDialogs().files.push_back(pdf);
    QTest::mouseClick(page->Controls().CmdPdf, Qt::LeftButton);
    const QStringList messages = TestDialogs().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("No such file or directory")))
        << messages[0].toStdString();
    // The file request is recorded first and the message after it, so the last entry is the
    // message.
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKOnly | Dialogs::vbCritical);
    EXPECT_FALSE(QFile::exists(pdf));
}
