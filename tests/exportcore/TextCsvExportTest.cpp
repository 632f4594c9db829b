/*
 * Checks the plain text and the CSV export against small catalogues with awkward content: missing
 * values, separators and line breaks inside fields, pictures, and numbers wider than 32 bits. The
 * text export joins a film's values with " | " and leaves them as they are, so its results are
 * compared as whole strings. The CSV must survive a round trip, so it is written to disk, parsed
 * by a separate reader and compared field by field; the quoting rule is also tested by itself.
 */
#include "ExportFixture.h"
#include "exportcore/CsvExport.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/TextExport.h"

namespace
{

// Sets flags by field number, so the order in which a caller lists the fields is lost.
ExportBoxes Ticked(std::initializer_list<SettingsState::ExportField> fields)
{
    ExportBoxes boxes = AllBoxes(false);
    for (auto f : fields)
        boxes[size_t(f)] = true;
    return boxes;
}

} // namespace

TEST(TextExport, LinesOfTheTickedFieldsInFieldOrder)
{
    using F = SettingsState;
    // The first film has an empty country and a picture in cell 19; the third has no values
    // whatever, yet still has to give a line.
    TestCatalog catalog({{{0, QStringLiteral("Полёт")},
                          {3, QStringLiteral("1979")},
                          {4, QString()},
                          {6, QStringLiteral("Петров")},
                          {2, QStringLiteral("драма")},
                          {19, QByteArray("shot")}},
                         {{0, QStringLiteral("Второй")}, {17, QStringLiteral("a | b\r\nc")}},
                         {}});
    // The first case ticks the director first and the name last, but the line comes out as name,
    // year, director. The empty country goes together with its separator: "Полёт | 1979 | Петров",
    // with no gap between. Pictures add nothing to the text, so with only those ticked three films
    // give three bare line ends. An annotation's own " | " and line break are not escaped, so one
    // film can take up several lines.
    const struct
    {
        const char *what;
        ExportBoxes boxes;
        QString text;
    } cases[] = {
        {"title, year, country, director",
         Ticked({F::ChDirector, F::ChCountry, F::ChYear, F::ChName}),
         QStringLiteral("Полёт | 1979 | Петров\r\nВторой\r\n\r\n")},
        {"every text box cleared, pictures ticked",
         Ticked({F::ChSS1, F::ChSS2, F::ChSS3, F::ChFront}), QStringLiteral("\r\n\r\n\r\n")},
        {"nothing ticked", AllBoxes(false), QStringLiteral("\r\n\r\n\r\n")},
        {"annotation goes in unchanged", Ticked({F::ChAnnot, F::ChGenre}),
         QStringLiteral("драма\r\na | b\r\nc\r\n\r\n")},
        {"all ticked", AllBoxes(true),
         QStringLiteral("Полёт | драма | 1979 | Петров\r\nВторой | a | b\r\nc\r\n\r\n")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextExport(catalog.All(), c.boxes), c.text) << c.what;
}

TEST(TextExport, OneFilmIsTheCurrentRecord)
{
    TestCatalog catalog({{{0, QStringLiteral("A")}}, {{0, QStringLiteral("B")}}});
    // The recordset stands on "B" before the export, and the last check wants it still there
    // afterwards.
    catalog.rs->MoveLast();
    ExportSelection one{catalog.rs.get(), {1}, false};
    EXPECT_EQ(TextExport(one, AllBoxes(true)), QStringLiteral("B\r\n"));
    EXPECT_EQ(catalog.rs->Field(0).toString(), QStringLiteral("B"));
}

// Older catalogues hold sizes the table's range no longer admits (over
// 2 TB): the export writes the number as stored.
TEST(TextExport, AFileLengthBeyondThirtyTwoBitsIsWrittenWhole)
{
    TestCatalog catalog({{{0, QStringLiteral("Big")}}, {{0, QStringLiteral("Small")}}});
    // Closed before another program changes the file, and opened again below so that the export
    // reads the new numbers.
    catalog.Close();
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {catalog.path, QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE Storage "
                                      "SET FileLen = 5000000000 WHERE MovieName = 'Big'; "
                                      "UPDATE Storage SET FileLen = -3000000000 WHERE "
                                      "MovieName = 'Small';")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();
    catalog.db = OpenedDatabase(catalog.path, true);
    ASSERT_TRUE(catalog.db);
    catalog.rs = OpenedRecordset(*catalog.db, QStringLiteral("Storage"));
    using F = SettingsState;
    EXPECT_EQ(TextExport(catalog.All(), Ticked({F::ChName, F::ChFileLen})),
              QStringLiteral("Big | 5000000000\r\nSmall | -3000000000\r\n"));
}

TEST(CsvExport, ASpreadsheetReadsBackEveryField)
{
    // One annotation for each difficulty: a comma with CR LF, quotes with a bare LF, nothing but
    // quotes, characters outside Latin and Cyrillic, blanks at both ends that must not be trimmed,
    // and no text at all.
    const QStringList annotations = {
        QStringLiteral("Line one\r\nline two, with a comma"),
        QStringLiteral("He said \"no\"\nand left"),
        QStringLiteral("\"\""),
        QString::fromUtf8("Япония 千と千尋 🎬; semicolon"),
        QStringLiteral(" leading and trailing blanks "),
        QString(),
    };
    std::vector<FilmCells> films;
    // The titles contain a comma and quotes too, so the first column needs quoting in each film's
    // row.
    for (qsizetype i = 0; i < annotations.size(); ++i)
        films.push_back({{0, QStringLiteral("Фильм, \"%1\"").arg(i)},
                         {3, QStringLiteral("19%1").arg(70 + i)},
                         {12, qlonglong(1000 * i)},
                         {17, annotations[i]}});
    TestCatalog catalog(films);
    using F = SettingsState;
    // A picture box is ticked as well, but the header row expected below has four columns:
    // pictures stay out of the CSV.
    ExportBoxes boxes = Ticked({F::ChName, F::ChYear, F::ChFileLen, F::ChAnnot, F::ChSS1});
    ExportCaptions captions;
    captions.columnHeaders[1] = QStringLiteral("Название");
    captions.columnHeaders[4] = QStringLiteral("Год");
    captions.columnHeaders[13] = QStringLiteral("Размер, байт");
    // The annotation takes its heading from this caption, not from columnHeaders.
    captions.LblOverView = QStringLiteral("Описание");
    const QByteArray csv = CsvExport(catalog.All(), boxes, captions);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(csv.endsWith("\r\n"));
    const QString path = TestPath(QStringLiteral("films.csv"));
    ASSERT_TRUE(WriteExportFile(path, csv, true));
    const QVariantList rows = ReadBack(QStringLiteral("csv"), {path}).toList();
    // Line breaks inside quoted fields must not start new rows: six films and the header make
    // seven.
    ASSERT_EQ(rows.size(), annotations.size() + 1);
    EXPECT_EQ(rows[0].toStringList(),
              (QStringList{"Название", "Год", "Размер, байт", "Описание"}));
    // Row 0 is the header, so film i is in row i + 1. The missing annotation comes back as an
    // empty string, which compares equal to a null QString.
    for (qsizetype i = 0; i < annotations.size(); ++i)
        EXPECT_EQ(rows[i + 1].toStringList(),
                  (QStringList{QStringLiteral("Фильм, \"%1\"").arg(i),
                               QStringLiteral("19%1").arg(70 + i), QString::number(1000 * i),
                               annotations[i]}))
            << i;
}

TEST(CsvExport, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote, a CR or an LF brings on the quotes; a semicolon or an empty text does not.
    // Quotes inside are doubled: say "hi" becomes "say ""hi""".
    const struct
    {
        QString text, field;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"semi;colon", "semi;colon"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << S(c.text);
}
