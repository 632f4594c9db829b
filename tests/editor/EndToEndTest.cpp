/*
 * Takes one film through the real window: a catalogue is made from the template, the Films page
 * lists its blank film, a file is opened on the New page, pictures are taken, a title and year
 * typed and the record saved. The result is then read back twice, from the Films list and from the
 * cursor. Both pages work on the window's shared AppState, so the database, cursor and catalogue
 * path are put there before the first ShowPage.
 */
#include "TestSupport.h"
#include "StatusValues.h"
#include "app/FrmMain.h"
#include "browser/FilmListModel.h"
#include "browser/FilmsPage.h"
#include "editor/EditorPage.h"
#include "editor/TrackBar.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// From the AVI file to the film's row in the Films list, through the real
// pages and buttons.
TEST(EditorEndToEnd, FromAviFileToTheFilmsList)
{
    FrmMain main;
    auto *films =
        static_cast<FilmsPage *>(main.RegisterPage(std::make_unique<FilmsPage>(main), {1}));
    auto *editor =
        static_cast<EditorPage *>(main.RegisterPage(std::make_unique<EditorPage>(main), {2, 3}));
    AppState &s = main.State();
    const QString catalog = TestPath("tvk.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    s.m_dbCatalog = OpenedDatabase(catalog, false);
    ASSERT_TRUE(s.m_dbCatalog);
    s.m_rsCatalog = OpenedRecordset(*s.m_dbCatalog, QStringLiteral("Storage"));
    s.m_rsCatalog->MoveFirst();
    s.g_sCatalogPath = catalog;
    s.g_bListDirty = true;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    main.ShowPage(PageId::Films);
    ASSERT_EQ(films->m_model->rowCount(), 1);
    main.ShowPage(PageId::New);

    const QString file = QString::fromUtf8(TVK_AVI_DIR) + QStringLiteral("/фильм.avi");
    // The answer is queued before the click, because the click itself brings up the file dialog
    // that takes it.
    TestDialogs().files.push_back(file);
    QTest::mouseClick(editor->Controls().ComOpen, Qt::LeftButton);
    ASSERT_TRUE(editor->Controls().Position->isEnabled());
    // A fixed seed makes the random draws the same on every run.
    editor->Random().Seed(7);
    QTest::mouseClick(editor->Controls().ComAutoScrShots, Qt::LeftButton);
    QTest::mouseClick(editor->Controls().ComCap[0], Qt::LeftButton);
    editor->Controls().TextMName->setFocus();
    QTest::keyClicks(editor->Controls().TextMName, "My film");
    QTest::keyClicks(editor->Controls().TextYear, "2026");
    QTest::mouseClick(editor->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_TRUE(s.g_bListDirty);

    main.ShowPage(PageId::Films);
    EXPECT_TRUE(main.FrameView->isVisible());
    ASSERT_EQ(films->m_model->rowCount(), 2);
    const FilmRow *row = nullptr;
    for (const FilmRow &r : films->m_model->Rows())
        if (r.Cell(1) == QLatin1String("My film"))
            row = &r;
    ASSERT_NE(row, nullptr);
    // Record numbers start at 0: the template's blank film is 0, the saved one 1, which is also
    // the Move(1) below.
    EXPECT_EQ(row->recNo, 1);
    QStringList cells;
    for (int c = 1; c <= FilmRow::kColumns; ++c)
        cells << row->Cell(c);
    EXPECT_TRUE(cells.contains(QStringLiteral("2026")));
    EXPECT_TRUE(cells.contains(QStringLiteral("320 x 240")));
    EXPECT_TRUE(cells.contains(QString::number(QFileInfo(file).size() / 1024)));
    EXPECT_TRUE(cells.contains(file));

    s.m_rsCatalog->MoveFirst();
    s.m_rsCatalog->Move(1);
    // FF D8 opens every JPEG, so an empty column fails here as well.
    for (int column : {19, 20, 21})
        EXPECT_TRUE(s.m_rsCatalog->FieldBytes(column).startsWith("\xFF\xD8")) << column;
}
