// Starts with a settings file, a language pack or a people register that
// cannot be read: the program speaks in the built-in pack, names the file
// once and leaves it as it was.
#include "FullDisk.h"
#include "MainWindowFixture.h"

#include "settings/LangPack.h"

#include <QDir>
#include <QRandomGenerator>

namespace
{

std::string Text(const QString &text)
{
    return text.toStdString();
}

QString BuiltIn(const char *key)
{
    QString text = ReadLang(QLatin1String(key), QStringLiteral(":/res/rus.lng"));
    return text.replace(QLatin1Char('\\'), QStringLiteral("\r\n"));
}

QByteArray RandomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(20261224);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class UnreadableFilesTest : public MainWindowTest
{
protected:
    // No box is without text, and the message table is the built-in pack's.
    void ExpectBuiltInPack()
    {
        for (const QString &message : Messages())
            EXPECT_FALSE(message.trimmed().isEmpty());
        EXPECT_EQ(State().g_sLangFile, QStringLiteral(":/res/rus.lng"));
        for (int n = 1; n <= 27; ++n)
            EXPECT_FALSE(State().g_asMsg[size_t(n)].isEmpty()) << n;
        EXPECT_EQ(State().g_asMsg[5], BuiltIn("msg5"));
        EXPECT_EQ(Settings().Controls().ComOptSave->text(), QStringLiteral("Сохранить в tvk.ini"));
        EXPECT_EQ(State().m_asLanguages, QStringList({"Русский", "English"}));
    }

    // The first box names the unreadable settings file, and no other box does.
    void ExpectNamedOnce(const QString &settings)
    {
        EXPECT_EQ(Text(Messages().value(0)), Text(BuiltIn("Lang.SettingsUnreadable") + "\r\n" +
                                                  QDir::toNativeSeparators(settings)));
        EXPECT_EQ(Messages().filter(settings).size(), 1) << Text(Messages().join('|'));
    }
};

TEST_F(UnreadableFilesTest, ADamagedSettingsFileGivesTheBuiltInPackAndIsNamedOnceAndKept)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"random bytes", RandomBytes(4096)}, {"empty", QByteArray()}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString global = ProgramFile("global.ini");
        WriteBytes(global, c.bytes);
        TestDialogs().clear();
        Create();
        Start();
        ExpectBuiltInPack();
        ExpectNamedOnce(global);
        // Another read of the same file (another catalogue opened) does not ask again.
        form->ReadSettings(QStringLiteral("global"));
        ExpectNamedOnce(global);
        // Saving the settings would write over it: refused, and said why.
        TestDialogs().clear();
        State().m_bSettingsSaved = false;
        Settings().SavePageSettings();
        EXPECT_EQ(Text(Messages().value(0)), Text(BuiltIn("Lang.SettingsUnreadable") + "\r\n" +
                                                  QDir::toNativeSeparators(global)));
        EXPECT_FALSE(State().m_bSettingsSaved);
        form->close();
        form.reset();
        EXPECT_EQ(ReadBytes(global), c.bytes);
    }
}

TEST_F(UnreadableFilesTest, AFolderInPlaceOfTheSettingsFileGivesTheBuiltInPack)
{
    const QString global = ProgramFile("global.ini");
    ASSERT_TRUE(QDir().mkpath(global));
    Start();
    ExpectBuiltInPack();
    ExpectNamedOnce(global);
    form->close();
    EXPECT_TRUE(QFileInfo(global).isDir());
}

TEST_F(UnreadableFilesTest, AnUnreadablePackAtStartGivesTheBuiltInPackAndMessage18WithItsPath)
{
    SetGlobal("LANGUAGE", "LastLang", QStringLiteral("English"));
    const QString pack = ProgramFile("eng.lng");
    QFile::remove(pack);
    ASSERT_TRUE(QDir().mkpath(pack));
    Start();
    EXPECT_EQ(State().g_sLangFile, QStringLiteral(":/res/rus.lng"));
    EXPECT_EQ(State().g_asMsg[5], BuiltIn("msg5"));
    EXPECT_EQ(Text(Messages().value(0)), Text(BuiltIn("msg18") + "\r\n" + QDir::toNativeSeparators(pack)));
    EXPECT_EQ(Messages().filter(pack).size(), 1);
}

TEST_F(UnreadableFilesTest, AProgramFolderWhereNothingCanBeWrittenStillSpeaks)
{
    FullTmpfs disk;
    QString why;
    if (!disk.Mount(TestHome(), &why))
        GTEST_SKIP() << why.toStdString();
    QDir(TestHome()).removeRecursively();
    QDir().mkpath(TestHome());
    ASSERT_TRUE(disk.Fill());
    for (const QString &name : QDir(TestHome()).entryList(QDir::Files))
        if (!name.startsWith(QLatin1String("fill")))
            QFile::remove(TestPath(name));
    Start();
    ExpectBuiltInPack();
    // One box names the files the first start could not write, the settings
    // file among them; reading it later adds no box of its own.
    ASSERT_EQ(Messages().size(), 1) << Messages().join('|').toStdString();
    EXPECT_TRUE(Messages()[0].startsWith(
        BuiltIn("Start.NotWritten").arg(QDir::toNativeSeparators(TestHome()))))
        << Messages()[0].toStdString();
    for (const char *name : {"rus.lng", "global.ini"})
        EXPECT_TRUE(Messages()[0].contains(
            QStringLiteral("\r\n%1: %2").arg(QLatin1String(name), BuiltIn("Write.NoSpace"))))
            << name;
}

TEST_F(UnreadableFilesTest, ADamagedPeopleRegisterIsNamedAtStartAndLeftAlone)
{
    SetGlobal("GLOBAL", "LoadLastBD", QStringLiteral("1"));
    const QString people = ProgramFile("people.mdb");
    const QByteArray damaged = RandomBytes(8192);
    WriteBytes(people, damaged);
    Start();
    ASSERT_EQ(Messages().size(), 1) << Messages().join('|').toStdString();
    const QString said = Messages().first();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Не удалось открыть базу людей кино %1.")
                                    .arg(QDir::toNativeSeparators(people))))
        << said.toStdString();
    // The engine's sentence in the pack's words, its own text under it.
    EXPECT_TRUE(said.contains(BuiltIn("Engine.Corrupt") + "\r\n")) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("file is not a database"))) << said.toStdString();
    EXPECT_TRUE(State().m_rsPeople == nullptr);
    form->close();
    form.reset();
    EXPECT_EQ(ReadBytes(people), damaged);
}
