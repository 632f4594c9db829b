#include "TestSupport.h"
#include "StatusValues.h"

#include "cli/ImportVerb.h"
#include "platform/WindowsText.h"
#include "settings/CsvHeaders.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

using CsvImport::CsvRecord;

QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString EmptyCatalog(const QString &name)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    return path;
}

// Every film after the blank record, as "field=value" lines of its non-empty fields.
QStringList Films(const QString &catalog, const QStringList &fields)
{
    auto db = OpenedDatabase(catalog, true);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    QStringList films;
    rs->MoveFirst();
    rs->MoveNext();
    for (; !rs->IsEOF(); rs->MoveNext())
    {
        QStringList values;
        for (const QString &field : fields)
            values << rs->Field(field).toString();
        films << values.join(QLatin1Char('|'));
    }
    return films;
}

struct Outcome
{
    int status;
    QString out, err;
};

Outcome Import(const QString &csv, const QString &catalog)
{
    QByteArray out, err;
    const int status = RunImport({QStringLiteral("--csv"), csv, QStringLiteral("--catalog"), catalog}, out, err);
    return {status, QString::fromLocal8Bit(out), QString::fromLocal8Bit(err)};
}

} // namespace

TEST(CsvImport, ParsesQuotesSeparatorsAndLineBreaks)
{
    QList<CsvRecord> records;
    ASSERT_TRUE(CsvImport::ParseCsv(QStringLiteral("a,\"b,1\",\"say \"\"hi\"\"\"\r\n\r\n\"two\nlines\",,x\nlast,\"\""),
                                    u',', records));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].values, QStringList({"a", "b,1", "say \"hi\""}));
    EXPECT_EQ(records[1].line, 3);
    EXPECT_EQ(records[1].values, QStringList({"two\nlines", "", "x"}));
    EXPECT_EQ(records[2].line, 5);
    EXPECT_EQ(records[2].values, QStringList({"last", ""}));
    QString error;
    EXPECT_FALSE(
        KeepError(error, CsvImport::ParseCsv(QStringLiteral("a\nb,\"open\nc"), u',', records)));
    EXPECT_EQ(error, QStringLiteral("line 2: a quote is not closed"));

    const struct
    {
        const char *text;
        char16_t separator;
    } separators[] = {{"a,b,c", u','}, {"a;b;c", u';'}, {"a\tb\tc", u'\t'},
                      {"\"x;y;z\",b,c", u','}, {"one", u','}, {"a;b,c;d", u';'}};
    for (const auto &s : separators)
        EXPECT_EQ(CsvImport::DetectSeparator(QString::fromUtf8(s.text)), QChar(s.separator)) << s.text;
}

TEST(CsvImport, DecodesUtf8WithOrWithoutTheMarkAndWindows1251)
{
    const QString text = QStringLiteral("Название;Год\r\nСолярис;1972\r\n");
    QString encoding;
    EXPECT_EQ(CsvImport::DecodeCsv("\xEF\xBB\xBF" + text.toUtf8(), &encoding), text);
    EXPECT_EQ(encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(CsvImport::DecodeCsv(text.toUtf8(), &encoding), text);
    EXPECT_EQ(encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(CsvImport::DecodeCsv(EncodeWindowsText(text), &encoding), text);
    EXPECT_EQ(encoding, QStringLiteral("windows-1251"));
}

// Files in each encoding and separator, with Russian or English headers,
// unknown columns, over-long values and broken files.
TEST(CsvImport, FilesBecomeFilmsByTheirHeaderNames)
{
    const QStringList fields = {"MovieName", "Year", "Janr", "Annotation", "User", "CDN", "FileLen"};
    const struct
    {
        const char *name;
        QByteArray bytes;
        int status;
        QStringList films;
        const char *says;
    } cases[] = {
        {"ru-utf8.csv",
         QStringLiteral("Название;Год;Жанр;Описание\r\nСолярис;1972;Фантастика;\"Станция,\nокеан\"\r\n")
             .toUtf8(),
         0, {"Солярис|1972|Фантастика|Станция,\nокеан|||"}, "1 films added"},
        {"ru-1251.csv",
         EncodeWindowsText(QStringLiteral("\"Название\",\"Год\"\r\n\"Сталкер\",\"1979\"\r\n")), 0,
         {"Сталкер|1979|||||"}, "windows-1251"},
        {"en-tab.csv",
         QByteArray("Title\tYear\tGenre\tDescription\tBorrower\tRating\n"
                    "Alien\t1979\tHorror\tIn space\tAnna\t5\n"),
         0, {"Alien|1979|Horror|In space|Anna||"}, "columns skipped: Rating"},
        {"cut.csv",
         QByteArray("Title,Year,Disc,Size\nLong,") + QByteArray(30, '9') + ",1234567890123,12x\n", 0,
         {"Long|99999999999999999999||||1234567890|"}, "line 2: Year: cut to 20 characters"},
        {"empty.csv", QByteArray(), 1, {}, "no header row"},
        {"binary.csv", QByteArray("\x7f" "ELF\0\0\x01", 7), 1, {}, "not a text file"},
        {"nothing.csv", QByteArray("Rating,Stars\n5,4\n"), 1, {}, "No column"},
    };
    for (const auto &c : cases)
    {
        const QString catalog = EmptyCatalog(QStringLiteral("import.mdb"));
        const Outcome outcome = Import(WriteFile(QLatin1String(c.name), c.bytes), catalog);
        EXPECT_EQ(outcome.status, c.status) << c.name << outcome.err.toStdString();
        EXPECT_TRUE((outcome.out + outcome.err).contains(QLatin1String(c.says)))
            << c.name << " said: " << (outcome.out + outcome.err).toStdString();
        EXPECT_EQ(Films(catalog, fields).join(u'#').toStdString(), c.films.join(u'#').toStdString()) << c.name;
    }
}

TEST(CsvImport, CancelledTheCatalogueIsAsBefore)
{
    const QString catalog = EmptyCatalog(QStringLiteral("cancel.mdb"));
    QByteArray csv = "Title\n";
    for (int i = 0; i < 500; ++i)
        csv += "Film " + QByteArray::number(i) + "\n";
    CsvImport::CsvTable table;
    ASSERT_TRUE(CsvImport::ReadCsvFile(WriteFile(QStringLiteral("many.csv"), csv), table));
    auto db = OpenedDatabase(catalog, false);
    CsvImport::Summary summary;
    int calls = 0;
    ASSERT_TRUE(CsvImport::Import(*db, table, CsvHeaderFields({}), summary,
                                  [&](int done, int total) {
                                      EXPECT_EQ(total, 500);
                                      ++calls;
                                      return done < 300;
                                  }));
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.added, 0);
    EXPECT_GT(calls, 1);
    db.reset();
    EXPECT_TRUE(Films(catalog, {"MovieName"}).isEmpty());
}

// What the CSV export writes, the import reads back: every exported text field.
TEST(CsvImport, TheExportedFileImportsToTheSameTexts)
{
    const QString source = EmptyCatalog(QStringLiteral("source.mdb"));
    const QStringList fields = {"MovieName", "Label", "Janr",   "Year",  "Country",  "Regisser",
                                "Role",      "Time",  "Resolution", "AudioFormat", "FPS",
                                "FileLen",   "CDN",   "Video",  "FileName", "User", "Annotation"};
    {
        auto db = OpenedDatabase(source, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        const QStringList titles = {QStringLiteral("Солярис, \"фильм\""), QStringLiteral("Alien"),
                                    QStringLiteral("Сталкер")};
        for (int n = 0; n < titles.size(); ++n)
        {
            ASSERT_TRUE(rs->AddNew());
            for (const QString &field : fields)
                rs->SetField(field, field == QLatin1String("FileLen")
                                        ? QVariant(qint64(700000000 + n))
                                        : QVariant(QStringLiteral("%1 %2").arg(field.left(3)).arg(n)));
            rs->SetField(QStringLiteral("MovieName"), titles[n]);
            rs->SetField(QStringLiteral("Annotation"), QStringLiteral("Строка 1\r\nСтрока 2; ещё"));
            ASSERT_TRUE(rs->Update());
        }
    }
    const QString csv = TestPath(QStringLiteral("round.csv"));
    QProcess exporter;
    exporter.start(QStringLiteral(TVK_EXE), {QStringLiteral("export"), QStringLiteral("--csv"), csv,
                                             QStringLiteral("--catalog"), source});
    ASSERT_TRUE(exporter.waitForFinished(30000));
    ASSERT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().constData();

    const QString target = EmptyCatalog(QStringLiteral("target.mdb"));
    const Outcome outcome = Import(csv, target);
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("3 films added, 0 skipped, 0 values cut")))
        << outcome.out.toStdString();
    EXPECT_FALSE(outcome.out.contains(QStringLiteral("columns skipped"))) << outcome.out.toStdString();
    EXPECT_EQ(Films(target, fields), Films(source, fields));
}
