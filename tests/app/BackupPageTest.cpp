#include "MainWindowFixture.h"

#include "storage/Backups.h"
#include "storage/CatalogFiles.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace
{

qint64 Films(const QString &path)
{
    return Backups::FilmCount(path);
}

} // namespace

// The first start makes the day's copy in the background and the page tells
// its time; restoring a chosen copy puts its films back and keeps the
// replaced file as a copy of its own.
TEST_F(MainWindowTest, TheDailyCopyIsShownAndACopyIsRestored)
{
    Start();
    SettingsPage &p = Settings();
    p.WaitForBackup();
    QCoreApplication::processEvents();
    const QString catalog = ProgramFile("tvk.mdb");
    const QString folder = Backups::FolderFor(catalog);
    ASSERT_EQ(Backups::List(folder).size(), 1);
    EXPECT_TRUE(
        p.Controls().LBackupHid->text().startsWith(QStringLiteral("Последняя копия каталога: ")))
        << p.Controls().LBackupHid->text().toStdString();
    EXPECT_EQ(Backups::List(folder, QStringLiteral("people")).size(), 1);
    const qint64 before = Films(catalog);

    // A film added after the copy, then the copy chosen.
    {
        RecordCursor *rs = State().m_rsCatalog.get();
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("After the copy"));
        ASSERT_TRUE(rs->Update());
    }
    ASSERT_EQ(Films(catalog), before + 1);
    Click(6);
    TestDialogs().clear();
    TestDialogs().items.push_back(0);
    p.Controls().ComRestoreBD->click();
    EXPECT_EQ(Films(catalog), before);
    ASSERT_TRUE(State().m_rsCatalog);
    EXPECT_EQ(State().m_rsCatalog->RecordCount(), before);
    EXPECT_TRUE(State().g_bListDirty);
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("item"));
    EXPECT_TRUE(TestDialogs().messages().last().startsWith(QStringLiteral("Каталог восстановлен")));
    // The replaced state is a copy of its own, with the film added after.
    const QList<Backups::Copy> copies = Backups::List(folder);
    ASSERT_EQ(copies.size(), 2)
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_EQ(Films(copies.first().path), before + 1);

    // Cancelled, nothing changes.
    TestDialogs().clear();
    p.Controls().ComRestoreBD->click();
    EXPECT_EQ(TestDialogs().messages().size(), 0);
    EXPECT_EQ(Films(catalog), before);
}

// A copy that cannot be written is told on the page and blocks nothing.
TEST_F(MainWindowTest, ACopyThatCannotBeWrittenIsToldOnThePage)
{
    // A file where the backups folder should be.
    QFile blocker(ProgramFile("backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    Start();
    SettingsPage &p = Settings();
    p.WaitForBackup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        p.Controls().LBackupHid->text().startsWith(QStringLiteral("Копия каталога не записана: ")))
        << p.Controls().LBackupHid->text().toStdString();
    EXPECT_TRUE(State().m_rsCatalog);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
}

// The backup state line is composed from the pack at run time: a switch of
// pack writes it anew, in the new pack's words, keeping what it told.
TEST_F(MainWindowTest, TheBackupStateFollowsTheLanguagePack)
{
    const struct
    {
        bool blocked; // a file where the backups folder should be
        const char *russian;
        const char *english;
    } cases[] = {
        {false, "Последняя копия каталога: ", "Latest backup of the catalogue: "},
        {true, "Копия каталога не записана: ", "Backup of the catalogue not written: "},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.english);
        form.reset();
        QDir(ProgramFile("backups")).removeRecursively();
        QFile::remove(ProgramFile("backups"));
        for (const char *name : {"rus.lng", "eng.lng"})
        {
            QFile::remove(ProgramFile(name));
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(":/res/") + QLatin1String(name), ProgramFile(name)));
        }
        if (c.blocked)
        {
            QFile blocker(ProgramFile("backups"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a folder");
        }
        Start();
        SettingsPage &p = Settings();
        p.WaitForBackup();
        QCoreApplication::processEvents();
        const QString russian = p.Controls().LBackupHid->text();
        ASSERT_TRUE(russian.startsWith(QString::fromUtf8(c.russian))) << russian.toStdString();
        const QString told = russian.mid(QString::fromUtf8(c.russian).size());
        State().g_sLangFile = ProgramFile("eng.lng");
        form->ComLangOk();
        // A copy's time is written as the pack's language writes times.
        const QDateTime when = QDateTime::fromString(told, QStringLiteral("dd.MM.yyyy HH:mm"));
        const QString toldInEnglish =
            when.isValid() ? QLocale(QStringLiteral("en")).toString(when, QLocale::ShortFormat)
                           : told;
        EXPECT_EQ(p.Controls().LBackupHid->text(), QString::fromUtf8(c.english) + toldInEnglish);
        State().g_sLangFile = ProgramFile("rus.lng");
        form->ComLangOk();
        EXPECT_EQ(p.Controls().LBackupHid->text(), russian);
    }
}
