/*
 * Checks how language packs are loaded and read, how their msg keys fill the message table, and
 * how mounted volumes are given a type name. Packs are written to disk first and then read either
 * through a loaded LangPack or directly by path with ReadLang, and both ways must agree. The
 * volume checks stand apart and use no pack.
 */
#include "settings/LangPack.h"
#include "PackWriter.h"
#include "TestSupport.h"
#include "settings/DrivesMod.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

QString WritePack(const QString &name, const QString &body)
{
    return WritePackFile(TestPath(name), body);
}

} // namespace

TEST(LangPack, ReadsValuesWithTheSettingsFileRules)
{
    // A.Caption appears twice, differing in case. The first line wins, so both spellings read its
    // text, with the blank before the line end trimmed.
    const QString path =
        WritePack(QStringLiteral("p.lng"),
                  QStringLiteral("A.Caption = Текст \r\nB.Caption==x\r\nC.Caption=\r\n"
                                 "a.caption=second\r\n"));
    LangPack pack;
    ASSERT_TRUE(pack.Load(path));
    EXPECT_EQ(pack.Read(QStringLiteral("A.Caption")), QStringLiteral("Текст"));
    EXPECT_EQ(pack.Read(QStringLiteral("a.CAPTION")), QStringLiteral("Текст"));
    EXPECT_EQ(pack.Read(QStringLiteral("B.Caption")), QString());
    EXPECT_EQ(pack.Read(QStringLiteral("C.Caption")), QString());
    EXPECT_EQ(pack.Read(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(LangPack().Load(TestPath(QStringLiteral("none.lng"))));
    EXPECT_EQ(ReadLang(QStringLiteral("A.Caption"), path), QStringLiteral("Текст"));
    EXPECT_EQ(ReadLang(QStringLiteral("B.Caption"), path), QString());
    EXPECT_EQ(ReadLang(QStringLiteral("A.Caption"), TestPath(QStringLiteral("none.lng"))),
              QString());
    EXPECT_FALSE(LangFileExists(QString()));
}

TEST(LangPack, AFailedLoadSaysWhy)
{
    // An absent file, an empty path and a folder must all give the same reason, so a caller need
    // not tell them apart.
    for (const QString &path : {TestPath(QStringLiteral("none.lng")), QString(), TestHome()})
    {
        const Status loaded = LangPack().Load(path);
        EXPECT_FALSE(loaded.IsOk()) << path.toStdString();
        EXPECT_EQ(loaded.error, QStringLiteral("no such file")) << path.toStdString();
    }
}

TEST(LangPack, MessagesTakeBackslashesAsLineBreaks)
{
    LangPack pack;
    ASSERT_TRUE(pack.Load(WritePack(
        QStringLiteral("p.lng"), QStringLiteral("msg1=one\\two\r\nmsg26=last\r\nmsg27=none\r\n"))));
    struct
    {
        MessageTable g_asMsg;
    } state;
    // Put in before loading to show that entries the pack lacks are cleared: there is no msg5, so
    // slot 5 must end up empty and not keep old text.
    state.g_asMsg[5] = QStringLiteral("stale");
    LoadMessageTable(state.g_asMsg, pack);
    EXPECT_EQ(state.g_asMsg[1], QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(state.g_asMsg[5], QString());
    EXPECT_EQ(state.g_asMsg[26], QStringLiteral("last"));
    EXPECT_EQ(state.g_asMsg[0], QString());
}

TEST(Drives, TypeNamesOfVolumes)
{
    // Either column can decide the type: udf makes /dev/sdc a CD-ROM, while /dev/sr1 is one even
    // with ext4 on it. A pseudo file system such as proc gets an empty name.
    const struct
    {
        const char *fs;
        const char *device;
        const char *type;
    } cases[] = {
        {"iso9660", "/dev/sr0", "CD-ROM"},
        {"udf", "/dev/sdc", "CD-ROM"},
        {"ext4", "/dev/sr1", "CD-ROM"},
        {"nfs4", "server:/x", "Network"},
        {"cifs", "//srv/share", "Network"},
        {"fuse.sshfs", "me@host:", "Network"},
        {"tmpfs", "tmpfs", "RAM-disk"},
        {"ramfs", "ramfs", "RAM-disk"},
        {"proc", "proc", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            DriveTypeOf(QLatin1String(c.fs), QLatin1String(c.device), QStringLiteral("/mnt/")),
            QLatin1String(c.type))
            << c.fs;
    // A device that cannot be looked up still counts as Local when its file system is an ordinary
    // one.
    EXPECT_EQ(DriveTypeOf(QStringLiteral("ext4"), QStringLiteral("/dev/nonexistent9"),
                          QStringLiteral("/")),
              QStringLiteral("Local"));
    EXPECT_TRUE(DriveRoots().contains(QStringLiteral("/")));
}

