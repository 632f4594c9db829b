/*
 * Checks how a database record becomes a row of display texts: field i goes to cell i + 1, and the
 * record number to cell 18. Two things depend on more than the field itself: the frame rate takes
 * the shared decimal separator, and a lent film's colour is worked out from the list's colour. The
 * separator is read while a row is built, so it has to be set before the row is made.
 */
#include "RowFixtures.h"

#include "platform/MainMod.h"

#include <gtest/gtest.h>

using namespace RowFixtures;

namespace
{

class FilmRowBuilderTest : public testing::Test
{
protected:
    // Sets a comma so that the results don't depend on the machine's own settings.
    void SetUp() override
    {
        m_kept = DecimalSeparator();
        SetDecimalSeparator(QStringLiteral(","));
    }
    // Runs after a failed test too, so the changed separator doesn't reach other tests.
    void TearDown() override { SetDecimalSeparator(m_kept); }
    QString m_kept;
};

TEST_F(FilmRowBuilderTest, EveryFieldLandsInItsColumn)
{
    FilmRowBuilder::RecordFields record;
    for (int i = 0; i < FilmRow::kTextColumns; ++i)
        record[static_cast<size_t>(i)] = QStringLiteral("f%1").arg(i);
    // A number has to come out as plain digits, without group marks. It replaces "f12" and is
    // expected in cell 13.
    record[12] = 700123; // FileLen is a number
    const FilmRow row = FilmRowBuilder::MakeRow(record, 41, 0);
    for (int column = 1; column <= FilmRow::kTextColumns; ++column)
    {
        const QString expected = column == 13   ? QStringLiteral("700123")
                                 : column == 12 ? QStringLiteral("f11")
                                                : QStringLiteral("f%1").arg(column - 1);
        EXPECT_EQ(row.Cell(column), expected) << "column " << column;
    }
    EXPECT_EQ(row.Cell(18), QStringLiteral("41"));
}

// A null value, an empty text and a field not given at all end up alike, as an empty cell. With
// field 16 missing the film isn't lent, so the row has no colour of its own.
TEST_F(FilmRowBuilderTest, NullAndEmptyGiveEmptyCellsAndAnEmptyLabel)
{
    const FilmRow row = Row(0, {{0, QVariant()}, {1, QString()}, {2, QStringLiteral("Drama")}});
    EXPECT_EQ(row.Cell(1), QString());
    EXPECT_EQ(row.Cell(2), QString());
    EXPECT_EQ(row.Cell(3), QStringLiteral("Drama"));
    for (int column = 4; column <= 17; ++column)
        EXPECT_TRUE(row.Cell(column).isEmpty()) << column;
    EXPECT_FALSE(row.hasForeColor);
}

TEST_F(FilmRowBuilderTest, FrameRateTakesTheSystemDecimalMark)
{
    struct Case
    {
        const char *stored;
        const char *shown;
    };
    // Points and commas alike become the system mark, wherever they stand: "1,234.5" turns into
    // "1,234,5".
    const Case cases[] = {
        {"25.000", "25,000"}, {"29,97", "29,97"}, {"1,234.5", "1,234,5"}, {"25", "25"}};
    for (const Case &c : cases)
        EXPECT_EQ(Row(0, {{11, QString::fromLatin1(c.stored)}}).Cell(12),
                  QString::fromLatin1(c.shown))
            << c.stored;
    SetDecimalSeparator(QStringLiteral("."));
    EXPECT_EQ(Row(0, {{11, QStringLiteral("23,976")}}).Cell(12), QStringLiteral("23.976"));
}

// The colour is the list's XOR 0x004080. For 0x123456 that is 0x34 ^ 0x40 = 0x74 and 0x56 ^ 0x80 =
// 0xD6, with 0x12 unchanged. An empty field 16 gives no colour.
TEST_F(FilmRowBuilderTest, LentFilmsAreRecolouredByXor)
{
    struct Case
    {
        uint32_t list;
        uint32_t lent;
    };
    const Case cases[] = {
        {0x000000, 0x004080}, {0xFFFFFF, 0xFFBF7F}, {0x004080, 0x000000}, {0x123456, 0x1274D6}};
    for (const Case &c : cases)
    {
        const FilmRow lent = Row(0, {{16, QStringLiteral("Ivanov")}}, c.list);
        EXPECT_TRUE(lent.hasForeColor);
        EXPECT_EQ(lent.foreColor, c.lent) << std::hex << c.list;
        EXPECT_FALSE(Row(0, {{16, QString()}}, c.list).hasForeColor);
    }
}

} // namespace
