#include "exportcore/ExportStream.h"
#include "ExportFixture.h"
#include "exportcore/CsvExport.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/TextExport.h"
#include "platform/Sqlite.h"

#include <QDir>

namespace
{

namespace C = FilmColumn;

ExportCaptions Captions()
{
    ExportCaptions captions;
    for (int k = 1; k <= 17; ++k)
        captions.columnHeaders[size_t(k)] = QStringLiteral("Столбец, \"%1\"").arg(k);
    captions.LblOverView = QStringLiteral("Описание");
    return captions;
}

// Films whose texts need every rule of both writers, and values written past
// the program (numbers, bytes and broken UTF-8 where it keeps texts).
struct OddCatalog
{
    TestCatalog catalog{{
        {{C::MovieName, QStringLiteral("Полёт, \"над\"\r\nгнездом")},
         {C::Label, QStringLiteral("a|b")},
         {C::Year, QStringLiteral("1979")},
         {C::FileLen, qlonglong(2'000'000'000)},
         {C::Annotation, QStringLiteral("строка 1\nстрока 2")}},
        {{C::MovieName, QString()}, {C::Janr, QString("")}, {C::User, QStringLiteral("Петя")}},
        {},
        {{C::MovieName, QStringLiteral("\"")}, {C::Country, QStringLiteral(",")}},
        {{C::MovieName, QStringLiteral("odd")}},
        {{C::MovieName, QStringLiteral("more odd")}},
    }};

    OddCatalog()
    {
        SqliteConnection *sql = catalog.db->Connection();
        const QByteArray odd[] = {
            // Numbers where texts are kept (the column makes them texts).
            "UPDATE Storage SET Year = 1999.25, Time = 7, FPS = 23.976 WHERE MovieName = 'odd'",
            // Bytes, and text that is not UTF-8, where texts are kept.
            "UPDATE Storage SET Label = x'41420043', Country = CAST(x'C328FF41' AS TEXT), "
            "Regisser = CAST(x'EFBBBF414243' AS TEXT) WHERE MovieName = 'odd'",
            // A file length held as a fraction, and as text.
            "UPDATE Storage SET FileLen = 12.5 WHERE MovieName = 'odd'",
            // A surrogate's bytes, a character past 16 bits, a noncharacter.
            "UPDATE Storage SET CDN = CAST(x'EDA080' AS TEXT), Video = CAST(x'F09F8EAC' AS TEXT), "
            "FileName = CAST(x'41EFBFBF' AS TEXT), Role = CAST(x'41EFBBBF42' AS TEXT) "
            "WHERE MovieName = 'more odd'",
        };
        for (const QByteArray &statement : odd)
            EXPECT_TRUE(sql->Execute(statement)) << statement.constData();
        EXPECT_TRUE(catalog.rs->Requery());
    }
};

ExportBoxes Ticked(std::initializer_list<SettingsState::ExportField> fields)
{
    ExportBoxes boxes = AllBoxes(false);
    for (auto f : fields)
        boxes[size_t(f)] = true;
    return boxes;
}

// Fails every write after the first `good` ones.
class FailingOutput : public ExportOutput
{
public:
    explicit FailingOutput(int good) : m_good(good) {}
    bool Write(QByteArrayView bytes) override
    {
        ++writes;
        if (writes > m_good)
            return false;
        written += bytes.size();
        return true;
    }
    int writes = 0;
    qsizetype written = 0;

private:
    int m_good;
};

} // namespace

// The stream gives the bytes of the whole-file writers, whatever the file holds.
TEST(ExportStream, GivesTheBytesOfTheWholeFileWriters)
{
    using F = SettingsState;
    OddCatalog odd;
    TestCatalog &c = odd.catalog;
    const struct
    {
        const char *what;
        ExportBoxes boxes;
    } cases[] = {
        {"every box", AllBoxes(true)},
        {"none", AllBoxes(false)},
        {"pictures only", Ticked({F::ChSS1, F::ChFront})},
        {"some texts and the length",
         Ticked({F::ChAnnot, F::ChFileLen, F::ChName, F::ChCountry, F::ChYear})},
        {"the odd values", Ticked({F::ChLbl, F::ChCountry, F::ChDirector, F::ChCDN, F::ChFPS})},
    };
    for (const auto &k : cases)
    {
        QByteArray csv;
        ExportBytes csvOut(csv);
        ASSERT_TRUE(StreamCsvExport(*c.db, *c.rs, k.boxes, Captions(), csvOut)) << k.what;
        EXPECT_EQ(csv, CsvExport(c.All(), k.boxes, Captions())) << k.what;
        QByteArray text;
        ExportBytes textOut(text);
        ASSERT_TRUE(StreamTextExport(*c.db, *c.rs, k.boxes, textOut)) << k.what;
        EXPECT_EQ(text, TextExport(c.All(), k.boxes).toUtf8()) << k.what;
    }
    // The odd values did reach the file as such.
    QVariant types;
    ASSERT_TRUE(c.db->Connection()->QueryValue(
        "SELECT typeof(Label) || typeof(FileLen) FROM Storage WHERE MovieName = 'odd'", types));
    EXPECT_EQ(types.toString(), QStringLiteral("blobreal"));
}

TEST(ExportStream, AFieldIsQuotedAsCsvFieldQuotesIt)
{
    for (const char *text : {"", "plain", "a,b", "say \"hi\"", "\"", "\"\"", "line\r\nbreak",
                             "lf\nonly", "cr\ronly", "Жёлтый, \"дом\""})
    {
        QByteArray out;
        AppendCsvField(out, QByteArray(text));
        EXPECT_EQ(out, CsvField(QString::fromUtf8(text)).toUtf8()) << text;
    }
}

// Many films go out in pieces; a failing write stops the walk and says so.
TEST(ExportStream, AFailedWriteStopsTheExport)
{
    std::vector<FilmCells> films(3000, FilmCells{{C::MovieName, QString(60, QChar(u'ф'))},
                                       {C::Annotation, QString(100, QChar(u'x'))}});
    TestCatalog catalog(films);
    FailingOutput counting(1 << 30);
    ASSERT_TRUE(StreamTextExport(*catalog.db, *catalog.rs, AllBoxes(true), counting));
    ASSERT_GT(counting.writes, 3);
    FailingOutput failing(2);
    const Status status =
        StreamCsvExport(*catalog.db, *catalog.rs, AllBoxes(true), Captions(), failing);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error.isEmpty());
    EXPECT_EQ(failing.writes, 3);
}

// The file in pieces replaces the old one only at Commit; without it, or when
// the folder is missing, the old file stays and no temporary is left.
TEST(ExportStream, TheFileReplacesTheOldOneOnlyWhenCommitted)
{
    const QString dir = TestPath(QStringLiteral("stream"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/films.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QByteArray big(3 << 20, 'z');
    {
        ExportFileStream file(path);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write(big));
        EXPECT_TRUE(file.Write("end"));
        EXPECT_EQ(FileBytes(path), QByteArray("old"));
    }
    EXPECT_EQ(FileBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"films.csv"}));
    {
        ExportFileStream file(path);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write(big));
        EXPECT_TRUE(file.Write("end"));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(FileBytes(path), big + "end");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"films.csv"}));
    ExportFileStream nowhere(dir + QStringLiteral("/missing/films.csv"));
    const Status opened = nowhere.Open();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(opened.error.contains(QStringLiteral("missing"))) << S(opened.error);
    EXPECT_FALSE(nowhere.Write("x"));
    EXPECT_FALSE(nowhere.Commit());
}
