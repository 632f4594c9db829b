/*
 * Exercises the CSV import from text to stored films: decoding and splitting the text, matching
 * header names to fields, and adding the rows to a catalogue. Most tests write a small CSV file,
 * import it into a newly built empty catalogue and read the films back from that catalogue. Import
 * runs the command in the same process, while RunTvk starts the real program where a hang or a
 * memory limit matters. Other tests call the CsvImport functions directly, either with a whole
 * CsvTable in memory or with a CsvReader that streams the file. A database opened by a test is
 * closed before the catalogue is read back.
 */
#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include "cli/ImportVerb.h"
#include "exportcore/CsvHeaders.h"
#include "platform/WindowsText.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

using CsvImport::CsvRecord;

// The returned path can be read at once: the local QFile is destroyed on return, which flushes and
// closes it.
QString WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Loops call this again with the same name for each case and rely on getting a catalogue without
// films every time.
QString EmptyCatalog(const QString &name)
{
    return BuildCatalog(TestPath(name), std::vector<Film>{});
}

// Every film after the blank record, as "field=value" lines of its non-empty fields.
QStringList Films(const QString &catalog, const QStringList &fields)
{
    // Values are joined with '|' in the order of `fields`, and an empty one keeps its place: a
    // film with only a title and a year, asked for seven fields, reads "Сталкер|1979|||||". A
    // value that itself holds '|' could not be told from two.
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

// Calls the command in this process with the arguments that would follow the verb, and keeps its
// two streams apart so that tests can tell reports from errors.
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

    // The separator that occurs most outside quotes wins. In "x;y;z",b,c the semicolons are
    // quoted, so the two commas decide; a;b,c;d has two semicolons against one comma. A line
    // without any separator counts as comma-separated.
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
    // The Russian text in windows-1251 is not valid UTF-8: its first two letters are the bytes CD
    // E0, and CD would need a following byte from 80 to BF. That is what makes the decoder turn to
    // windows-1251.
    EXPECT_EQ(CsvImport::DecodeCsv(EncodeWindowsText(text), &encoding), text);
    EXPECT_EQ(encoding, QStringLiteral("windows-1251"));
}

// Files in each encoding and separator, with Russian or English headers,
// unknown columns, over-long values and broken files.
TEST(CsvImport, FilesBecomeFilmsByTheirHeaderNames)
{
    const QStringList fields = {"MovieName", "Year", "Janr", "Annotation", "User", "CDN", "FileLen"};
    // A bad value does not fail the file. In cut.csv the 30 nines of Year are cut to 20, the 13
    // digits of Disc to 10, and the size 12x, not being a number, leaves FileLen empty, yet the
    // status is 0. Status 1 is for a file with no usable header or one that is not text, and then
    // no film is added.
    const struct
    {
        const char *name;
        // The binary case gives its length, 7, because the bytes contain zeros that would end a C
        // string. Its literal is split after \x7f since the E that follows would be read as
        // another hex digit.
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
        // Reports of success go to one stream and refusals to the other, so both are searched
        // together.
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
    // The callback returns false to stop, here at the first report of 300 or more rows. A stop is
    // not an error: Import still succeeds and tells of it through `cancelled`, with `added` back
    // at 0 although rows had been worked through by then.
    ASSERT_TRUE(CsvImport::Import(*db, table, CsvHeaderFields({}), summary,
                                  [&](int done, int total) {
                                      EXPECT_EQ(total, 500);
                                      ++calls;
                                      return done < 300;
                                  }));
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.added, 0);
    EXPECT_GT(calls, 1);
    // Closed first, so that Films opens the catalogue anew and sees what was really stored.
    db.reset();
    EXPECT_TRUE(Films(catalog, {"MovieName"}).isEmpty());
}

// What the CSV export writes, the import reads back: every exported text field.
TEST(CsvImport, TheExportedFileImportsToTheSameTexts)
{
    const QStringList fields = {"MovieName", "Label", "Janr",   "Year",  "Country",  "Regisser",
                                "Role",      "Time",  "Resolution", "AudioFormat", "FPS",
                                "FileLen",   "CDN",   "Video",  "FileName", "User", "Annotation"};
    const QStringList titles = {QStringLiteral("Солярис, \"фильм\""), QStringLiteral("Alien"),
                                QStringLiteral("Сталкер")};
    std::vector<Film> films(static_cast<size_t>(titles.size()));
    for (int n = 0; n < titles.size(); ++n)
    {
        Film &film = films[size_t(n)];
        // Each text field gets the first three letters of its name and the film's number, such as
        // "Lab 1" for Label in the second film. These prefixes all differ, so a column read into
        // the wrong field shows. FileLen is numeric and gets 700000000 + n.
        for (const QString &field : fields)
            film.SetValue(FilmColumnOf(field),
                          field == QLatin1String("FileLen")
                              ? QVariant(qint64(700000000 + n))
                              : QVariant(QStringLiteral("%1 %2").arg(field.left(3)).arg(n)));
        // These replace the generated values with commas, quotes, a semicolon and a line break,
        // the characters the CSV has to quote or keep apart.
        film.MovieName = titles[n];
        film.Annotation = QStringLiteral("Строка 1\r\nСтрока 2; ещё");
    }
    const QString source = BuildCatalog(TestPath(QStringLiteral("source.mdb")), films);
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

namespace
{

// Runs the real program on `arguments`, with its address space held to
// `memory` bytes (0: as it is), and kills it when it has not ended in 15 s.
struct ProgramRun
{
    bool ended = false;
    int status = -1;
    QString err;
};

ProgramRun RunTvk(const QStringList &arguments, qint64 memory = 0)
{
    QProcess process;
#if !defined(__SANITIZE_ADDRESS__)
    if (memory > 0)
        process.setChildProcessModifier([memory] {
            const rlimit limit{rlim_t(memory), rlim_t(memory)};
            ::setrlimit(RLIMIT_AS, &limit);
        });
#else
    (void)memory; // the sanitizer reserves more address space than any such limit
#endif
    process.start(QStringLiteral(TVK_EXE), arguments);
    ProgramRun run;
    run.ended = process.waitForStarted(15000) && process.waitForFinished(15000);
    // Also reached when the program could not be started. The wait after the kill lets the child
    // be reaped before `process` is destroyed; the caller gets `ended` false and status -1.
    if (!run.ended)
    {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // A crash has no meaningful exit code, so it becomes -1, which cannot be mistaken for the
    // command's own 0 or 1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// Blanks are part of a field, quoted or not; a number among blanks is still
// that number, and a row of blanks alone is no film.
TEST(CsvImport, BlanksAroundValuesAreKept)
{
    QList<CsvRecord> records;
    ASSERT_TRUE(CsvImport::ParseCsv(QStringLiteral("\"  Spaces  \", bare ,\" \"\"q\"\" \"\n"), u',',
                                    records));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].values, QStringList({"  Spaces  ", " bare ", " \"q\" "}));

    const QString catalog = EmptyCatalog(QStringLiteral("blanks.mdb"));
    // The second row has blanks in every field. It must be left out without being counted as
    // skipped, hence "1 films added, 0 skipped". The size " 1234 " is stored as 1234, while the
    // title and genre keep their blanks.
    const QString csv = WriteFile(
        QStringLiteral("blanks.csv"),
        QStringLiteral("Title;Genre;Size\r\n\"  Spaces  \"; пробелы ; 1234 \r\n  ;  ;  \r\n")
            .toUtf8());
    const Outcome outcome = Import(csv, catalog);
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QLatin1String("1 films added, 0 skipped")))
        << outcome.out.toStdString();
    EXPECT_FALSE(outcome.out.contains(QLatin1String("not a number"))) << outcome.out.toStdString();
    EXPECT_EQ(Films(catalog, {"MovieName", "Janr", "FileLen"}),
              QStringList{QStringLiteral("  Spaces  | пробелы |1234")});
}

// A field or a record past its limit is refused, naming the file and the
// line; one at the limit is read.
TEST(CsvImport, OverLongFieldsAndLinesAreRefusedNamingTheLine)
{
    const QByteArray wide(CsvImport::kFieldLimit, 'a');
    // Fields of 1 Mi characters and a separator each: the record reaches its
    // limit after eight of them.
    QByteArray longRecord = "Title,Genre\nShort,x\n";
    // Every field stays one character under the field limit, so only the record limit can be hit.
    // With its separator each takes 1048576 characters, and eight make 8388608, exactly the limit;
    // the "c" added afterwards is the one too many.
    for (int n = 0; n < 8; ++n)
        longRecord += QByteArray(CsvImport::kFieldLimit - 1, 'b') + ',';
    longRecord += "c\n";
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *says; // empty: read
    } cases[] = {
        {"at-limit.csv", "Title,Genre\nA,\"" + wide + "\"\n", ""},
        {"field.csv", "Title,Genre\nA,b\n\"x\ny\"," + wide + "c\n",
         "line 4: a field is longer than 1048576 characters"},
        {"quoted.csv", "Title,Genre\n\"" + wide + "\"\"\"\n",
         "line 2: a field is longer than 1048576 characters"},
        {"no-newline.csv", "Title" + wide + "z",
         "line 1: a field is longer than 1048576 characters"},
        {"record.csv", longRecord, "line 3 is longer than 8388608 characters"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString csv = WriteFile(QLatin1String(c.name), c.bytes);
        CsvImport::CsvTable table;
        QString error;
        const bool read = bool(KeepError(error, CsvImport::ReadCsvFile(csv, table)));
        EXPECT_EQ(read, *c.says == 0) << error.toStdString();
        EXPECT_EQ(error, QLatin1String(c.says));
        if (read)
        {
            ASSERT_EQ(table.rows.size(), 1);
            EXPECT_EQ(table.rows[0].values[1].size(), CsvImport::kFieldLimit);
            continue;
        }
        // Only refused files get here. The command must give the same message after its own
        // prefix, and add nothing, even though field.csv and record.csv have a good row before the
        // bad one.
        const QString catalog = EmptyCatalog(QStringLiteral("long.mdb"));
        const Outcome outcome = Import(csv, catalog);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err,
                  QStringLiteral("tvk import: %1: %2\n").arg(csv, QLatin1String(c.says)));
        EXPECT_TRUE(Films(catalog, {"MovieName"}).isEmpty());
    }
}

// Only a regular file is read: a pipe without a writer, a device without end
// or a huge sparse file end with a message, not a hang or an abort.
TEST(CsvImport, PipesDevicesAndHugeFilesAreRefused)
{
    const QString catalog = EmptyCatalog(QStringLiteral("special.mdb"));
    // Opening a pipe for reading blocks until some process opens it for writing, and none does
    // here, so the kind of file has to be checked before a plain open.
    const QString fifo = TestPath(QStringLiteral("films.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = TestPath(QStringLiteral("sparse.csv"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file grows to 3 GiB of zeros without their being written. The cast keeps the shift
        // from overflowing an int. The program below may use 1 GiB of address space, so loading
        // the whole file could not succeed.
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }
    const struct
    {
        QString path;
        const char *says;
    } cases[] = {
        {fifo, "not a regular file"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {sparse, "not a text file"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        const ProgramRun run = RunTvk({QStringLiteral("import"), QStringLiteral("--csv"), c.path,
                                       QStringLiteral("--catalog"), catalog},
                                      qint64(1) << 30);
        ASSERT_TRUE(run.ended) << "the import did not end";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  QStringLiteral("tvk import: %1: %2\n").arg(c.path, QLatin1String(c.says)));
    }
    EXPECT_TRUE(Films(catalog, {"MovieName"}).isEmpty());
}

// A stop asked at any report, the last one too, leaves the catalogue as it
// was; the file read as a stream counts its rows for the reports.
TEST(CsvImport, AStopAtTheLastReportIsNotCommitted)
{
    QByteArray csv = "Title\n";
    for (int i = 0; i < 130; ++i)
        csv += "Film " + QByteArray::number(i) + "\n";
    const QString file = WriteFile(QStringLiteral("stop.csv"), csv);
    CsvImport::CsvTable table;
    ASSERT_TRUE(CsvImport::ReadCsvFile(file, table));
    // With 130 rows the reports come at 0, 64, 128 and 130, and each is tried as the stopping
    // point; -1 matches none, so that run completes. At 130 every row has been handled, yet the
    // false answer must still undo them all. The last report must equal the stopping point, which
    // shows that the callback is not called again after it says no.
    for (const int stopAt : {0, 64, 128, 130, -1})
    {
        SCOPED_TRACE(stopAt);
        for (const bool streamed : {false, true})
        {
            const QString catalog = EmptyCatalog(QStringLiteral("stop.mdb"));
            auto db = OpenedDatabase(catalog, false);
            CsvImport::Summary summary;
            QList<int> reports;
            const auto progress = [&](int done, int total) {
                EXPECT_EQ(total, 130);
                reports << done;
                return done != stopAt;
            };
            CsvImport::CsvReader reader;
            ASSERT_TRUE(reader.Open(file));
            // The count is known as soon as the file is open, which lets the streamed import give
            // the same total of 130 as the table.
            EXPECT_EQ(reader.Rows(), 130);
            ASSERT_TRUE(
                streamed ? CsvImport::Import(*db, reader, CsvHeaderFields({}), summary, progress)
                         : CsvImport::Import(*db, table, CsvHeaderFields({}), summary, progress));
            EXPECT_EQ(summary.cancelled, stopAt >= 0);
            EXPECT_EQ(reports.last(), stopAt >= 0 ? stopAt : 130);
            db.reset();
            EXPECT_EQ(Films(catalog, {"MovieName"}).size(), stopAt >= 0 ? 0 : 130);
            EXPECT_EQ(summary.added, stopAt >= 0 ? 0 : 130);
        }
    }
}

// Blanks at either end of a value go out in the export and come back unchanged.
TEST(CsvImport, TheExportedBlanksComeBack)
{
    const QStringList fields = {"MovieName", "Janr", "Country", "Role", "User", "Annotation"};
    const QStringList values = {QStringLiteral(" пробелы "), QStringLiteral("  lead"),
                                QStringLiteral("trail  "),   QStringLiteral(" , \"q\" "),
                                QStringLiteral("\t tab"),    QStringLiteral(" line\r\n ")};
    Film film;
    for (int f = 0; f < fields.size(); ++f)
        film.SetValue(FilmColumnOf(fields[f]), values[f]);
    const QString source = BuildCatalog(TestPath(QStringLiteral("blank-source.mdb")), {film});
    const QString csv = TestPath(QStringLiteral("blanks-round.csv"));
    const ProgramRun exported = RunTvk({QStringLiteral("export"), QStringLiteral("--csv"), csv,
                                        QStringLiteral("--catalog"), source});
    ASSERT_TRUE(exported.ended);
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    const QString target = EmptyCatalog(QStringLiteral("blank-target.mdb"));
    const Outcome outcome = Import(csv, target);
    ASSERT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QLatin1String("1 films added"))) << outcome.out.toStdString();
    const QStringList films = Films(target, fields);
    EXPECT_EQ(films, Films(source, fields));
    // Comparing the two catalogues would also succeed if both had lost the blanks, so one value is
    // checked against its literal. value(0) gives an empty string for a missing entry, so an empty
    // result fails here without a crash.
    EXPECT_EQ(films.value(0).split(u'|').value(0), QStringLiteral(" пробелы "));
}

// The file is read in pieces of 64 KiB: a character, a CR LF or a doubled
// quote cut by a piece's end reads as whole, and a byte far into the file
// that is not UTF-8 still makes the whole file windows-1251.
TEST(CsvImport, PiecesOfTheFileJoinUp)
{
    constexpr int kPiece = 64 * 1024;
    // The header, then a row whose first field runs up to `at` bytes into the file.
    const auto upTo = [](int at) {
        // The header line and the opening quote take 13 bytes, and at - 13 letters follow.
        // Whatever a case appends therefore starts at offset `at`; with kPiece - 1 that is the
        // last byte of the first piece.
        QByteArray bytes = "Title,Genre\n\"";
        return bytes + QByteArray(at - bytes.size(), 'x');
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *encoding;
        QString last;  // the end of the first row's first value
        int secondRow; // the line the second row starts on
    } cases[] = {
        {"cut-character.csv", upTo(kPiece - 1) + "\xD0\x96\",a\nB,b\n", "UTF-8",
         QStringLiteral("xЖ"), 3},
        {"cut-crlf.csv", upTo(kPiece - 3) + "\",\r\nB,b\n", "UTF-8", QStringLiteral("xx"), 3},
        {"cut-quote.csv", upTo(kPiece - 1) + "\"\"\",a\nB,b\n", "UTF-8", QStringLiteral("x\""), 3},
        {"late-1251.csv", upTo(kPiece + 100) + "\xC6\",a\nB,b\n", "windows-1251",
         QStringLiteral("xЖ"), 3},
        {"late-cut-end.csv", upTo(kPiece) + "\",a\nB,\xD0", "windows-1251", QStringLiteral("xx"),
         3},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        CsvImport::CsvTable table;
        QString error;
        ASSERT_TRUE(KeepError(
            error, CsvImport::ReadCsvFile(WriteFile(QLatin1String(c.name), c.bytes), table)))
            << error.toStdString();
        EXPECT_EQ(table.encoding, QLatin1String(c.encoding));
        EXPECT_EQ(table.header, QStringList({"Title", "Genre"}));
        ASSERT_EQ(table.rows.size(), 2);
        EXPECT_TRUE(table.rows[0].values[0].endsWith(c.last))
            << table.rows[0].values[0].right(4).toStdString();
        EXPECT_EQ(table.rows[1].line, c.secondRow);
    }
}

// The first pass only counts the rows past the header; the count and the
// header are those of the rows the second pass reads.
TEST(CsvImport, TheFirstPassCountsTheRowsTheSecondReads)
{
    // 71680 bytes, more than one 64 KiB piece, so each row built with it is longer than a piece.
    const QByteArray wide(70 * 1024, 'w');
    // Blank lines are not rows, line breaks inside quotes do not end one, and a last row without a
    // line break still counts. A lone CR ends a row too. The quoted header covers two lines, so a
    // count that simply took off the first line would be wrong. In the long case the third row
    // holds a line break within quotes, after more than a whole piece of letters.
    const struct
    {
        const char *name;
        QByteArray bytes;
        int rows;
    } cases[] = {
        {"header-only.csv", "Title,Genre\r\n", 0},
        {"blank-lines.csv", "Title,Genre\n\nA,b\n\r\n\nC,d", 2},
        {"quoted-breaks.csv", "Title,Genre\n\"A\nB\",\"x\r\n\"\"y\"\"\"\nC,\n", 2},
        {"header-in-quotes.csv", "\"Title\nline\",Genre\nA,b\n", 1},
        {"rows-past-a-piece.csv",
         "Title,Genre\n" + wide + ",a\n\"" + wide + "\",b\nc,\"" + wide + "\n\"\n", 3},
        {"cr-only.csv", "Title,Genre\rA,b\rC,d\r", 2},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(QLatin1String(c.name), c.bytes);
        CsvImport::CsvReader reader;
        QString error;
        ASSERT_TRUE(KeepError(error, reader.Open(path))) << error.toStdString();
        // The count from opening the reader is compared with the same figure as the rows that a
        // separate full read of the file returns, so the two cannot drift apart unnoticed.
        EXPECT_EQ(reader.Rows(), c.rows);
        CsvImport::CsvTable table;
        ASSERT_TRUE(KeepError(error, CsvImport::ReadCsvFile(path, table))) << error.toStdString();
        EXPECT_EQ(table.rows.size(), c.rows);
        EXPECT_EQ(reader.Header(), table.header);
        EXPECT_EQ(table.header.size(), 2);
    }
}
