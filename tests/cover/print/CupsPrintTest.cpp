// One print through a real print system: a private CUPS scheduler with a
// queue whose device is a file, the program pointed at it by CUPS_SERVER,
// the real printer dialog answered, and the job's output read back.
#include "CoverFixture.h"
#include "PdfTools.h"
#include "PrivateCups.h"
#include "SheetPixels.h"
#include "app/SettingsPage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>

namespace
{

const QString kQueue = QStringLiteral("TvkCover");
const QString kOtherQueue = QStringLiteral("TvkOther");

// One scheduler for every test of this process: the CUPS client library keeps
// talking to the first server it reached.
class CupsPrintTest : public CoverTest
{
protected:
    static void SetUpTestSuite()
    {
        if (!PrivateCups::Installed())
            return;
        cups = new PrivateCups;
        started = cups->Start(kQueue) && cups->AddQueue(kOtherQueue);
        // Before anything in this process asks CUPS for its printers.
        qputenv("CUPS_SERVER", cups->Socket().toUtf8());
    }

    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }

    void SetUp() override
    {
        if (!cups)
            GTEST_SKIP() << "cupsd is not installed (scripts/deps installs cups)";
        ASSERT_TRUE(started) << cups->Error().toStdString();
        CoverTest::SetUp();
    }

    static inline PrivateCups *cups = nullptr;
    static inline bool started = false;
};

// Answers the real printer dialog once it is up: notes the printer it was
// preset with, asks for two copies and prints.
struct DialogAnswer
{
    QString presetPrinter;
    bool answered = false;

    void Arm()
    {
        QTimer::singleShot(100, [this] { TryAnswer(); });
    }

    void TryAnswer()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
        {
            Arm();
            return;
        }
        presetPrinter = dialog->printer()->printerName();
        if (auto *copies = dialog->findChild<QSpinBox *>(QStringLiteral("copies")))
            copies->setValue(2);
        answered = true;
        dialog->accept();
    }
};

} // namespace

TEST_F(CupsPrintTest, PrintsTheSheetOnAnA4PageThroughTheScheduler)
{
    // The Settings page lists the scheduler's printers, then none.
    Go(6);
    QComboBox *combo = main->Settings().Controls().cboPrinterHid;
    ASSERT_GE(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), kQueue);
    EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("(нет принтера)"));
    combo->setEditText(kQueue);

    Go(4);
    EXPECT_EQ(page->Controls().LabelCPrinter->text(), kQueue);
    ASSERT_TRUE(page->Controls().CmdPrint->isEnabled());
    QFile::remove(cups->DeviceFile());
    InstallCoverPrintDialog({});
    DialogAnswer answer;
    answer.Arm();
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.presetPrinter, kQueue);
    EXPECT_TRUE(TestDialogs().messages().isEmpty())
        << TestDialogs().messages().join('\n').toStdString();

    ASSERT_TRUE(cups->WaitForJobDone(90)) << cups->Error().toStdString();
    QString output = cups->DeviceFile();
    QFile job(output);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    const QByteArray head = job.read(4);
    job.close();
    if (head.startsWith("%!"))
    {
        const QString pdf = TestPath("job.pdf");
        const ToolRun run = RunTool(QStringLiteral("ps2pdf"), {output, pdf});
        ASSERT_TRUE(run.ran && run.exitCode == 0) << run.err.toStdString();
        output = pdf;
    }
    // Two copies, each an A4 page carrying the title as text.
    EXPECT_EQ(PdfInfo(output, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_EQ(PdfInfo(output, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    EXPECT_TRUE(PdfText(output).contains(QStringLiteral("Tavro Video Catalog - Solaris")))
        << PdfText(output).toStdString();

    // 1 mm of the sheet is 1 mm on paper, from the corner of the printable area.
    const QPointF corner = cups->PrintableCornerMm(QStringLiteral("A4"));
    ASSERT_GT(corner.x(), 0);
    const QImage page = RenderPdfPage(output, TestPath("job"), int(kDpi));
    ASSERT_FALSE(page.isNull());
    const QList<double> row = RunsAlong(page, true, 100 + corner.y(), IsBlack);
    ASSERT_EQ(row.size(), 2);
    EXPECT_NEAR(row[0], 35 + corner.x(), 0.25);
    EXPECT_NEAR(row[1], 155 + corner.x(), 0.25);
    const QList<double> column = RunsAlong(page, false, 95 + corner.x(), IsBlack);
    ASSERT_EQ(column.size(), 3);
    EXPECT_NEAR(column[0], 25 + corner.y(), 0.25);
    EXPECT_NEAR(column[1], 145 + corner.y(), 0.25);
    EXPECT_NEAR(column[2], 262 + corner.y(), 0.25);
}

TEST_F(CupsPrintTest, CancellingTheDialogPrintsNothing)
{
    State().m_sCurrentPrinter = kQueue;
    Go(4);
    ASSERT_TRUE(page->Controls().CmdPrint->isEnabled());
    const QString before = cups->PageLog();
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].printer, kQueue);
    QTest::qWait(1500);
    EXPECT_EQ(cups->PageLog(), before);
}

TEST_F(CupsPrintTest, APrinterChosenInTheDialogPrintsAndStaysCurrent)
{
    State().m_sCurrentPrinter = kQueue;
    Go(4);
    QFile::remove(cups->DeviceFile(kOtherQueue));
    // The user picks the other printer.
    answer = [](QPrinter &printer) {
        printer.setPrinterName(kOtherQueue);
        return true;
    };
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_TRUE(cups->WaitForJobDone(90, kOtherQueue)) << cups->Error().toStdString();
    EXPECT_TRUE(PdfText(cups->DeviceFile(kOtherQueue))
                    .contains(QStringLiteral("Tavro Video Catalog - Solaris")));
    EXPECT_EQ(page->CurrentPrinter(), kOtherQueue);
    // The next print starts from it.
    answer = {};
    QTest::mouseClick(page->Controls().CmdPrint, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].printer, kOtherQueue);
}
