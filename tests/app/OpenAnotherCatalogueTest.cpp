// Opening another catalogue from the Settings page: nothing the page shows may
// still speak of the catalogue that was open before.
#include "MainWindowFixture.h"

#include "storage/Backups.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTime>

// The window's own catalogue gets a copy at start, so the line first shows today's date. Opening
// the other two must replace it with their own state.
TEST_F(MainWindowTest, TheBackupLineFollowsTheCatalogueOpened)
{
    Start();
    SettingsPage &p = Settings();
    // The copy is made in the background. Waiting ends the work, and processing events then lets
    // its result reach the label.
    p.WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(Backups::List(Backups::FolderFor(ProgramFile("tvk.mdb"))).size(), 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_TRUE(p.Controls().LBackupHid->text().contains(today))
        << p.Controls().LBackupHid->text().toStdString();

    // One catalogue with an old copy only, one with none.
    const QString older = TestPath(QStringLiteral("older/films.mdb"));
    const QString bare = TestPath(QStringLiteral("bare/films.mdb"));
    for (const QString &path : {older, bare})
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    }
    // A fixed time, so that the expected line can be written out in full.
    const QDateTime copied(QDate(2024, 3, 5), QTime(14, 30));
    ASSERT_TRUE(Backups::Make(older, Backups::FolderFor(older), Backups::kCatalogPrefix, copied));

    const struct
    {
        QString catalogue;
        QString line;
    } cases[] = {
        {older, QStringLiteral("Последняя копия каталога: 05.03.2024 14:30")},
        {bare, QStringLiteral("Копий каталога пока нет")},
    };
    Click(6);
    // The catalogue without copies comes last, so a date left over from the one before would show.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.catalogue.toStdString());
        TestDialogs().clear();
        // Queued as the answer to the file dialog that the click opens.
        TestDialogs().files.push_back(c.catalogue);
        p.Controls().ComOpenBD->click();
        ASSERT_EQ(State().g_sCatalogPath, c.catalogue);
        p.WaitForBackup();
        QCoreApplication::processEvents();
        EXPECT_EQ(p.Controls().LBackupHid->text(), c.line);
    }
}
