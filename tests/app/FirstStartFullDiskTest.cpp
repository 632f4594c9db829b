// A first start on a disk with no room: one box tells what could not be
// written and why, in the pack's words, and nothing claims a file was made
// when it was not.
#include "CatalogTestUtil.h"
#include "FullDisk.h"
#include "MainWindowFixture.h"

#include "app/WriteFailureText.h"
#include "settings/LangPack.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace
{

const char *const kFirstStartFiles[] = {"rus.lng",    "eng.lng", "read.me",
                                        "global.ini", "tvk.mdb", "people.mdb"};

class FirstStartOnFullDisk : public MainWindowTest, public testing::WithParamInterface<FullKind>
{
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qputenv("TVK_HOME", m_home);
    }
    QByteArray m_home = qgetenv("TVK_HOME");
};

TEST_P(FirstStartOnFullDisk, OneBoxSaysWhatWasNotWrittenAndWhy)
{
    const QString words = GetParam() == FullKind::Tmpfs
                              ? QStringLiteral("на диске нет места")
                              : QStringLiteral("файл больше разрешенного размера");
    FullDiskCase c;
    c.prepare = [](const QString &) {};
    c.writeAndCheck = [&](const QString &folder, const QString &reason) {
        qputenv("TVK_HOME", QFile::encodeName(folder));
        TestDialogs().clear();
        Start();
        QString expected = QStringLiteral("Не удалось записать в папку программы %1:")
                               .arg(QDir::toNativeSeparators(folder));
        for (const char *name : kFirstStartFiles)
        {
            expected += QStringLiteral("\r\n%1: %2").arg(QLatin1String(name), words);
            EXPECT_FALSE(QFileInfo::exists(folder + u'/' + QLatin1String(name))) << name;
        }
        ASSERT_EQ(TestDialogs().asked.size(), 1) << Messages().join(u'\n').toStdString();
        EXPECT_EQ(TestDialogs().asked[0].text, expected);
        EXPECT_FALSE(TestDialogs().asked[0].text.contains(reason));
        EXPECT_EQ(TestDialogs().asked[0].flags, Dialogs::vbOKOnly | Dialogs::vbCritical);
        // Without a catalogue the Settings page is where one is made or opened.
        EXPECT_EQ(State().g_iCurPage, 6);
        EXPECT_FALSE(State().m_rsCatalog);
        EXPECT_FALSE(State().m_dbPeople);
    };
    QString why;
    if (!RunOnFullDisk(GetParam(), c, &why))
        GTEST_SKIP() << why.toStdString();
}

// Only the people register missing, on a full disk: it is not called created,
// and the box that says it could not be opened gives the reason.
TEST_P(FirstStartOnFullDisk, APeopleRegisterThatCannotBeMadeIsNotCalledCreated)
{
    FullDiskCase c;
    c.prepare = [](const QString &folder) {
        qputenv("TVK_HOME", QFile::encodeName(folder));
        ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, folder + QStringLiteral("/tvk.mdb")));
    };
    c.writeAndCheck = [&](const QString &folder, const QString &) {
        TestDialogs().clear();
        Start();
        const QString people = folder + QStringLiteral("/people.mdb");
        EXPECT_FALSE(QFileInfo::exists(people));
        EXPECT_TRUE(Messages().filter(QStringLiteral("создана заново")).isEmpty())
            << Messages().join(u'|').toStdString();
        const QStringList notOpened =
            Messages().filter(QStringLiteral("Не удалось открыть базу людей кино %1.")
                                  .arg(QDir::toNativeSeparators(people)));
        ASSERT_EQ(notOpened.size(), 1) << Messages().join(u'|').toStdString();
        // The system's text as the program words it now that its translations are in.
        const QString system = qt_error_string(GetParam() == FullKind::Tmpfs ? ENOSPC : EFBIG);
        EXPECT_TRUE(notOpened.first().contains(people + QStringLiteral(": ") + system))
            << notOpened.first().toStdString();
        EXPECT_FALSE(State().m_dbPeople);
    };
    c.limit = 4096; // the lock file fits, an empty register does not
    QString why;
    if (!RunOnFullDisk(GetParam(), c, &why))
        GTEST_SKIP() << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disks, FirstStartOnFullDisk, AllFullKinds(), FullKindName);

} // namespace

// The system's reasons for a failed write, as the file layer words them, read
// in the pack in use; other reasons and texts stand as they are.
TEST(WriteFailureText, CommonReasonsAreToldInThePacksWords)
{
    const struct
    {
        QString reason;
        const char *key; // null: the text stands
    } cases[] = {
        {QStringLiteral("No space left on device"), "Write.NoSpace"},
        {qt_error_string(ENOSPC), "Write.NoSpace"},
        {QStringLiteral("Disk quota exceeded"), "Write.NoSpace"},
        {QStringLiteral("File too large"), "Write.TooLarge"},
        {qt_error_string(EFBIG), "Write.TooLarge"},
        {QStringLiteral("Permission denied"), "Write.Denied"},
        {QStringLiteral("Read-only file system"), "Write.ReadOnly"},
        {QStringLiteral("Input/output error"), nullptr},
        {QString(), nullptr},
    };
    for (const QString &pack : {QStringLiteral(":/res/rus.lng"), QStringLiteral(":/res/eng.lng")})
    {
        TestAppState state;
        state.g_sLangFile = pack;
        for (const auto &c : cases)
        {
            SCOPED_TRACE(c.reason.toStdString() + " in " + pack.toStdString());
            const QString told = WriteFailureReason(state, c.reason);
            if (!c.key)
            {
                EXPECT_EQ(told, c.reason);
                continue;
            }
            const QString words = ReadLang(QLatin1String(c.key), pack);
            ASSERT_FALSE(words.isEmpty());
            EXPECT_EQ(told, words);
        }
        const QString path = QStringLiteral("/media/disc/Фильмы/global.ini");
        EXPECT_EQ(WriteFailureLine(state, path, path + QStringLiteral(": File too large")),
                  QStringLiteral("global.ini: ") +
                      ReadLang(QStringLiteral("Write.TooLarge"), pack));
        // A text that does not name the file is kept whole.
        EXPECT_EQ(WriteFailureLine(state, path, QStringLiteral("File too large")),
                  QStringLiteral("File too large"));
    }
}
