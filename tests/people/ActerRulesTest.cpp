/*
 * Checks the rules behind the list of people and the marking of films by direct calls, with no
 * main window. Small name lists go through Fill into an ActerListModel and are read back by row or
 * by search, while a large list is held against an order worked out separately with QCollator.
 * Marking runs on FakeFilms, which keeps texts and icons in memory, so marking, counting and
 * clearing act on the same icon vector. Reading cards is the exception: it uses a real people file
 * written from the template.
 */
#include "TestSupport.h"
#include "StatusValues.h"
#include "app/PageLinks.h"
#include "people/ActerList.h"
#include "people/FilmMarking.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace
{

QStringList Names(const ActerListModel &list)
{
    QStringList names;
    for (int row = 0; row < list.Count(); ++row)
        names << list.Entry(row).name;
    return names;
}

// Positions count from 1 in the order given, as record positions do, so a test can tell where a
// name stood before the model sorted it.
void Fill(ActerListModel &list, const QStringList &names)
{
    std::vector<ActerEntry> entries;
    int32_t pos = 0;
    for (const QString &name : names)
        entries.push_back({name, ++pos});
    list.Rebuild(std::move(entries));
}

// Director and cast texts in list order; icons as set.
class FakeFilms : public FilmMarkLink
{
public:
    // The first text of a pair is the director, the second the cast.
    std::vector<std::pair<QString, QString>> films;
    // Empty until the first SetFilmIcons, and FilmIcon then answers 0, so a fresh list counts as
    // unmarked. Once set, it needs one entry per film, because FilmIcon indexes it without a
    // check.
    std::vector<uint8_t> icons;
    int fills = 0;
    int FilmCount() const override { return int(films.size()); }
    void FillFilmList() override { ++fills; }
    QStringView FilmDirector(int i) const override { return films[size_t(i)].first; }
    QStringView FilmCast(int i) const override { return films[size_t(i)].second; }
    uint8_t FilmIcon(int i) const override { return icons.empty() ? 0 : icons[size_t(i)]; }
    void SetFilmIcons(const std::vector<uint8_t> &set) override { icons = set; }
};

} // namespace

TEST(CutFirstWord, CutsAtTheFirstBlankAndTrims)
{
    struct Case
    {
        const char *text, *word, *rest;
    } cases[] = {
        {"  Иван  Петров  ", "Иван", "Петров"},
        {"Иван", "Иван", ""},
        {"   ", "", ""},
        {"", "", ""},
        {"a b c", "a", "b c"},
        {"Петров / Petrov", "Петров", "/ Petrov"},
    };
    for (const Case &c : cases)
    {
        // CutFirstWord returns the word and leaves the rest in its argument, so the text must be a
        // variable, and the rest can be checked only after the call. "a b c" returns "a" and
        // leaves "b c".
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CutFirstWord(text), QString::fromUtf8(c.word)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(ActerWordList, BlanksCharactersBelowAAndStopsAtAnEmptyWord)
{
    // Words are split at blanks first and cleaned afterwards. "Петров/Petrov" is therefore one
    // word with a blank inside, while in "Петров / Petrov" the lone slash cleans to nothing and
    // ends the list before "Petrov". In the same way "1976" hides the "Петров" behind it, and
    // "2nd" loses its digit and stays as "nd".
    struct Case
    {
        const char *name;
        QStringList words;
    } cases[] = {
        {"Петров / Petrov", {QString::fromUtf8("Петров")}},
        {"Петров/Petrov", {QString::fromUtf8("Петров Petrov")}},
        {"Smith Jr. 2nd", {QStringLiteral("Smith"), QStringLiteral("Jr"), QStringLiteral("nd")}},
        {"  Иван   Петров ", {QString::fromUtf8("Иван"), QString::fromUtf8("Петров")}},
        {"(Иван) 1976 Петров", {QString::fromUtf8("Иван")}},
        {"Жан-Поль Бельмондо", {QString::fromUtf8("Жан Поль"), QString::fromUtf8("Бельмондо")}},
        {"", {}},
        {"123", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActerWordList(QString::fromUtf8(c.name)), c.words) << c.name;
}

TEST(TidyActerName, LineBreaksBecomeCommasAndTrailingSeparatorsGo)
{
    // The inner line break turns into a comma and a blank; the one at the end would leave a
    // dangling separator, which is cut off.
    EXPECT_EQ(TidyActerName(QString::fromUtf8("Иван\r\nПетров\r\n")), QString::fromUtf8("Иван, Петров"));
    EXPECT_EQ(TidyActerName(QStringLiteral("  Smith.")), QStringLiteral("Smith"));
    EXPECT_EQ(TidyActerName(QStringLiteral("   ")), QString());
}

TEST(ActerListModel, SortsByNameIgnoringCaseAndKeepsEqualNamesInRecordOrder)
{
    ActerListModel list;
    Fill(list, {QString::fromUtf8("петров"), QStringLiteral("bob"),
                                        QString::fromUtf8("Иванов"), QStringLiteral("Alice"),
                                        QString::fromUtf8("Петров"), QString(),
                                        QString::fromUtf8("петров")});
    // The empty name sorts before all others, so row 0 is the card at position 6.
    EXPECT_EQ(Names(list), (QStringList{QString(), QStringLiteral("Alice"), QStringLiteral("bob"),
                                        QString::fromUtf8("Иванов"), QString::fromUtf8("петров"),
                                        QString::fromUtf8("Петров"), QString::fromUtf8("петров")}));
    // Equal names (case ignored) stay in record order: positions 1, 5, 7.
    EXPECT_EQ(list.Entry(4).recPos, 1);
    EXPECT_EQ(list.Entry(5).recPos, 5);
    EXPECT_EQ(list.Entry(6).recPos, 7);
    // Position 4 is Alice, who sorts to row 1. A position that no entry has gives -1.
    EXPECT_EQ(list.RowOfPosition(4), 1);
    EXPECT_EQ(list.RowOfPosition(99), -1);
    // Column 1 shows the record position as text, column 0 the name.
    EXPECT_EQ(list.data(list.index(1, 1)).toString(), QStringLiteral("4"));
    EXPECT_EQ(list.data(list.index(1, 0)).toString(), QStringLiteral("Alice"));
}

TEST(LowerActerName, LowersAsToLowerDoes)
{
    // Every character of the quick ranges, alone and inside a name, and names
    // that leave the quick ranges.
    QStringList names;
    // Starts at 1 because the null character lies outside the quick ranges; it is added below,
    // alone and between two letters.
    for (char16_t c = 1; c < 0x80; ++c)
        names << QString(QChar(c));
    for (char16_t c = 0x400; c < 0x460; ++c)
        names << QString(QChar(c)) << QString::fromUtf8("Ёж ") + QChar(c) + QStringLiteral("Z9");
    names << QString() << QString::fromUtf8("ПЁТР Иванович") << QStringLiteral("O'NEIL, John-Paul")
          << QString::fromUtf8("ÉMILE Zola") << QString::fromUtf8("ΣΊΣΥΦΟΣ") << QString::fromUtf8("Straße")
          << QString::fromUtf8("Ѐxyz Ґанна") << QString::fromUtf8("Ivan 😀 ПЕТРОВ") << QString(QChar(0))
          << QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    for (const QString &name : names)
    {
        // Starts as true, so a name that leaves the quick ranges passes only if LowerActerName
        // itself writes false.
        bool simple = true;
        EXPECT_EQ(LowerActerName(name, &simple), name.toLower()) << qPrintable(name);
        // The quick ranges restated independently of the code under test: 1 to 0x7F and 0x400 to
        // 0x45F. An empty name counts as quick, since all_of holds for no characters. "Ѐxyz Ґанна"
        // does not: Ѐ is 0x400, but Ґ is 0x490.
        const bool quick = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return (c.unicode() > 0 && c.unicode() < 0x80) || (c.unicode() >= 0x400 && c.unicode() < 0x460);
        });
        EXPECT_EQ(simple, quick) << qPrintable(name);
    }
}

namespace
{

// A large varied register: Cyrillic and Latin in every letter case, ё and е,
// digits, punctuation and blanks, letters outside the quick ranges, and many
// equal names (in any case) whose record order must hold.
std::vector<ActerEntry> VariedNames(int count)
{
    const QStringList parts = {
        QString::fromUtf8("Ёлкин"), QString::fromUtf8("елкин"), QString::fromUtf8("ёлкин"),
        QString::fromUtf8("ЕЛКИН"), QString::fromUtf8("Петров"), QString::fromUtf8("петров"),
        QString::fromUtf8("Пётр"), QString::fromUtf8("Петр"), QStringLiteral("Smith"),
        QStringLiteral("smith"), QStringLiteral("SMITH"), QStringLiteral("O'Brien"),
        QStringLiteral("Obrien"), QStringLiteral("de la Cruz"), QStringLiteral("De-La-Cruz"),
        QStringLiteral("2 Unlimited"), QStringLiteral("10cc"), QStringLiteral("(группа)"),
        QString::fromUtf8("Жанна д'Арк"), QString::fromUtf8("Ясин"), QString::fromUtf8("ясин, мл."),
        QStringLiteral("Zz"), QStringLiteral("Aa"), QStringLiteral(" "), QString(),
        QString::fromUtf8("Ґанна"), QString::fromUtf8("Іван"), QString::fromUtf8("ЇЖАК"),
        QString::fromUtf8("Ѕ"), QStringLiteral("_x_"), QStringLiteral("A.B."), QStringLiteral("#1")};
    const QStringList rare = {QString::fromUtf8("Émile"), QString::fromUtf8("Straße"),
                              QString::fromUtf8("Σοφία"), QString::fromUtf8("李")};
    std::vector<ActerEntry> entries;
    // A fixed seed gives the same names on every run, so a failing row can be found again.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        // The product wraps at 32 bits, which is well defined for unsigned numbers. The low eight
        // bits are dropped because they repeat after a short cycle in a generator of this kind.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int n = 0; n < count; ++n)
    {
        // One part, in about two of three names a second one, and in about one of four a number
        // below 120. With so few parts and thousands of names, many come out equal.
        QString name = parts[int(next(uint32_t(parts.size())))];
        if (next(3) != 0)
            name += QLatin1Char(' ') + parts[int(next(uint32_t(parts.size())))];
        if (next(4) == 0)
            name += QLatin1Char(' ') + QString::number(next(120));
        entries.push_back({name, n + 1});
    }
    // One name outside the quick ranges in a list of its own kind.
    entries[size_t(count / 2)].name = rare[0];
    return entries;
}

// The collator's own order: one key per lower-cased name, a stable sort.
std::vector<std::pair<QString, int32_t>> CollatorOrder(std::vector<ActerEntry> entries, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    // keys[i] belongs to entries[i]. The sort below moves indexes only, so this pairing holds
    // until the result is built.
    for (const ActerEntry &entry : entries)
        keys.push_back(collator.sortKey(entry.name.toLower()));
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so names with equal keys keep their index order, which is the record order the model
    // must keep too.
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::pair<QString, int32_t>> sorted;
    for (size_t i : order)
        sorted.emplace_back(entries[i].name, entries[i].recPos);
    return sorted;
}

} // namespace

TEST(ActerListModel, ALargeListKeepsTheCollatorsOrder)
{
    struct Case
    {
        const char *locale;
        bool rare; // keep the name outside the quick ranges
    };
    // C takes the code point order (with and without a name that needs
    // toLower); the others take keys made on several threads.
    for (const Case &c : {Case{"C", false}, Case{"C", true}, Case{"ru_RU", true}, Case{"en_US", false}})
    {
        const QLocale locale(QString::fromLatin1(c.locale));
        std::vector<ActerEntry> entries = VariedNames(12000);
        // VariedNames puts its rare name at count / 2, which is 6000 for 12000 entries. A change
        // to the count must change this index as well. The record position stays as it was.
        if (!c.rare)
            entries[6000].name = QString::fromUtf8("Ёлкин");
        // Must come before Rebuild, which is handed the entries by move; CollatorOrder works on
        // its own copy.
        const auto expected = CollatorOrder(entries, locale);
        ActerListModel list(nullptr, locale);
        list.Rebuild(std::move(entries));
        // Stops the test on a different size, because the loop below indexes the expected rows by
        // the model's rows.
        ASSERT_EQ(size_t(list.Count()), expected.size());
        int wrong = 0;
        for (int row = 0; row < list.Count(); ++row)
        {
            const auto &want = expected[size_t(row)];
            // The lowered name is checked with the rest, as it has to travel with its entry when
            // the list is sorted.
            if (list.Entry(row).name != want.first || list.Entry(row).recPos != want.second ||
                list.LowerName(row) != want.first.toLower())
            {
                // Only the first wrong row is described; one misplaced entry can shift thousands
                // of rows after it.
                if (++wrong == 1)
                    ADD_FAILURE() << c.locale << " row " << row << ": " << qPrintable(list.Entry(row).name)
                                  << " #" << list.Entry(row).recPos << ", want " << qPrintable(want.first)
                                  << " #" << want.second;
            }
        }
        EXPECT_EQ(wrong, 0) << c.locale;
    }
}

TEST(ActerListModel, SearchesIgnoreLetterCase)
{
    ActerListModel list;
    Fill(list, {QString::fromUtf8("Сидоров"), QString::fromUtf8("Иванов Иван"),
                                        QString::fromUtf8("Давид Иволгин"), QString::fromUtf8("Иван Петров")});
    // List order: Давид Иволгин, Иван Петров, Иванов Иван, Сидоров.
    EXPECT_EQ(FirstRowContaining(list, QString::fromUtf8("ИВ")), 0);
    // Row 0 holds "ив" in "Иволгин" but not "иван", so the longer text moves the hit to row 1.
    EXPECT_EQ(FirstRowContaining(list, QString::fromUtf8("иван")), 1);
    // An empty text occurs in any name and so finds the first row, whereas a name without words is
    // similar to none, as the last check shows.
    EXPECT_EQ(FirstRowContaining(list, QString()), 0);
    EXPECT_EQ(FirstRowContaining(list, QStringLiteral("zz")), -1);
    EXPECT_EQ(LastRowContaining(list, QString::fromUtf8("ИВАН")), 2);
    EXPECT_EQ(LastRowContaining(list, QStringLiteral("zz")), -1);
    // Every word of the name must occur; the order of the words does not count.
    EXPECT_EQ(SimilarNameRows(list, QString::fromUtf8("иван")), (std::vector<int>{1, 2}));
    EXPECT_EQ(SimilarNameRows(list, QString::fromUtf8("Петров  Иван")), (std::vector<int>{1}));
    // Both words occur in the list, but not together in one name.
    EXPECT_EQ(SimilarNameRows(list, QString::fromUtf8("Иван Сидоров")), std::vector<int>{});
    EXPECT_EQ(SimilarNameRows(list, QStringLiteral("  ")), std::vector<int>{});
}

TEST(ReadActerEntries, ListsEveryCardInKeyOrderAndRemembersTheLastEqualName)
{
    const QString path = TestPath("people.mdb");
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
    ASSERT_TRUE(rs);
    // With the blank card at position 1, these take 2 to 6: Ann 2, no name 3, Bob 4, Ann 5, ann 6.
    for (const QVariant &name : {QVariant(QStringLiteral("Ann")), QVariant(), QVariant(QStringLiteral("Bob")),
                                 QVariant(QStringLiteral("Ann")), QVariant(QStringLiteral("ann"))})
    {
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, name);
        ASSERT_TRUE(rs->Update());
    }
    // The template's own blank card comes first.
    int32_t pos = 99;
    const std::vector<ActerEntry> entries = ReadActerEntries(*rs, QStringLiteral("Ann"), pos);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[2].name, QString());
    EXPECT_EQ(entries[5].recPos, 6);
    EXPECT_EQ(pos, 5); // exact case: "ann" does not count
    // Reading leaves the cursor behind the last card, so the test has to call MoveFirst before it
    // reads fields again.
    EXPECT_TRUE(rs->IsEOF());
    // A name that is not found leaves the caller's position untouched.
    pos = 7;
    ReadActerEntries(*rs, QStringLiteral("Nobody"), pos);
    EXPECT_EQ(pos, 7);
    rs->MoveFirst();
    // Two steps from the first card lead to the third, whose name is null and whose Bio was not
    // set; both read as empty text.
    rs->Move(2);
    EXPECT_EQ(ActerFieldText(*rs, QStringLiteral("Name")), QString());
    EXPECT_EQ(ActerFieldText(*rs, QStringLiteral("Bio")), QString());
}

TEST(FilmMarking, EveryWordMustOccurInDirectorOrCastAsASubstring)
{
    FakeFilms films;
    films.films = {
        {QString::fromUtf8("Иван Грозный"), QString::fromUtf8("Петров Сергей")}, // one each side
        {QString(), QString::fromUtf8("ИВАНОВ, петрова")},                      // substrings, any case
        {QString::fromUtf8("Иван"), QString()},                                 // one word only
        {QString(), QString()},
        {QString::fromUtf8("Петров"), QString::fromUtf8("Иван")},
    };
    std::vector<int32_t> shown;
    // The last argument is the least time between two reports; 0 asks for one after each film.
    const int32_t marked = MarkFilmsWithWords(
        films, {QString::fromUtf8("Иван"), QString::fromUtf8("Петров")},
        [&shown](int32_t n) { shown.push_back(n); }, 0);
    // Films 1, 2 and 5 hold both words. The third lacks "Петров" and the fourth has no text, so
    // the count stands still at 2 for them.
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(films.icons, (std::vector<uint8_t>{1, 1, 0, 0, 1}));
    EXPECT_EQ(MarkedFilmCount(films), 3);
    // Told after every film, and once more at the end.
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 2, 2, 3, 3}));
    // A word with a blank inside may span the director and the cast.
    EXPECT_EQ(MarkFilmsWithWords(films, {QString::fromUtf8("Грозный Петров")}, {}, 0), 1);
    ClearFilmMarks(films);
    EXPECT_EQ(MarkedFilmCount(films), 0);
}

TEST(FilmMarking, ALargeRunTellsItsCountAtMostEveryFiftyMilliseconds)
{
    FakeFilms films;
    for (int i = 0; i < 30000; ++i)
        films.films.push_back({QStringLiteral("Director %1").arg(i),
                               i % 3 == 0 ? QStringLiteral("Smith, Jones") : QStringLiteral("Brown")});
    int calls = 0;
    // No real count is negative, so -1 would show that nothing was told.
    int32_t last = -1;
    // No interval is given here, so the default one applies.
    const int32_t marked = MarkFilmsWithWords(films, {QStringLiteral("smith")}, [&](int32_t n) {
        ++calls;
        last = n;
    });
    // Every third of the 30000 films has Smith in its cast.
    EXPECT_EQ(marked, 10000);
    // The closing report carries the full count, however many reports were held back before it.
    EXPECT_EQ(last, 10000);
    // At fifty milliseconds apart, a hundred reports would need about five seconds, far longer
    // than this run should take.
    EXPECT_LT(calls, 100);
}

TEST(FilmMarking, CountTextHasOneOrTwoBlanks)
{
    // The flag chooses two blanks before the number, without it there is one.
    EXPECT_EQ(MarkCountText(QString::fromUtf8("Помечено:"), 3, true), QString::fromUtf8("Помечено:  3"));
    EXPECT_EQ(MarkCountText(QString::fromUtf8("Помечено:"), 3, false), QString::fromUtf8("Помечено: 3"));
}

TEST(FitScrollAxis, OverflowInPixelsAndALargeChangePerViewport)
{
    // The range is the overflow in whole pixels: 600 - 249 = 351. The large change divides it by
    // the number of viewports in it plus one: 351 / 249 + 1 = 2, and 351 / 2 = 175, rounded down.
    // A picture smaller than the viewport gives 0, not a negative range.
    struct Case
    {
        int picture, inner, perPixel;
        bool visible;
        int max, large;
    } cases[] = {
        {600 * 15, 249 * 15, 15, true, 351, 175},  // 351 \ (351 \ 249 + 1)
        {249 * 15, 249 * 15, 15, false, 0, 0},     // exactly fits
        {249 * 15 + 14, 249 * 15, 15, false, 0, 0}, // less than a pixel over
        {250 * 15, 249 * 15, 15, true, 1, 1},
        {40 * 15, 249 * 15, 15, false, 0, 0},
        {1200 * 15, 100 * 15, 15, true, 1100, 91}, // 1100 \ 12
    };
    for (const Case &c : cases)
    {
        const ScrollAxisFit fit = FitScrollAxis(c.picture, c.inner, c.perPixel);
        EXPECT_EQ(fit.visible, c.visible) << c.picture;
        EXPECT_EQ(fit.max, c.max) << c.picture;
        EXPECT_EQ(fit.largeChange, c.large) << c.picture;
    }
}
