/*
 * Checks the small text helpers with tables of inputs and expected results. Several helpers change
 * the string passed to them and also return a result, so their tests compare both. The decimal
 * separator is state that lasts between calls, so each test that depends on it sets it first.
 * Names built from a time are tested with a fixed time and number for the exact digits, then with
 * the clock for range and uniqueness.
 */
#include "platform/MainMod.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace
{

const QString CRLF = QStringLiteral("\r\n");

// TidyList returns a trimmed string while the one passed in keeps its outer spaces, hence a field
// for each: "  x  " returns "x" and stays "  x  ".
struct TidyCase
{
    QString input;
    QString result;
    QString textAfter;
};

} // namespace

TEST(MainMod, TidyListTable)
{
    // Separators become ", " without doubling a comma already there, then commas, dots and
    // semicolons are stripped repeatedly from the end, so "a;, " ends as "a". A space left at the
    // end stops the stripping: " a; , " loses its last ", " but keeps the semicolon in front of
    // the space.
    const TidyCase cases[] = {
        {"Ivanov," + CRLF + "Petrov", "Ivanov, Petrov", "Ivanov, Petrov"},
        {"Ivanov" + CRLF + "Petrov", "Ivanov, Petrov", "Ivanov, Petrov"},
        {"A" + CRLF + "B" + CRLF, "A, B", "A, B"},
        {"A," + CRLF + "B.", "A, B", "A, B"},
        {"1999.", "1999", "1999"},
        {"Mr.", "Mr", "Mr"},
        {"And so...", "And so", "And so"},
        {"  x  ", "x", "  x  "},
        {" a; , ", "a;", " a; "},
        {"a;, ", "a", "a"},
        {"a, , ", "a", "a"},
        {CRLF + CRLF, "", ""},
        {"", "", ""},
        {"one line", "one line", "one line"},
    };
    for (const TidyCase &c : cases)
    {
        QString text = c.input;
        EXPECT_EQ(TidyList(text, CRLF), c.result) << c.input.toStdString();
        EXPECT_EQ(text, c.textAfter) << c.input.toStdString();
    }
}

TEST(MainMod, TidyListEndsWithSeparatorsThatContainTheGlue)
{
    // Each replacement puts back the very text being searched for, so the call must finish without
    // scanning its own output again.
    QString text = QStringLiteral("a, b, c");
    EXPECT_EQ(TidyList(text, QStringLiteral(", ")), QStringLiteral("a, b, c"));
    // An empty separator splits nothing, and the final dot is still stripped.
    QString empty = QStringLiteral("a.");
    EXPECT_EQ(TidyList(empty, QString()), QStringLiteral("a"));
}

TEST(MainMod, BackslashAndSemicolonReplaceInPlace)
{
    // The literal holds three backslashes, the last two side by side, so three line ends come out.
    QString text = QStringLiteral("one\\two\\\\");
    EXPECT_EQ(BackslashToNewLine(text), "one" + CRLF + "two" + CRLF + CRLF);
    EXPECT_EQ(text, "one" + CRLF + "two" + CRLF + CRLF);

    QString list = QStringLiteral("a;b;;c");
    EXPECT_EQ(SemicolonToComma(list), QStringLiteral("a,b,,c"));
    EXPECT_EQ(list, QStringLiteral("a,b,,c"));
}

TEST(MainMod, ToLocaleDecimalTable)
{
    const struct
    {
        QString separator;
        QString input;
        QString result;
    } cases[] = {
        {",", "29.97", "29,97"}, {",", "1,5", "1,5"},     {",", "1,234.5", "1,234,5"},
        {",", "25", "25"},       {".", "29,97", "29.97"}, {".", "", ""},
    };
    for (const auto &c : cases)
    {
        // Set for each row because the separator outlives the call. Dot and comma both turn into
        // it, so "1,234.5" becomes "1,234,5": digit groups are not recognised.
        SetDecimalSeparator(c.separator);
        EXPECT_EQ(ToLocaleDecimal(c.input), c.result) << c.input.toStdString();
    }
}

TEST(MainMod, GetDecimalSeparatorKeepsTheSystemSeparator)
{
    // A different separator goes in first, so the last two checks fail unless GetDecimalSeparator
    // stores the system's one as well as returning it.
    SetDecimalSeparator(QStringLiteral("#"));
    const QString separator = GetDecimalSeparator();
    EXPECT_EQ(separator, QLocale::system().decimalPoint());
    EXPECT_FALSE(separator.isEmpty());
    EXPECT_FALSE(separator.contains(QChar(0)));
    EXPECT_EQ(DecimalSeparator(), separator);
    EXPECT_EQ(ToLocaleDecimal(QStringLiteral("1.5")), "1" + separator + "5");
}

TEST(MainMod, SplitExtensionTable)
{
    // The split is at the last dot of the whole path, folders included, so "D:\my.films\tvk" gives
    // the extension "films\tvk". An extension of 97 characters passes; with 98 both parts come
    // back empty.
    const struct
    {
        QString path;
        QString base;
        QString extension;
    } cases[] = {
        {"D:\\films\\tvk.mdb", "D:\\films\\tvk", "mdb"},
        {"D:\\films\\tvk", "D:\\films\\tvk", ""},
        {"D:\\my.films\\tvk", "D:\\my", "films\\tvk"},
        {"/films/tvk.mdb", "/films/tvk", "mdb"},
        {"/my.films/tvk", "/my", "films/tvk"},
        {"  /films/tvk.mdb  ", "/films/tvk", "mdb"},
        {"tvk.", "", ""},
        {".hidden", "", ""},
        {"a." + QString(97, 'x'), "a", QString(97, 'x')},
        {"a." + QString(98, 'x'), "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases)
    {
        // Preset to show that base is overwritten on every outcome: empty for "tvk.", the whole
        // path when there is no dot.
        QString base = QStringLiteral("old");
        EXPECT_EQ(SplitExtension(c.path, base), c.extension) << c.path.toStdString();
        EXPECT_EQ(base, c.base) << c.path.toStdString();
    }
}

TEST(MainMod, DirAndFileNameTable)
{
    // The last slash of either kind ends the folder, and the folder keeps it. Leading spaces are
    // dropped, but trailing ones stay in the file name.
    const struct
    {
        QString path;
        QString dir;
        QString file;
    } cases[] = {
        {"D:\\films\\tvk.mdb", "D:\\films\\", "tvk.mdb"},
        {"/films/tvk.mdb", "/films/", "tvk.mdb"},
        {"D:\\films/sub\\tvk.mdb", "D:\\films/sub\\", "tvk.mdb"},
        {"tvk.mdb", "", "tvk.mdb"},
        {"D:\\", "D:\\", ""},
        {"  D:\\films\\tvk.mdb  ", "D:\\films\\", "tvk.mdb  "},
        {"/", "/", ""},
        {"", "", ""},
        {QString::fromUtf8("/home/п/фильм.avi"), QString::fromUtf8("/home/п/"),
         QString::fromUtf8("фильм.avi")},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(DirOf(c.path), c.dir) << c.path.toStdString();
        EXPECT_EQ(FileNameOf(c.path), c.file) << c.path.toStdString();
    }
}

TEST(MainMod, MakeUniqueNameFormat)
{
    // The digits run from year to milliseconds, followed by the number padded to three places: 7
    // ms and 42 give 007042.
    const QDateTime t(QDate(2004, 9, 3), QTime(11, 18, 50, 7), Qt::UTC);
    EXPECT_EQ(MakeUniqueName("p", ".jpg", t, 42), QStringLiteral("p20040903111850007042.jpg"));
    EXPECT_EQ(MakeUniqueName("", "", t, 999), QStringLiteral("20040903111850007999"));
    // A local time is written as its UTC time.
    const QDateTime local = t.toOffsetFromUtc(3 * 3600);
    EXPECT_EQ(MakeUniqueName("p", ".jpg", local, 1), QStringLiteral("p20040903111850007001.jpg"));
}

TEST(MainMod, MakeUniqueNameIsNowInUtcWithARandomPart)
{
    const QRegularExpression shape(QStringLiteral("^x(\\d{17})(\\d{3})\\.y$"));
    QString previous;
    for (int i = 0; i < 2000; ++i)
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QString name = MakeUniqueName("x", ".y");
        const QDateTime after = QDateTime::currentDateTimeUtc();
        const auto m = shape.match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        const QDateTime stamp =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddhhmmsszzz"));
        QDateTime utc = stamp;
        // The digits were parsed as local time. This relabels them as UTC without shifting them,
        // so they can be compared with the two clock readings.
        utc.setTimeSpec(Qt::UTC);
        EXPECT_GE(utc, before.addMSecs(-1));
        EXPECT_LE(utc, after);
        const int r = m.captured(2).toInt();
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 999);
        EXPECT_NE(name, previous);
        // Eighteen characters are the "x" and the 17 time digits, so two names from the same
        // millisecond must differ in the last three digits.
        if (previous.left(18) == name.left(18))
        {
            EXPECT_NE(previous.mid(18), name.mid(18));
        }
        previous = name;
    }
}

// Many names asked for in one millisecond (a picture per exported film) must
// never repeat, not just differ from the one before.
TEST(MainMod, MakeUniqueNameNeverRepeatsWithinARun)
{
    QSet<QString> names;
    // Repeats are counted and tested once after the loop, so a failure gives one total rather than
    // a message per name.
    int repeats = 0;
    for (int i = 0; i < 5000; ++i)
    {
        const QString name = MakeUniqueName(QString(), QStringLiteral(".jpg"));
        repeats += names.contains(name) ? 1 : 0;
        names.insert(name);
    }
    EXPECT_EQ(repeats, 0);
}

TEST(MainMod, IsInIDEIsFalse)
{
    EXPECT_FALSE(IsInIDE());
}
