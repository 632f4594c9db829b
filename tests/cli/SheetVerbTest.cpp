/*
 * Runs the contact sheet verb and checks its exit status, its complaints and the pictures it
 * writes. The tests of bad usage, written files and failed runs call SheetVerb in this process
 * through Sheet(), which catches the error stream in a temporary file. The tests about the
 * display, the HTML export and the help start the built program instead, with its output read
 * through QProcess. The settings file and language pack in the test folder are shared state:
 * UseEnglishPack writes them, and a test that expects the default labels needs them to be absent.
 */
#include "cli/SheetVerb.h"
#include "StatusValues.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

QString Avi(const char *name)
{
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

struct Result
{
    int status;
    QString err;
};

// The verb writes its complaints to a FILE, so a temporary one stands in for stderr. It has to be
// rewound first, because the verb leaves the position at the end of what it wrote. QFile only
// borrows the handle, so fclose is still needed after f.close(), and that also deletes the
// temporary file.
Result Sheet(const QStringList &args)
{
    FILE *err = std::tmpfile();
    const int status = SheetVerb(args, err);
    std::rewind(err);
    QFile f;
    f.open(err, QIODevice::ReadOnly);
    const QString text = QString::fromLocal8Bit(f.readAll());
    f.close();
    std::fclose(err);
    return {status, text};
}

void UseEnglishPack(bool sheets = false)
{
    QByteArray ini = DefaultSettingsBytes();
    ini.replace("LastLang=\xd0\xf3\xf1\xf1\xea\xe8\xe9", "LastLang=English");
    // The key goes right behind the section header, which keeps it inside [EXPORT]; the header is
    // matched with its CRLF line end.
    if (sheets)
        ini.replace("[EXPORT]\r\n", "[EXPORT]\r\nChSheet = 1\r\n");
    QFile f(TestPath("global.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TVK_SOURCE_DIR "/resources/eng.lng"), TestPath("eng.lng")));
}

} // namespace

TEST(SheetVerb, BadUsageExitsWithTwoAndWritesNothing)
{
    const QString out = TestPath("out.png");
    const QString film = Avi("mpeg4_mp3.avi");
    // Each row gives the arguments and a part of the complaint they must cause. Options are tried
    // both as two arguments and joined by "=". 30x30 is well formed but asks for 900 frames, over
    // the limit of 400, while 0x4 is already refused as a form.
    const struct
    {
        QStringList args;
        const char *complaint;
    } cases[] = {
        {{}, "FILE and OUT are needed"},
        {{film}, "FILE and OUT are needed"},
        {{film, out, "extra"}, "FILE and OUT are needed"},
        {{film, TestPath("out.bmp")}, "OUT must end in .png, .jpg or .jpeg"},
        {{film, out, "--grid"}, "--grid needs a value"},
        {{film, out, "--grid", "4"}, "the grid is given as CxR"},
        {{film, out, "--grid=0x4"}, "the grid is given as CxR"},
        {{film, out, "--grid", "30x30"}, "the grid must hold 1 to 400 frames"},
        {{film, out, "--width", "wide"}, "--width needs a number of pixels"},
        {{film, out, "--width=10"}, "the width must be"},
        {{film, out, "--quality", "0"}, "the quality must be a number from 1 to 100"},
        {{film, out, "--quality=101"}, "the quality must be a number from 1 to 100"},
        {{film, out, "--colour"}, "unknown option --colour"},
    };
    for (const auto &c : cases)
    {
        const Result r = Sheet(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.complaint))) << r.err.toStdString();
        // The rows share one output path, so a file left by any of them would also show up in the
        // rows after it.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(SheetVerb, WritesTheGridAtTheWidthAsPngOrJpeg)
{
    ASSERT_TRUE(QFile::exists(Avi("mpeg4_mp3.avi")));
    // The first row gives no options and so pins the default width of 1600. The second has its
    // suffix in capitals, which must still choose JPEG.
    const struct
    {
        QStringList options;
        const char *name;
        const char *format;
        int width;
    } cases[] = {
        {{}, "sheet.png", "png", 1600},
        {{"--grid", "3x2", "--width", "900"}, "small.JPG", "jpeg", 900},
        {{"--grid=2x5", "--width=500", "--quality=30"}, "tall.jpeg", "jpeg", 500},
    };
    for (const auto &c : cases)
    {
        const QString out = TestPath(QString::fromLatin1(c.name));
        const Result r = Sheet(QStringList{Avi("mpeg4_mp3.avi"), out} + c.options);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QImage back;
        // Naming the format makes Qt use the reader of that format, so the check is about what was
        // written and not about the suffix.
        ASSERT_TRUE(back.load(out, c.format)) << c.name;
        EXPECT_EQ(back.width(), c.width) << c.name;
        // A loose lower bound on the height, as the exact value depends on the layout: a sheet 900
        // wide must be more than 225 high.
        EXPECT_GT(back.height(), back.width() / 4) << c.name;
    }
    // A lower quality makes a smaller file of the same sheet.
    const QString low = TestPath("low.jpg"), high = TestPath("high.jpg");
    // Both runs use the same film and the default grid and width, so the quality alone can account
    // for the difference in size.
    ASSERT_EQ(Sheet({Avi("mpeg4_mp3.avi"), low, "--quality", "20"}).status, 0);
    ASSERT_EQ(Sheet({Avi("mpeg4_mp3.avi"), high, "--quality", "95"}).status, 0);
    EXPECT_LT(QFileInfo(low).size(), QFileInfo(high).size());
}

TEST(SheetVerb, NoFilmOrNoPlaceExitsWithOne)
{
    // The file begins like an AVI but holds no film, so it exists and can be opened and fails only
    // when it is read as one.
    QFile text(TestPath("text.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF, but not a film");
    text.close();
    // Status 1 stands for a well-formed command that could not be carried out, against 2 for bad
    // usage. The last row has a good film, so its failure comes from the folder that does not
    // exist.
    const struct
    {
        QString film;
        QString out;
    } cases[] = {
        {TestPath("text.avi"), TestPath("a.png")},
        {TestPath("missing.avi"), TestPath("b.png")},
        {Avi("mpeg4_mp3.avi"), TestPath("no/such/folder/c.png")},
    };
    for (const auto &c : cases)
    {
        const Result r = Sheet({c.film, c.out});
        EXPECT_EQ(r.status, 1) << c.film.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tvk sheet: "))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.out));
    }
}

TEST(SheetVerb, LabelsComeFromTheLanguagePackOfTheSettings)
{
    // Taken before any settings are written, so these are the labels of the default language. The
    // second call below must read the settings afresh; captions kept from this one would fail the
    // English checks.
    const SheetCaptions own = SheetVerbCaptions();
    EXPECT_EQ(own.fileName, QStringLiteral("Имя файла (первого)"));
    EXPECT_EQ(own.time, QStringLiteral("Время"));
    EXPECT_EQ(own.damaged, QStringLiteral("Кадров, которые не удалось прочитать: %1"));

    UseEnglishPack();
    const SheetCaptions english = SheetVerbCaptions();
    EXPECT_EQ(english.fileName, QStringLiteral("File name (first)"));
    EXPECT_EQ(english.size, QStringLiteral("Size"));
    EXPECT_EQ(english.resolution, QStringLiteral("Format"));
    EXPECT_EQ(english.video, QStringLiteral("Video"));
    EXPECT_EQ(english.audio, QStringLiteral("Audio"));
    // The %1 has to survive in the translated text too, since the number of frames is put in
    // there.
    EXPECT_EQ(english.damaged, QStringLiteral("Frames that could not be decoded: %1"));
}

TEST(SheetVerb, TheProgramDrawsWithoutADisplay)
{
    QProcess tvk;
    // The child gets a copy of this environment without the platform choice and the X display, so
    // the program itself has to manage without a screen. TVK_HOME points it at the test folder for
    // its settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("TVK_HOME"), TestHome());
    tvk.setProcessEnvironment(env);
    const QString out = TestPath("run.png");
    tvk.start(QStringLiteral(TVK_EXE),
              {QStringLiteral("sheet"), Avi("mpeg4_mp3.avi"), out, QStringLiteral("--grid=2x2"),
               QStringLiteral("--width=400")});
    ASSERT_TRUE(tvk.waitForFinished(60000));
    EXPECT_EQ(tvk.exitCode(), 0) << tvk.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(out).width(), 400);
}

// The export verb draws the sheets the settings ask for, without a display.
TEST(SheetVerb, TheHtmlExportOfTheProgramLinksTheSheetsWhenTicked)
{
    const QString catalog = TestPath("tvk.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog));
    {
        // The inner block closes the record set and then the database before the program opens the
        // same file. The template already has a record, which is edited here rather than a new one
        // added; field 15 takes the path of the film the sheet is drawn from.
        auto db = OpenedDatabase(catalog, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        rs->MoveFirst();
        ASSERT_TRUE(rs->Edit());
        rs->SetField(0, QStringLiteral("Film"));
        rs->SetField(15, Avi("mpeg4_mp3.avi"));
        ASSERT_TRUE(rs->Update());
    }
    // Both passes use the same catalogue and differ in the setting and the output folder, so
    // pictures of one pass cannot be counted in the other.
    for (const bool ticked : {false, true})
    {
        UseEnglishPack(ticked);
        QProcess tvk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("TVK_HOME"), TestHome());
        tvk.setProcessEnvironment(env);
        const QString site = TestPath(ticked ? "with" : "without");
        tvk.start(QStringLiteral(TVK_EXE), {QStringLiteral("export"), QStringLiteral("--html"),
                                            site, QStringLiteral("--catalog"), catalog});
        ASSERT_TRUE(tvk.waitForFinished(60000));
        ASSERT_EQ(tvk.exitCode(), 0) << tvk.readAllStandardError().toStdString();
        QFile page(site + QStringLiteral("/tvk1.htm"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        const QStringList pix = QDir(site + QStringLiteral("/PIX")).entryList(QDir::Files);
        EXPECT_EQ(html.contains("Contact sheet"), ticked);
        // Listing a folder that does not exist gives an empty list, so the unticked pass holds
        // with or without a PIX folder. This is an ASSERT because pix[0] is read next.
        ASSERT_EQ(pix.size(), ticked ? 1 : 0);
        if (ticked)
        {
            // The link is built from the file name found on disk, so the page and the picture have
            // to agree on it.
            EXPECT_TRUE(html.contains("<A HREF='PIX/" + pix[0].toUtf8() + "'>Contact sheet</A>"));
            EXPECT_EQ(QImage(site + QStringLiteral("/PIX/") + pix[0]).width(), 1600);
        }
        // The next pass copies the pack again, and that copy fails while the old one is still
        // there.
        QFile::remove(TestPath("global.ini"));
        QFile::remove(TestPath("eng.lng"));
    }
}

TEST(SheetVerb, TheUsageNamesTheVerb)
{
    QProcess help;
    help.start(QStringLiteral(TVK_EXE), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_TRUE(help.readAllStandardOutput().contains(
        "tvk sheet FILE OUT [--grid CxR] [--width W] [--quality Q]"));
}
