#include "MainWindowFixture.h"

#include "HostileFiles.h"
#include "storage/Backups.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace
{

qint64 Films(const QString &path)
{
    return Backups::FilmCount(path);
}

// The schema page overwritten after the file header: the catalogue cannot be opened.
bool Damage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(100) &&
           file.write(QByteArray(4096 - 100, '\x5a')) == 4096 - 100;
}

} // namespace

class RestorePageTest : public MainWindowTest
{
protected:
    // A first start that leaves a catalogue of `films` films and its day's copy.
    QString FirstStart(int films)
    {
        Start();
        Settings().WaitForBackup();
        QCoreApplication::processEvents();
        RecordCursor *rs = State().m_rsCatalog.get();
        for (int n = 0; n < films; ++n)
        {
            EXPECT_TRUE(rs->AddNew());
            rs->SetField(0, QStringLiteral("Film %1").arg(n));
            EXPECT_TRUE(rs->Update());
        }
        form.reset();
        TestDialogs().clear();
        return ProgramFile("tvk.mdb");
    }
};

// The start says the catalogue is damaged; the page still lists its copies
// and puts one back, keeping the damaged bytes, and the catalogue opens.
TEST_F(RestorePageTest, ADamagedCatalogueIsRestoredFromThePage)
{
    const QString catalog = FirstStart(3);
    const QString folder = Backups::FolderFor(catalog);
    QString copy;
    ASSERT_TRUE(Backups::Make(catalog, folder, QStringLiteral("tvk"),
                              QDateTime::currentDateTime().addSecs(60), &copy));
    ASSERT_TRUE(Damage(catalog));
    Start();
    Settings().WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(State().g_bNoCatalog);
    EXPECT_TRUE(Messages().contains(State().g_asMsg[20])) << Messages().join(u'|').toStdString();
    SettingsPage &p = Settings();
    EXPECT_TRUE(
        p.Controls().LBackupHid->text().startsWith(QStringLiteral("Последняя копия каталога: ")))
        << p.Controls().LBackupHid->text().toStdString();

    TestDialogs().clear();
    TestDialogs().items.push_back(0);
    p.Controls().ComRestoreBD->click();
    ASSERT_EQ(TestDialogs().asked.size(), 2) << Messages().join(u'|').toStdString();
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("item"));
    EXPECT_TRUE(Messages().last().startsWith(QStringLiteral("Каталог восстановлен")))
        << Messages().join(u'|').toStdString();
    EXPECT_FALSE(State().g_bNoCatalog);
    ASSERT_TRUE(State().m_rsCatalog);
    EXPECT_EQ(State().m_rsCatalog->RecordCount(), 4);
    EXPECT_EQ(State().g_sCatalogPath, catalog);
    const QStringList damaged =
        QDir(folder).entryList({QStringLiteral("tvk-*-damaged.mdb")}, QDir::Files);
    EXPECT_EQ(damaged.size(), 1) << QDir(folder).entryList().join(u' ').toStdString();
}

// A copy holding a trigger is refused on the page with what it holds, and the
// catalogue stays as it was.
TEST_F(RestorePageTest, ACopyThatIsNoCatalogueIsRefusedOnThePage)
{
    const QString catalog = FirstStart(2);
    const QString folder = Backups::FolderFor(catalog);
    const HostileCatalogue *trigger = nullptr;
    for (const HostileCatalogue &hostile : HostileCatalogues())
        if (QByteArray(hostile.name) == "a trigger")
            trigger = &hostile;
    ASSERT_TRUE(trigger);
    // Named as the newest copy, so it comes first in the list.
    const QString copy =
        folder + QLatin1Char('/') +
        Backups::NameFor(QStringLiteral("tvk"), QDateTime::currentDateTime().addDays(1));
    ASSERT_TRUE(MakeHostileCatalogue(*trigger, catalog, copy));
    Start();
    const qint64 films = Films(catalog);
    TestDialogs().clear();
    TestDialogs().items.push_back(0);
    Settings().Controls().ComRestoreBD->click();
    ASSERT_FALSE(Messages().isEmpty());
    const QString told = Messages().last();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Каталог не восстановлен: файл ")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(copy))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("wipe"))) << told.toStdString();
    ASSERT_TRUE(State().m_rsCatalog);
    EXPECT_EQ(Films(catalog), films);
    EXPECT_EQ(Backups::List(folder).size(), 2) << "no copy of the catalogue made for nothing";
}

// A catalogue carrying a trigger is not opened at the start, and the box says why.
TEST_F(RestorePageTest, ACatalogueWithATriggerIsRefusedAtTheStart)
{
    const QString catalog = FirstStart(3);
    ASSERT_TRUE(RunSql(catalog, "CREATE TRIGGER wipe AFTER INSERT ON Storage BEGIN DELETE FROM "
                                "Storage WHERE \"key\" <> NEW.\"key\"; END;"));
    Start();
    EXPECT_TRUE(State().g_bNoCatalog);
    EXPECT_FALSE(State().m_rsCatalog);
    bool named = false;
    for (const QString &message : Messages())
        named = named || (message.startsWith(State().g_asMsg[20]) && message.contains("wipe"));
    EXPECT_TRUE(named) << Messages().join(u'|').toStdString();
    EXPECT_EQ(Films(catalog), 4);
}

// What killed runs left is cleared at the next start: a cut-off restore beside
// the catalogue, copy temporaries in the backups folder and half-written
// settings in the program folder, when their process is gone; nothing else.
TEST_F(RestorePageTest, TheStartClearsWhatKilledRunsLeft)
{
    const QString catalog = FirstStart(1);
    const QString folder = Backups::FolderFor(catalog);
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForStarted());
    const QString dead = QString::number(child.processId());
    ASSERT_TRUE(child.waitForFinished());
    const QStringList gone = {catalog + ".restore.tmp", catalog + ".restore.tmp-journal",
                              folder + "/.tvk-backup-" + dead + ".tmp-journal",
                              folder + "/.people-backup-" + dead + ".tmp",
                              ProgramFile("global.ini.tvk-" + dead + "-abc.tmp")};
    const QStringList kept = {ProgramFile("global.ini.abc"), folder + "/tvk-notes.tmp-journal"};
    for (const QString &path : gone + kept)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("partial");
    }
    Start();
    Settings().WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(State().m_rsCatalog);
    for (const QString &path : gone)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}
