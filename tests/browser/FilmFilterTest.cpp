/*
 * Checks how filter boxes collect distinct entries from film fields and how the texts set in the
 * boxes decide which rows are kept. One box's filler is tried on fixed values, then against
 * QuadraticFill, a slow reference that compares items with entries one by one. The filler for the
 * whole set of boxes is in turn compared with single fillers given the same values. KeptRows is
 * tried apart from these, on three small rows. The random values come from fixed seeds, so a
 * failing run can be repeated.
 */
#include "RowFixtures.h"

#include "browser/FilmFilter.h"
#include "platform/MainMod.h"

#include <QCollator>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace RowFixtures;
using FilmFilter::Split;

namespace
{

// The item is returned and the argument is cut down to what follows the comma. Blanks at the ends
// of the whole text and after the comma go, but "Drama , Comedy ,War" yields "Drama " with its
// blank. Only one comma is consumed, so "a,,b" leaves ",b" and the next cut gives an empty item.
TEST(FilmFilterTest, CutFirstItemKeepsTheBlankBeforeTheComma)
{
    struct Case
    {
        const char *text;
        const char *item;
        const char *rest;
    };
    const Case cases[] = {{"  Drama  ", "Drama", ""},
                          {"Drama, Comedy", "Drama", "Comedy"},
                          {"Drama , Comedy ,War", "Drama ", "Comedy ,War"},
                          {",Comedy", "", "Comedy"},
                          {"", "", ""},
                          {"a,,b", "a", ",b"}};
    for (const Case &c : cases)
    {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FilmFilter::CutFirstItem(text), QString::fromLatin1(c.item)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}

TEST(FilmFilterTest, BoxesSplitAsTheirFieldsAsk)
{
    // Both separators split here, and the first spelling met is the one kept: "драма" from the
    // second value adds nothing beside "Драма". The empty value adds no entry.
    FilmFilter::BoxFiller genre(Split::SemicolonAndComma);
    genre.Add(QStringLiteral("Боевик; Драма"));
    genre.Add(QStringLiteral("драма, комедия"));
    genre.Add(QString());
    EXPECT_EQ(genre.InOrder(), QStringList({"Боевик", "Драма", "комедия"}));

    // With commas alone, "640x480; 720x576" stays one entry, and "640X480; 720X576" in the second
    // value is the same entry ignoring case.
    FilmFilter::BoxFiller format(Split::Comma);
    format.Add(QStringLiteral("640x480; 720x576"));
    format.Add(QStringLiteral("320x240, 640X480; 720X576"));
    EXPECT_EQ(format.InOrder(), QStringList({"640x480; 720x576", "320x240"}));

    // The comma is part of the value here, so the repeated "25, 30" gives a single entry rather
    // than two numbers.
    FilmFilter::BoxFiller fps(Split::Whole);
    fps.Add(QStringLiteral("25, 30"));
    fps.Add(QStringLiteral("25, 30"));
    EXPECT_EQ(fps.InOrder(), QStringList({"25, 30"}));

    FilmFilter::BoxFiller cast(Split::None);
    cast.Add(QStringLiteral("Ivanov"));
    EXPECT_TRUE(cast.InOrder().isEmpty());
}

// The box filling as first designed: every item is compared with every entry.
QStringList QuadraticFill(const QStringList &values, Split split)
{
    QStringList entries;
    for (QString value : values)
    {
        // Changes only the loop's own copy, so the caller's values can be used again for the next
        // split.
        if (split == Split::SemicolonAndComma)
            SemicolonToComma(value);
        // The body runs once even for an empty value; its empty item then counts as present and
        // adds nothing.
        do
        {
            // Offered entries are trimmed.
            const QString item =
                (split == Split::Whole ? value : FilmFilter::CutFirstItem(value)).trimmed();
            // CutFirstItem is not called for a whole value, so nothing else shortens it; without
            // the clear the loop would not end.
            if (split == Split::Whole)
                value.clear();
            bool present = item.isEmpty();
            for (const QString &entry : entries)
                present = present || entry.compare(item, Qt::CaseInsensitive) == 0;
            if (!present)
                entries << item;
        } while (!value.isEmpty());
    }
    return entries;
}

TEST(FilmFilterTest, FillingGivesTheEntriesOfTheQuadraticFilling)
{
    // The words differ in case, carry blanks at either end or are empty, so joining them produces
    // repeats, untrimmed items and empty items between separators.
    const QStringList words = {"Драма", "драма",  "ДРАМА",   "Comedy", "comedy", "War",
                               "Ужасы", "Sci-Fi", " sci-fi", "Драма ", ""};
    QRandomGenerator random(12345);
    QStringList values;
    for (int i = 0; i < 3000; ++i)
    {
        QString value;
        // Zero to three words are joined; zero gives an empty value. Both separators can occur in
        // one value, which the three splits then cut differently.
        const int n = random.bounded(4);
        for (int k = 0; k < n; ++k)
        {
            value += words[random.bounded(words.size())];
            if (k + 1 < n)
                value += random.bounded(2) ? QStringLiteral(", ") : QStringLiteral(";");
        }
        values << value;
    }
    for (Split split : {Split::SemicolonAndComma, Split::Comma, Split::Whole})
    {
        FilmFilter::BoxFiller filler(split);
        for (const QString &value : values)
            filler.Add(value);
        EXPECT_EQ(filler.InOrder(), QuadraticFill(values, split)) << static_cast<int>(split);
    }
}

TEST(FilmFilterTest, SortedEntriesFollowTheCollationIgnoringCase)
{
    FilmFilter::BoxFiller filler(Split::Comma);
    // Plain code point order would put both capitalised words first: Абсурд, Фантастика, боевик,
    // вестерн.
    filler.Add(QStringLiteral("Фантастика, боевик, Абсурд, вестерн"));
    EXPECT_EQ(filler.Sorted(QLocale(QLocale::Russian)),
              QStringList({"Абсурд", "боевик", "вестерн", "Фантастика"}));
}

TEST(FilmFilterTest, RecordsFillEveryBoxFromItsField)
{
    // The separator is shared state outside this test, so it is put back as soon as the entries
    // are made. The comma is what turns "25.000" into the entry "25,000".
    const QString kept = DecimalSeparator();
    SetDecimalSeparator(QStringLiteral(","));
    FilmFilter::BoxesFiller filler;
    const QList<QVariantList> records = {
        {"Драма;Война", "СССР, США", "Бондарчук", "1965;1967", "720x576", "MP3", "25.000", "1,2",
         "XviD"},
        {"война", QVariant(), "Тарковский", "1972", "640x480", "AC3", "23.976", "3", "DivX"}};
    // Position k names the field held in record[k], so field 2 reads the genres and field 14 the
    // last value. A field not listed gets an invalid QVariant. Box 4 has no value among these and
    // stays empty, which is why boxes 5 to 9 match positions 4 to 8.
    const int fields[] = {2, 4, 6, 3, 9, 10, 11, 13, 14};
    for (const QVariantList &record : records)
        filler.AddRecord([&](int field) {
            for (int k = 0; k < 9; ++k)
                if (fields[k] == field)
                    return record[k];
            return QVariant();
        });
    const FilmFilter::BoxEntries entries = filler.Sorted(QLocale(QLocale::Russian));
    SetDecimalSeparator(kept);
    EXPECT_EQ(entries[0], QStringList({"Война", "Драма"}));
    EXPECT_EQ(entries[1], QStringList({"СССР", "США"}));
    EXPECT_EQ(entries[2], QStringList({"Бондарчук", "Тарковский"}));
    EXPECT_EQ(entries[3], QStringList({"1965", "1967", "1972"}));
    EXPECT_TRUE(entries[4].isEmpty());
    EXPECT_EQ(entries[5], QStringList({"640x480", "720x576"}));
    EXPECT_EQ(entries[6], QStringList({"AC3", "MP3"}));
    EXPECT_EQ(entries[7], QStringList({"23,976", "25,000"}));
    EXPECT_EQ(entries[8], QStringList({"1", "2", "3"}));
    EXPECT_EQ(entries[9], QStringList({"DivX", "XviD"}));
}

// Boxes large enough to be filled on threads of their own give what each
// box's filler gives alone, small ones beside them too.
TEST(FilmFilterTest, LargeBoxesFilledTogetherGiveWhatEachGivesAlone)
{
    QRandomGenerator random(777);
    std::array<QVariantList, FilmFilter::kBoxCount> values;
    for (int b = 0; b < FilmFilter::kBoxCount; ++b)
    {
        // Boxes 0, 3, 6 and so on get 50 values, the others thousands: 3100 for box 1, 3200 for
        // box 2.
        const int count = b % 3 == 0 ? 50 : 3000 + 100 * b;
        for (int i = 0; i < count; ++i)
        {
            // Drawing n from the range of count repeats some numbers, and its parity picks the
            // case of the first letter, so entries equal except for case must be merged. The text
            // holds both a semicolon and a comma, so the split of the box matters.
            const int n = random.bounded(count);
            values[size_t(b)].append(QStringLiteral("%1 Box%2 ;ящик %3, N%4")
                                         .arg(n % 2 ? "Ё" : "ё")
                                         .arg(b)
                                         .arg(random.bounded(40))
                                         .arg(n));
        }
    }
    const QLocale russian(QLocale::Russian);
    FilmFilter::BoxesFiller together(false);
    const FilmFilter::BoxEntries entries = together.AddAndSort(values, russian);
    for (int b = 0; b < FilmFilter::kBoxCount; ++b)
    {
        // Takes the split from the same table, so a difference in the result can only come from
        // filling the boxes together.
        FilmFilter::BoxFiller alone(FilmFilter::Boxes()[size_t(b)].split);
        for (const QVariant &value : values[size_t(b)])
            alone.Add(value.toString());
        EXPECT_EQ(entries[size_t(b)], alone.Sorted(russian)) << b;
        if (FilmFilter::Boxes()[size_t(b)].field >= 0 && b % 3 != 0)
        {
            // Makes sure the large boxes stayed large after repeats were merged; otherwise the
            // comparison would say little about big boxes. A box with a negative field is left out
            // of this size check, but not of the comparison.
            EXPECT_GT(entries[size_t(b)].size(), 2000) << b;
        }
    }
    // AddAndSort leaves its entries in the filler, so sorting again gives the same lists.
    EXPECT_EQ(together.Sorted(russian), entries);
}

// A row is kept when each box with text finds it somewhere in its cell, ignoring case; empty boxes
// ask nothing. "ДРАМ" keeps rows 0 and 2, and adding "ссср" then drops row 2, whose country is
// "Франция".
TEST(FilmFilterTest, EveryNonEmptyBoxMustBeContainedInItsCell)
{
    std::vector<FilmRow> rows = {
        Row(0, {{2, "Драма, Война"}, {4, "СССР"}, {7, "Тихонов, Бондарчук"}, {11, "25"}}),
        Row(1, {{2, "Комедия"}, {4, "СССР, США"}, {7, "Никулин"}, {11, "25"}}),
        Row(2, {{2, "драма"}, {4, "Франция"}, {7, "Бельмондо"}, {11, "30"}}),
    };
    FilmFilter::BoxTexts texts;
    EXPECT_EQ(FilmFilter::KeptRows(rows, texts), std::vector<bool>({true, true, true}));
    texts[0] = QStringLiteral("ДРАМ");
    EXPECT_EQ(FilmFilter::KeptRows(rows, texts), std::vector<bool>({true, false, true}));
    texts[1] = QStringLiteral("ссср");
    EXPECT_EQ(FilmFilter::KeptRows(rows, texts), std::vector<bool>({true, false, false}));
    // Clears the earlier texts, since they would still have to match. Box 4 looks in cell 7.
    texts = {};
    texts[4] = QStringLiteral("никулин");
    EXPECT_EQ(FilmFilter::KeptRows(rows, texts), std::vector<bool>({false, true, false}));
    texts = {};
    texts[7] = QStringLiteral("25");
    EXPECT_EQ(FilmFilter::KeptRows(rows, texts), std::vector<bool>({true, true, false}));
}

} // namespace
