/*
 * Pins down how ini profiles are read, changed and saved, mostly by comparing whole files byte by
 * byte. The static Read and Write work on a path for a single key, while a loaded ProfileFile
 * answers many look-ups and changes in memory. Tests put a known file in place, make one change,
 * and check both the new line and that everything around it is untouched. Others cover the choice
 * between windows-1251 and UTF-8, and writes that must fail without harming the old file.
 */
#include "platform/ProfileFile.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "StatusValues.h"
#include "platform/WindowsText.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{

// Gives expected file contents as windows-1251 bytes, since the literals in this source are UTF-8.
QByteArray Cp1251(const char *utf8)
{
    return EncodeWindowsText(QString::fromUtf8(utf8));
}

// Holds one odd line for each reading rule: a key before any section, a repeated key in another
// case, a line without "=", a value that itself contains "=", and a section that comes twice with
// spaces in its name.
const QByteArray kSample = "# comment line\r\n"
                           "orphan=before any section\r\n"
                           "[CD]\r\n"
                           "# in format D:\\\r\n"
                           "CDdrive=D:\\\r\n"
                           "[EXPORT]\r\n"
                           "  ChName = 1  \r\n"
                           "ChLbl=0\r\n"
                           "chname=second\r\n"
                           "no equals sign here\r\n"
                           "Formula=a=b=c\r\n"
                           "Empty=\r\n"
                           "Eq==starts with equals\r\n"
                           "\r\n"
                           "[Printer]\r\n"
                           "CurrentPrinter=Null\r\n"
                           "[ cd ]\r\n"
                           "CDdrive=E:\\\r\n"
                           "Late=only in the repeated section\r\n";

} // namespace

TEST(ProfileFile, ReadsByTheProfileRules)
{
    const QString path = TestPath("sample.ini");
    ASSERT_TRUE(Put(path, kSample));
    const struct
    {
        const char *section;
        const char *key;
        // No value means that the key was not found; an empty string means that it is there with
        // nothing after the "=". "Empty=" must give the latter.
        std::optional<QString> value;
    } cases[] = {
        {"CD", "CDdrive", "D:\\"},
        {"cd", "CDDRIVE", "D:\\"},
        {"EXPORT", "ChName", "1"},
        {"EXPORT", "ChLbl", "0"},
        {"EXPORT", "Formula", "a=b=c"},
        {"EXPORT", "Empty", ""},
        {"EXPORT", "Eq", "=starts with equals"},
        {"EXPORT", "no equals sign here", std::nullopt},
        {"EXPORT", "CurrentPrinter", std::nullopt},
        {"PRINTER", "CurrentPrinter", "Null"},
        {"CD", "Late", std::nullopt},
        {"CD", "# in format D:\\", std::nullopt},
        {"", "orphan", std::nullopt},
        {"GLOBAL", "LastBD", std::nullopt},
    };
    // Names match without regard to case, and the first match wins: ChName gives 1 and not
    // "second". The same holds for sections, so "Late", found only in the second CD, is missing.
    // The split is at the first "=", which turns "Eq==starts with equals" into "=starts with
    // equals".
    for (const auto &c : cases)
    {
        EXPECT_EQ(ProfileFile::Read(path, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
    // A missing file reads like a missing key, not as an error.
    EXPECT_EQ(ProfileFile::Read(TestPath("missing.ini"), "CD", "CDdrive"), std::nullopt);
}

TEST(ProfileFile, ReadsLinesEndedByLineFeedAlone)
{
    const QString path = TestPath("lf.ini");
    // The last line has no line end at all and must still be read.
    ASSERT_TRUE(Put(path, "[A]\nx = 1\ny=2"));
    EXPECT_EQ(ProfileFile::Read(path, "a", "x"), QString("1"));
    EXPECT_EQ(ProfileFile::Read(path, "a", "y"), QString("2"));
}

TEST(ProfileFile, WritesInPlaceAtSectionEndOrAsANewSection)
{
    // The comment and the blank line that close section A show where a new key goes: z lands right
    // after x, ahead of both, and not directly before [B].
    const QByteArray start = "[A]\r\nx=1\r\n# note\r\n\r\n[B]\r\ny = 2\r\n";
    const struct
    {
        const char *section;
        const char *key;
        const char *value;
        QByteArray result;
    } cases[] = {
        {"a", "X", "9", "[A]\r\nx=9\r\n# note\r\n\r\n[B]\r\ny = 2\r\n"},
        {"A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n# note\r\n\r\n[B]\r\ny = 2\r\n"},
        {"B", "y", "5", "[A]\r\nx=1\r\n# note\r\n\r\n[B]\r\ny=5\r\n"},
        {"C", "w", "4", "[A]\r\nx=1\r\n# note\r\n\r\n[B]\r\ny = 2\r\n[C]\r\nw=4\r\n"},
        {"A", "x", "", "[A]\r\n# note\r\n\r\n[B]\r\ny = 2\r\n"},
        {"B", "missing", "", start},
        {"A", "x", " spaced ", "[A]\r\nx= spaced \r\n# note\r\n\r\n[B]\r\ny = 2\r\n"},
    };
    // A replaced line keeps the file's spelling of the key but loses the spaces around "=", so "y
    // = 2" becomes "y=5" and X=9 is stored as "x=9". An empty value deletes the line, and deleting
    // an absent key changes nothing. Spaces inside a written value are kept, though reading trims
    // them.
    for (const auto &c : cases)
    {
        const QString path = TestPath("w.ini");
        // The file is put back for each case, so the cases do not build on one another.
        ASSERT_TRUE(Put(path, start));
        ASSERT_TRUE(ProfileFile::Write(path, c.section, c.key, c.value));
        EXPECT_EQ(Bytes(path), c.result) << c.section << "/" << c.key << "=" << c.value;
    }
}

TEST(ProfileFile, CreatesAMissingFileButNotToRemoveAKey)
{
    const QString path = TestPath("new.ini");
    // An empty value asks for removal. With no file there is nothing to remove, so this succeeds
    // and creates none.
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", ""));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", "tvk.mdb"));
    EXPECT_EQ(Bytes(path), QByteArray("[GLOBAL]\r\nLastBD=tvk.mdb\r\n"));
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "QJPG", "80"));
    EXPECT_EQ(Bytes(path), QByteArray("[GLOBAL]\r\nLastBD=tvk.mdb\r\nQJPG=80\r\n"));
    // A file ending without a line end gets one before the new section.
    ASSERT_TRUE(Put(path, "[A]\r\nx=1"));
    ASSERT_TRUE(ProfileFile::Write(path, "B", "y", "2"));
    EXPECT_EQ(Bytes(path), QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
}

TEST(ProfileFile, LongValuesComeBackWhole)
{
    const QString path = TestPath("long.ini");
    // The value is 419 characters long (11 + 400 + 8), so a fixed buffer of 255 or 260 would cut
    // it.
    const QString value = "/home/user/" + QString(400, QChar(0x0444)) + "/tvk.mdb";
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", value));
    EXPECT_EQ(ProfileFile::Read(path, "GLOBAL", "LastBD"), value);
}

TEST(ProfileFile, KeepsWindows1251UnlessTheTextNeedsMore)
{
    const QString path = TestPath("lang.ini");
    ASSERT_TRUE(Put(path, Cp1251("[Language]\r\nLastLang=Русский\r\n")));
    // Spelled out in bytes, so that the encoder behind Cp1251 is itself checked before the later
    // comparisons rely on it.
    EXPECT_EQ(Bytes(path), QByteArray("[Language]\r\nLastLang=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n"));
    EXPECT_EQ(ProfileFile::Read(path, "LANGUAGE", "LastLang"), QString::fromUtf8("Русский"));

    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", QString::fromUtf8("/фильмы/tvk.mdb")));
    EXPECT_EQ(Bytes(path), Cp1251("[Language]\r\nLastLang=Русский\r\n[GLOBAL]\r\n"
                                  "LastBD=/фильмы/tvk.mdb\r\n"));

    // Neither é nor the Japanese characters exist in windows-1251, so this one value forces the
    // whole file to change its encoding.
    const QString foreign = QString::fromUtf8("/médias/日本/tvk.mdb");
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", foreign));
    // The older Russian line must be converted along with the new one; a file with a UTF-8 mark
    // and windows-1251 bytes left in it would read wrongly.
    EXPECT_EQ(Bytes(path), "\xEF\xBB\xBF" +
                               QString::fromUtf8("[Language]\r\nLastLang=Русский\r\n"
                                                 "[GLOBAL]\r\nLastBD=")
                                   .toUtf8() +
                               foreign.toUtf8() + "\r\n");
    EXPECT_EQ(ProfileFile::Read(path, "GLOBAL", "LastBD"), foreign);
    EXPECT_EQ(ProfileFile::Read(path, "Language", "LastLang"), QString::fromUtf8("Русский"));

    // Once the foreign text is gone the file is windows-1251 again.
    ASSERT_TRUE(ProfileFile::Write(path, "GLOBAL", "LastBD", ""));
    // Removing the last key leaves its section header in place.
    EXPECT_EQ(Bytes(path), Cp1251("[Language]\r\nLastLang=Русский\r\n[GLOBAL]\r\n"));
}

TEST(ProfileFile, UntouchedBytesOfEveryCodeSurviveARewrite)
{
    QByteArray all;
    // Codes below 0x20 are left out because CR and LF among them would split the line. The range
    // includes 0x98, which windows-1251 leaves undefined, and it too must come through unchanged.
    for (int b = 0x20; b < 0x100; ++b)
        all.append(char(b));
    all.replace('=', "");
    all.replace('[', "");
    const QString path = TestPath("bytes.ini");
    ASSERT_TRUE(Put(path, "[A]\r\nk=" + all + "\r\n"));
    // Adds a different key, so that the line with all the bytes is only carried over. Its value
    // starts with a space, which must not be trimmed on the way.
    ASSERT_TRUE(ProfileFile::Write(path, "A", "n", "1"));
    EXPECT_EQ(Bytes(path), "[A]\r\nk=" + all + "\r\nn=1\r\n");
}

TEST(WindowsText, DecodesByTheByteOrderMark)
{
    EXPECT_EQ(DecodeWindowsText("\xEF\xBB\xBF\xD0\xBF"), QString::fromUtf8("п"));
    // 0xEF is also the first byte of the UTF-8 mark. Alone it is no mark and must be read as a
    // windows-1251 letter.
    EXPECT_EQ(DecodeWindowsText("\xEF"), QString::fromUtf8("п"));
    EXPECT_TRUE(FitsWindows1251(QString::fromUtf8("Ёлка №1 — «да»")));
    // Being Latin is not enough: é has no place in windows-1251, while the signs №, — and « above
    // do.
    EXPECT_FALSE(FitsWindows1251(QString::fromUtf8("café")));
    EXPECT_FALSE(FitsWindows1251(QString::fromUtf8("日本")));
}

TEST(ProfileFile, AFailedWriteKeepsTheOldFile)
{
    const QString path = TestPath("keep.ini");
    const QByteArray old = "[A]\r\nx=1\r\n";
    ASSERT_TRUE(Put(path, old));

    // A full disk: the file-size limit makes the write fail part-way.
    struct sigaction ignore = {}, previous = {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // code under test can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. With the hard limit unchanged, the old value can be set
    // again without special rights.
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    QString error;
    // The value needs 20000 bytes against a limit of 4096, so the write must break off.
    const Status written =
        KeepError(error, ProfileFile::Write(path, "A", "big", QString(20000, 'v')));
    // The limit holds for the whole process, so it is lifted before the checks below, whose output
    // may go to a file as well.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes(path), old);
    // The old file must be the only one left: a failed write may not leave a partial or temporary
    // file beside it.
    EXPECT_EQ(QDir(TestHome()).entryList(QDir::Files), QStringList{"keep.ini"});

    // A folder that does not exist.
    EXPECT_FALSE(ProfileFile::Write(TestPath("no/such/dir.ini"), "A", "x", "1"));
}

TEST(ProfileFile, AReadOnlyFolderOrFileIsAFailedWrite)
{
    const QString dir = TestPath("ro");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString inFolder = dir + "/global.ini";
    const QString readOnlyFile = TestPath("ro-file.ini");
    ASSERT_TRUE(Put(inFolder, "[A]\r\nx=1\r\n"));
    ASSERT_TRUE(Put(readOnlyFile, "[A]\r\nx=1\r\n"));
    // Opens the home folder to everyone. Otherwise an unprivileged user might be stopped here, and
    // the refusals below would prove nothing about the two cases.
    QFile::setPermissions(TestHome(), QFile::Permissions(0x7777));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                   QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // This file may be written by anyone, so only its read-only folder can make the write fail.
    // The other file is the reverse: a writable folder and a read-only file.
    QFile::setPermissions(inFolder, QFile::Permissions(0x6666));
    QFile::setPermissions(readOnlyFile, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);

    EXPECT_TRUE(RunUnprivileged([&] {
        // The last write sets x to the 1 it already has. As nothing changes, it must succeed even
        // on a read-only file.
        return !ProfileFile::Write(inFolder, "A", "x", "2") &&
               !ProfileFile::Write(readOnlyFile, "A", "x", "2") &&
               ProfileFile::Write(readOnlyFile, "A", "x", "1");
    }));
    EXPECT_EQ(Bytes(inFolder), QByteArray("[A]\r\nx=1\r\n"));
    EXPECT_EQ(Bytes(readOnlyFile), QByteArray("[A]\r\nx=1\r\n"));
}

TEST(ProfileFile, RefusesWhatWouldWriteOtherLines)
{
    const QString path = TestPath("inject.ini");
    const QByteArray start = "[GLOBAL]\r\nLastBD=tvk.mdb\r\n";
    ASSERT_TRUE(Put(path, start));
    // Each case would change the structure of the file if written as it stands: a line break in
    // any of the three parts starts a new line, "]" ends the section name early, "=" moves the
    // split between key and value, and a blank key leaves no name.
    const struct
    {
        const char *section;
        const char *key;
        const char *value;
    } cases[] = {
        {"GLOBAL", "LastBD", "/films/a\r\n[GLOBAL]\r\nQJPG=1"},
        {"GLOBAL", "LastBD", "line\nbreak"},
        {"GLOBAL", "Last\rBD", "x"},
        {"GLOBAL\n[X]", "LastBD", "x"},
        {"GL]OBAL", "LastBD", "x"},
        {"GLOBAL", "Last=BD", "x"},
        {"GLOBAL", "  ", "x"},
    };
    for (const auto &c : cases)
    {
        QString error;
        EXPECT_FALSE(KeepError(error, ProfileFile::Write(path, c.section, c.key, c.value)))
            << c.value;
        EXPECT_FALSE(error.isEmpty());
        // A refusal comes before any change, so the file must be the same to the last byte.
        EXPECT_EQ(Bytes(path), start);
    }
}

// Look-ups on one loaded profile go through its name index: the same answers
// as a file read per key, and every change is seen by the next look-up.
TEST(ProfileFile, OneProfileAnswersLookUpsAndSeesItsOwnChanges)
{
    const QString path = TestPath("indexed.ini");
    ASSERT_TRUE(Put(path, kSample));
    ProfileFile profile;
    ASSERT_TRUE(profile.Load(path));
    const struct
    {
        const char *section;
        const char *key;
    } lookups[] = {{"CD", "CDdrive"},
                   {"cd", "CDDRIVE"},
                   {" Export ", " chname "},
                   {"EXPORT", "Formula"},
                   {"EXPORT", "Empty"},
                   {"EXPORT", "Eq"},
                   {"EXPORT", "no equals sign here"},
                   {"PRINTER", "CurrentPrinter"},
                   {"CD", "Late"},
                   {"", "orphan"},
                   {"GLOBAL", "LastBD"}};
    // Read loads the file anew for every key, which makes it the yardstick for the answers of the
    // loaded profile.
    for (const auto &l : lookups)
        EXPECT_EQ(profile.Value(l.section, l.key), ProfileFile::Read(path, l.section, l.key))
            << l.section << "/" << l.key;

    const struct
    {
        const char *what;
        std::function<void(ProfileFile &)> change;
        const char *section;
        const char *key;
        std::optional<QString> value;
    } changes[] = {
        {"replaced", [](ProfileFile &p) { EXPECT_TRUE(p.SetValue("export", "CHNAME", "7")); },
         "EXPORT", "ChName", "7"},
        {"added to its section", [](ProfileFile &p) { EXPECT_TRUE(p.SetValue("CD", "New", "n")); },
         "cd", "new", "n"},
        {"new section", [](ProfileFile &p) { EXPECT_TRUE(p.SetValue("Fresh", "k", "v")); }, "FRESH",
         "K", "v"},
        {"removed", [](ProfileFile &p) { p.RemoveKey("PRINTER", "CurrentPrinter"); }, "Printer",
         "CurrentPrinter", std::nullopt},
        {"removed by an empty value",
         [](ProfileFile &p) { EXPECT_TRUE(p.SetValue("CD", "CDdrive", "")); }, "CD", "CDdrive",
         std::nullopt},
        {"text replaced", [](ProfileFile &p) { p.SetText("[CD]\r\nCDdrive=F:\\\r\n"); }, "CD",
         "CDdrive", "F:\\"},
        {"text replaced, old keys gone", [](ProfileFile &p) { p.SetText("[X]\r\na=1\r\n"); },
         "EXPORT", "ChLbl", std::nullopt},
    };
    for (const auto &c : changes)
    {
        // Loads the sample again, so that each change starts from the same lines.
        ASSERT_TRUE(profile.Load(path));
        // This look-up comes before the change on purpose: answers remembered from it would be out
        // of date afterwards, and the check below would show that.
        ASSERT_EQ(profile.Value("EXPORT", "ChLbl"), QString("0"));
        c.change(profile);
        EXPECT_EQ(profile.Value(c.section, c.key), c.value) << c.what;
    }
    // A copy keeps answering from its own lines when the original changes.
    ASSERT_TRUE(profile.Load(path));
    ASSERT_EQ(profile.Value("CD", "CDdrive"), QString("D:\\"));
    const ProfileFile copy = profile;
    EXPECT_TRUE(profile.SetValue("CD", "CDdrive", "Z:\\"));
    EXPECT_EQ(copy.Value("CD", "CDdrive"), QString("D:\\"));
    EXPECT_EQ(profile.Value("CD", "CDdrive"), QString("Z:\\"));
}
