/*
 * Gives the cover tests a live FrmMain with a CoverPage on page 4 and a catalogue of their own, so
 * that a test can work the page as a user would and then read the drawn sheet back. SetUp opens
 * the catalogue into the window's AppState, writes the film and replaces the print dialog with a
 * scripted one. A test may then set `answer` or change the state, enters the page with Go, clicks,
 * and checks `asked`, the page's controls or SheetAt.
 */
#pragma once

#include "TestSupport.h"
#include "StatusValues.h"
#include "app/FrmMain.h"
#include "cover/CoverPage.h"
#include "platform/Jpeg.h"
#include "widgets/Printers.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The real main window with the Cover page registered for page 4, on a fresh
// catalogue whose one film has a title, an annotation and a 400 x 600 red cover.
class CoverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<FrmMain>();
        page =
            static_cast<CoverPage *>(main->RegisterPage(std::make_unique<CoverPage>(*main), {4}));
        AppState &s = main->State();
        const QString catalogPath = TestPath("tvk.mdb");
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalogPath));
        QString error;
        s.m_dbCatalog = OpenedDatabase(catalogPath, false, error);
        ASSERT_TRUE(s.m_dbCatalog) << error.toStdString();
        s.m_rsCatalog = OpenedRecordset(*s.m_dbCatalog, QStringLiteral("Storage"));
        ASSERT_TRUE(s.m_rsCatalog);
        s.g_sCatalogPath = catalogPath;
        s.m_fontV = QFont(QStringLiteral("DejaVu Sans"), 12);
        s.m_fontH = QFont(QStringLiteral("DejaVu Sans"), 11);
        QImage cover(400, 600, QImage::Format_RGB888);
        cover.fill(Qt::red);
        SetFilm(QStringLiteral("Solaris"), QStringLiteral("The ocean answers."), cover);
        // The request is noted before it is answered, so a cancelled dialog still shows up in
        // `asked`.
        InstallCoverPrintDialog([this](QPrinter &printer) {
            asked.append({printer.printerName(), printer.pageLayout().pageSize().id()});
            return answer ? answer(printer) : false;
        });
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    void TearDown() override
    {
        // The dialog hook captures this fixture, so it has to be gone before the fixture is; the
        // next test installs its own.
        InstallCoverPrintDialog({});
        InstallPrinterList(nullptr);
        main.reset();
    }

    // Writes the fields of the catalogue's first film.
    void SetFilm(const QVariant &title, const QString &annotation, const QImage &cover)
    {
        RecordCursor &rs = *main->State().m_rsCatalog;
        rs.MoveFirst();
        ASSERT_TRUE(rs.Edit());
        rs.SetField(QStringLiteral("MovieName"), title);
        rs.SetField(QStringLiteral("Annotation"), annotation);
        QByteArray jpeg;
        int64_t size = 0;
        if (!cover.isNull())
        {
            ASSERT_TRUE(EncodeJpegBuffer(cover, jpeg, size, 95));
        }
        // Only the first `size` bytes of the buffer are stored as the JPEG. A null cover skips the
        // encoding, so `size` stays 0 and the field is written empty.
        rs.SetField(QStringLiteral("FrontFace"), jpeg.left(qsizetype(size)));
        QString error;
        ASSERT_TRUE(KeepError(error, rs.Update())) << error.toStdString();
        rs.MoveFirst();
    }

    void Go(int pageNumber) { main->ShowPage(static_cast<PageId>(pageNumber)); }
    AppState &State() { return main->State(); }

    // The colour of the screen sheet at (x, y) mm.
    QColor SheetAt(double x, double y) const
    {
        // The picture's own resolution turns millimetres into pixels: at 4000 dots per metre 1 mm
        // is 4 pixels, so (40, 30) reads pixel (160, 120).
        const QImage &image = page->Controls().PicCoverPaper->Picture();
        const double perMmX = image.dotsPerMeterX() / 1000.0;
        const double perMmY = image.dotsPerMeterY() / 1000.0;
        return image.pixelColor(int(x * perMmX), int(y * perMmY));
    }

    struct Asked
    {
        QString printer;
        QPageSize::PageSizeId pageSize;
    };
    QList<Asked> asked;
    // How the scripted printer dialog answers; none cancels.
    std::function<bool(QPrinter &)> answer;
    std::unique_ptr<FrmMain> main;
    // Borrowed: SetUp passes ownership on through RegisterPage, so it must not be deleted here or
    // used once TearDown has reset `main`.
    CoverPage *page = nullptr;
};
