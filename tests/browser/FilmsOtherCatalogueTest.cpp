// Another catalogue opened: the Films page shows nothing of the one before.
#include "FilmsFixture.h"

#include "app/SettingsPage.h"
#include "storage/Backups.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

TEST_F(FilmsPageTest, TheCellLineIsEmptiedWhenAnotherCatalogueIsOpened)
{
    Start(NamedFilms(3));
    ClickRow(1);
    ASSERT_EQ(page->Controls().TextItemHid->text(), QStringLiteral("T1"));

    std::vector<TestFilm> others = NamedFilms(2);
    // The new titles differ from the old ones in the same rows, so a row or cell text left over
    // from the first catalogue cannot pass for one of the second.
    for (TestFilm &film : others)
        film.fields[0] = QStringLiteral("Other ") + film.fields[0].toString();
    const QString other = TestPath(QStringLiteral("other/films.mdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
    WriteCatalog(other, others);
    form->ShowPage(PageId::Settings);
    TestDialogs().clear();
    // The answer has to be queued before the click, because the dialog asks for it while the click
    // is still being handled.
    TestDialogs().files.push_back(other);
    form->Settings().Controls().ComOpenBD->click();
    ASSERT_EQ(State().g_sCatalogPath, other);
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Titles(), QStringList({"Other T0", "Other T1"}));
    EXPECT_EQ(page->Controls().TextItemHid->text(), QString());
    // A click fills it again from the list now shown.
    ClickRow(0);
    EXPECT_EQ(page->Controls().TextItemHid->text(), QStringLiteral("Other T0"));
}

// A copy put back with more films than the catalogue had: the page shown next
// lists them all and its caption counts them.
TEST_F(FilmsPageTest, ARestoredCopyIsListedAndCountedInTheCaption)
{
    Start(NamedFilms(2));
    // The program's own backup must be finished first: it is one of the two copies counted below,
    // the other being the one made by hand.
    form->Settings().WaitForBackup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->FrameView->title().endsWith(QStringLiteral(" 2)")));
    const QString larger = TestPath(QStringLiteral("larger.mdb"));
    WriteCatalog(larger, NamedFilms(5));
    const QString catalog = ProgramFile(QStringLiteral("tvk.mdb"));
    // The date in 2024 makes this copy the older of the two. The list runs from newest to oldest,
    // so it comes last, at index 1.
    ASSERT_TRUE(Backups::Make(larger, Backups::FolderFor(catalog), Backups::kCatalogPrefix,
                              QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
    const QList<Backups::Copy> copies = Backups::List(Backups::FolderFor(catalog));
    ASSERT_EQ(copies.size(), 2);
    ASSERT_EQ(copies.last().time.date(), QDate(2024, 3, 5));

    form->ShowPage(PageId::Settings);
    TestDialogs().clear();
    // Index 1 picks the second copy offered, the one with five films. The count of 5 after the
    // restore shows that this copy was taken and not the one with two.
    TestDialogs().items.push_back(1);
    form->Settings().Controls().ComRestoreBD->click();
    ASSERT_EQ(State().m_rsCatalog->RecordCount(), 5);
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Model().Count(), 5);
    EXPECT_EQ(form->FrameView->title(), State().m_sViewCaption + QStringLiteral(" 5)"));
}
