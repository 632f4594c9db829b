/*
 * Checks the text search of the film list, in one column or in the annotations. The typed text
 * first goes through Needle, and texts are then compared in upper case, so case doesn't matter.
 * Both searches take the row after which to start and answer the row found or -1. Upper-casing can
 * lengthen a text, as "ß" becomes "SS", so the later tests check that places are still right and
 * that the fast comparison agrees with Qt's full upper-casing.
 */
#include "RowFixtures.h"

#include "browser/FilmSearch.h"

#include <gtest/gtest.h>

using namespace RowFixtures;

namespace
{

// Choices 0 to 4 map to columns out of numerical order. Anything else, such as 5 or the -1 of an
// empty choice, gives 0, which is no column since they count from 1.
TEST(FilmSearchTest, ChooserDataPicksTheColumn)
{
    const FilmSearch::SubItems sub;
    EXPECT_EQ(FilmSearch::ColumnOf(0, sub), 1);
    EXPECT_EQ(FilmSearch::ColumnOf(1, sub), 2);
    EXPECT_EQ(FilmSearch::ColumnOf(2, sub), 7);
    EXPECT_EQ(FilmSearch::ColumnOf(3, sub), 8);
    EXPECT_EQ(FilmSearch::ColumnOf(4, sub), 3);
    EXPECT_EQ(FilmSearch::ColumnOf(5, sub), 0);
    EXPECT_EQ(FilmSearch::ColumnOf(-1, sub), 0);
}

TEST(FilmSearchTest, LowerCaseFindsCapitalsAndPiecesOfWords)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *typed;
        bool found;
    };
    // An empty text matches nothing, not even an empty needle, while an empty needle matches any
    // text that has a character. "Straße" is found by "STRASSE" because both become the same in
    // upper case.
    const Case cases[] = {{u"ТЕРМИНАТОР 2", u"минат", true},
                          {u"Star Wars", u"wars", true},
                          {u"Star Wars", u"trek", false},
                          {u"", u"a", false},
                          {u"", u"", false},
                          {u"abc", u"", true},
                          {u"Straße", u"STRASSE", true}};
    for (const Case &c : cases)
        EXPECT_EQ(FilmSearch::Matches(QString::fromUtf16(c.text),
                                      FilmSearch::Needle(QString::fromUtf16(c.typed))),
                  c.found)
            << QString::fromUtf16(c.text).toStdString();
}

// The search begins one row below the given one, so -1 includes row 0, and passing the last hit
// finds the next. After row 2 the answer is -1, though row 0 would match again.
TEST(FilmSearchTest, ColumnSearchStartsAfterTheGivenRowAndNeverWraps)
{
    // Field 6 is column 7. The last check searches column 1 instead, where RowsWith has put titles
    // with the row's number.
    const auto rows = RowsWith(6, {"Spielberg", "Nolan", "spielberg, Lucas", "Cameron"});
    const QString needle = FilmSearch::Needle(QStringLiteral("spiel"));
    EXPECT_EQ(FilmSearch::FindInColumn(rows, 7, needle, -1), 0);
    EXPECT_EQ(FilmSearch::FindInColumn(rows, 7, needle, 0), 2);
    EXPECT_EQ(FilmSearch::FindInColumn(rows, 7, needle, 2), -1);
    EXPECT_EQ(FilmSearch::FindInColumn(rows, 1, FilmSearch::Needle(QStringLiteral("FILM 3")), -1),
              3);
}

TEST(FilmSearchTest, AnnotationSearchSkipsEmptyAnnotationsAndGivesThePosition)
{
    const QStringList annotations = {QString(), QStringLiteral("A story of a robot."),
                                     QStringLiteral("Robots everywhere, robots!")};
    const auto annotationOf = [&](int row) { return annotations[row]; };
    const QString needle = FilmSearch::Needle(QStringLiteral("robot"));
    int position = 0;
    // Row 0 is empty and is passed over. In row 1 "robot" follows 13 characters, so the position
    // is 14: it counts from 1.
    EXPECT_EQ(FilmSearch::FindInAnnotation(3, annotationOf, needle, -1, &position), 1);
    EXPECT_EQ(position, 14);
    EXPECT_EQ(FilmSearch::FindInAnnotation(3, annotationOf, needle, 1, &position), 2);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(FilmSearch::FindInAnnotation(3, annotationOf, needle, 2, &position), -1);
    // An empty needle stops at the first annotation that has text, which is row 1 and not the
    // empty row 0.
    EXPECT_EQ(FilmSearch::FindInAnnotation(3, annotationOf, QString(), -1, &position), 1);
}

// The place and length to highlight are those of the annotation as shown, even
// when a character before or inside the match grows when upper-cased.
TEST(FilmSearchTest, AnnotationMatchIsPlacedInTheOriginalText)
{
    // Positions count UTF-16 units from 1. In "Fußball: the film" the match stands at 14, though
    // in upper case it would be at 15. In "ﬁne ﬁlm" four typed letters cover three units, as the
    // ligature is one. The emoji takes two units, which puts "ﬂut" at 10.
    const struct
    {
        const char *text;
        const char *typed;
        int position;
        const char *shown;
    } cases[] = {
        {"Fußball: the film", "film", 14, "film"},
        {"ﬁne ﬁlm", "film", 5, "ﬁlm"},
        {"Straße", "strasse", 1, "Straße"},
        {"Straße", "STRAS", 1, "Straß"}, // ends inside the grown ß: the whole ß
        {"ﬂüsse 😀 ﬂut", "FLUT", 10, "ﬂut"},
        {"A story of a robot.", "robot", 14, "robot"},
    };
    for (const auto &c : cases)
    {
        const QString text = QString::fromUtf8(c.text);
        const auto annotationOf = [&](int) { return text; };
        int position = 0;
        int length = 0;
        // An assertion, because position and length mean nothing if no match was found.
        ASSERT_EQ(FilmSearch::FindInAnnotation(1, annotationOf,
                                               FilmSearch::Needle(QString::fromUtf8(c.typed)), -1,
                                               &position, &length),
                  0)
            << c.text;
        EXPECT_EQ(position, c.position) << c.text;
        // The position counts from 1 and mid() from 0, hence the - 1.
        EXPECT_EQ(text.mid(position - 1, length), QString::fromUtf8(c.shown)) << c.text;
    }
}

} // namespace

// The fast upper-casing gives what the full rules give, for every code unit of the
// plane and for texts whose upper case is longer than they are.
TEST(FilmSearchTest, UpperCasingCodeByCodeAgreesWithTheFullRules)
{
    for (char32_t c = 1; c <= 0xFFFF; ++c)
    {
        // Surrogates are halves of a pair and no characters on their own.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // The letters on both sides show whether a character that grows shifts what follows it.
        const QString text = QStringLiteral("a") + QChar(char16_t(c)) + QStringLiteral("z");
        const QString full = text.toUpper();
        // The needles are the whole upper-cased text, the part between "A" and "Z", and the
        // one-to-one upper case. For ß these are "ASSZ", "SS" and "ß" itself; the last isn't in
        // "ASSZ", so both sides have to answer -1.
        for (const QString &needle :
             {full, full.mid(1, full.size() - 2), QString(QChar(char16_t(QChar::toUpper(c))))})
            ASSERT_EQ(FilmSearch::UpperIndexOf(text, needle), full.indexOf(needle))
                << std::hex << uint32_t(c);
    }
    // The index counts from 0 in the upper-cased text. In "x 😀 ß" the emoji takes units 2 and 3,
    // so "SS" starts at 5.
    const struct
    {
        const char *text;
        const char *needle;
        qsizetype at;
    } cases[] = {{"Straße und Strasse", "STRASSE", 0},
                 {"ёлка и Ёж", "ЁЖ", 7},
                 {"ﬁlm", "FILM", 0},
                 {"x 😀 ß", "SS", 5},
                 {"Терминатор", "МИНАТ", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(FilmSearch::UpperIndexOf(QString::fromUtf8(c.text), QString::fromUtf8(c.needle)),
                  c.at)
            << c.text;
}
