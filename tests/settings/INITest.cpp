/*
 * Checks reading and writing of single settings values against real files on disk. The tests lay
 * down bytes with QFile or IniWrite, ask IniRead for the value, and where the layout matters
 * compare the raw file. Refused writes must report failure, carry an error text and leave the old
 * value readable. The batch test mixes direct file changes with IniWrite and IniFileWritten, so
 * the order of its steps decides which contents a read should see.
 */
#include "settings/INI.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(INI, ReadFollowsTheSettingsRules)
{
    const QString path = TestPath("global.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Eq==x is expected to read as empty, not as =x, and Blank shows that blanks alone count as no
    // value. The table below asks for PRINTER and LCount while the file holds Printer and lcount,
    // so lookups must ignore case.
    f.write("[EXPORT]\r\nChName = 1\r\nEq==x\r\nBlank=   \r\n[Printer]\r\nCurrentPrinter=Null\r\n"
            "[LANGUAGE]\r\nlcount=2\r\n");
    f.close();
    const struct
    {
        const char *section;
        const char *key;
        const char *value;
    } cases[] = {
        {"EXPORT", "ChName", "1"},
        {"EXPORT", "Eq", ""},
        {"EXPORT", "Blank", ""},
        {"EXPORT", "Missing", ""},
        {"PRINTER", "CurrentPrinter", "Null"},
        {"Language", "LCount", "2"},
        {"NoSection", "x", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniRead(c.section, c.key, path), QString(c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(IniRead("EXPORT", "ChName", TestPath("missing.ini")), QString());
}

TEST(INI, AValueOfAnyLengthReadsBackWhole)
{
    const QString path = TestPath("x.mdb.ini");
    // The prefix adds 13 characters, so the values are 139, 140, 313 and 2013 characters long.
    // U+0439 takes two bytes in UTF-8, so a limit counted in bytes would show up too.
    for (int length : {126, 127, 300, 2000})
    {
        const QString value = "/mnt/archive/" + QString(length, QChar(0x0439));
        ASSERT_TRUE(IniWrite("GLOBAL", "LastBD", value, path));
        EXPECT_EQ(IniRead("GLOBAL", "LastBD", path), value) << length;
    }
}

TEST(INI, WriteAddsReplacesAndRemoves)
{
    const QString path = TestPath("global.ini");
    ASSERT_TRUE(IniWrite("CD", "CDdrive", "D:\\", path));
    ASSERT_TRUE(IniWrite("LIST", "LastItem", " 12", path));
    // This must find the existing line despite the case: the value changes in place, while the
    // file keeps the first spelling, CDdrive, and the order of its sections.
    ASSERT_TRUE(IniWrite("cd", "cddrive", "/media/cdrom/", path));
    EXPECT_EQ(Bytes(path),
              QByteArray("[CD]\r\nCDdrive=/media/cdrom/\r\n[LIST]\r\nLastItem= 12\r\n"));
    // The blank before 12 stays in the file and is trimmed on reading.
    EXPECT_EQ(IniRead("LIST", "LastItem", path), QString("12"));

    // An empty value takes the key's line out and leaves the [CD] header standing.
    ASSERT_TRUE(IniWrite("CD", "CDdrive", "", path));
    EXPECT_EQ(IniRead("CD", "CDdrive", path), QString());
    EXPECT_EQ(Bytes(path), QByteArray("[CD]\r\n[LIST]\r\nLastItem= 12\r\n"));
}

TEST(INI, TextBeyondTheCodePageSurvives)
{
    const QString path = TestPath("global.ini");
    const QString value = QString::fromUtf8("/home/zoé/映画/tvk.mdb");
    ASSERT_TRUE(IniWrite("GLOBAL", "LastBD", value, path));
    EXPECT_TRUE(Bytes(path).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(IniRead("GLOBAL", "LastBD", path), value);
}

// The failure carries the writer's text, for the window that shows it.
TEST(INI, AFailedWriteSaysWhy)
{
    const QString path = TestPath("global.ini");
    // The file exists before the third case runs, so a refusal there comes from the line break in
    // the value and not from the path.
    ASSERT_TRUE(IniWrite("GLOBAL", "LastBD", "tvk.mdb", path));
    const struct
    {
        QString value;
        QString path;
    } cases[] = {
        {"80", TestPath("missing-folder/global.ini")},
        {"80", TestHome()},
        {"/a\nLoadLastBD=0", path},
    };
    for (const auto &c : cases)
    {
        const Status written = IniWrite("GLOBAL", "QJPG", c.value, c.path);
        EXPECT_FALSE(written.IsOk()) << c.path.toStdString();
        EXPECT_FALSE(written.error.isEmpty()) << c.path.toStdString();
    }
}

TEST(INI, AFailedWriteReturnsFalse)
{
    EXPECT_FALSE(IniWrite("GLOBAL", "QJPG", "80", TestPath("missing-folder/global.ini")));
    // A folder standing where the file should be.
    EXPECT_FALSE(IniWrite("GLOBAL", "QJPG", "80", TestHome()));
    // A path with a line break would add lines of its own.
    const QString path = TestPath("global.ini");
    ASSERT_TRUE(IniWrite("GLOBAL", "LastBD", "tvk.mdb", path));
    EXPECT_FALSE(IniWrite("GLOBAL", "LastBD", "/a\nLoadLastBD=0", path));
    EXPECT_EQ(IniRead("GLOBAL", "LastBD", path), QString("tvk.mdb"));
    EXPECT_EQ(IniRead("GLOBAL", "LoadLastBD", path), QString());
}

// Within a batch a file is read once; an IniWrite, or a batch's end, makes the
// next read see the file as it is.
TEST(INI, ABatchReadsAFileOnceUntilAWrite)
{
    const QString path = TestPath("batch.ini");
    // Writes without IniWrite, so an open batch is not told of the change. The file closes when
    // the lambda returns, which puts the bytes on disk before the next read.
    const auto put = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    put("[A]\r\nx=1\r\ny=2\r\n");
    {
        const IniReadBatch batch;
        EXPECT_EQ(IniRead("A", "x", path), QString("1"));
        // Changed behind the batch's back: the batch answers from its read.
        put("[A]\r\nx=9\r\ny=8\r\n");
        EXPECT_EQ(IniRead("a", "Y", path), QString("2"));
        EXPECT_EQ(IniRead("A", "missing", path), QString());
        EXPECT_EQ(IniRead("A", "x", TestPath("none.ini")), QString());
        ASSERT_TRUE(IniWrite("A", "z", "3", path));
        // The write ends the use of the batch's copy and keeps what was on disk: x is 9 from the
        // direct change, with z added beside it.
        EXPECT_EQ(IniRead("A", "x", path), QString("9"));
        EXPECT_EQ(IniRead("A", "z", path), QString("3"));
        put("[A]\r\nx=5\r\n");
        {
            const IniReadBatch inner;
            EXPECT_EQ(IniRead("A", "x", path), QString("9"));
        }
        // The inner batch's end is not the outer one's.
        EXPECT_EQ(IniRead("A", "x", path), QString("9"));
        IniFileWritten();
        EXPECT_EQ(IniRead("A", "x", path), QString("5"));
    }
    put("[A]\r\nx=6\r\n");
    EXPECT_EQ(IniRead("A", "x", path), QString("6"));
}
