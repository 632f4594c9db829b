/*
 * Runs the HTML export over small catalogues and checks both the pictures it leaves in PIX and the
 * page that refers to them. The work of making a sheet is passed in as the makeSheet callback, so
 * a test can record which films were asked for or disturb the folder in the middle of an export.
 * The first test reads tvk1.htm back as rows and links; the second expects a picture that cannot
 * be stored to fail the export.
 */
#include "ExportFixture.h"
#include "exportcore/HtmlExport.h"
#include "media/ContactSheet.h"
#include "platform/Jpeg.h"

#include <QDir>
#include <QImage>

namespace
{

QString Avi(const char *name)
{
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

// Place of the film's path among the cells, counted from 0. Column headers are numbered one
// higher: the title is cell 0 but columnHeaders[1].
constexpr int kFileNameField = 15;

} // namespace

// With the sheets ticked, every film whose file is at hand links to its
// contact sheet in PIX; one whose file is missing or unnamed gets an empty
// cell, and the export goes on.
TEST(HtmlSheets, EachFilmLinksToTheSheetOfItsFile)
{
    TestCatalog catalog({{{0, QStringLiteral("A")}, {kFileNameField, Avi("mpeg4_mp3.avi")}},
                         {{0, QStringLiteral("B")}, {kFileNameField, TestPath("gone.avi")}},
                         {{0, QStringLiteral("C")}}});
    HtmlExportRequest r;
    r.folder = TestPath(QStringLiteral("html"));
    r.films = catalog.All();
    r.boxes = AllBoxes(false);
    r.boxes[SettingsState::ChName] = true;
    r.captions.columnHeaders[1] = QStringLiteral("Title");
    r.recordCount = catalog.rs->RecordCount();
    QStringList asked;
    r.makeSheet = [&asked](const QString &film, QByteArray &jpeg) {
        // Noted before the sheet is tried, so films whose sheet fails are in the list too.
        asked << film;
        return MakeSheetJpeg(film, SheetCaptions(), 85, jpeg);
    };
    r.sheetCaption = QStringLiteral("Лист кадров");
    const HtmlExportResult result = WriteHtmlExport(r);
    ASSERT_TRUE(result.status) << S(result.status.error);
    // Three films but two calls: "C" has no path, so the callback is not run for it.
    EXPECT_EQ(asked, (QStringList{Avi("mpeg4_mp3.avi"), TestPath("gone.avi")}));

    const QStringList files = QDir(r.folder + "/PIX").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QImage sheet;
    ASSERT_TRUE(sheet.load(r.folder + "/PIX/" + files[0], "JPEG"));
    EXPECT_EQ(sheet.width(), 1600);

    const QVariantMap page = ReadBack("html", {r.folder + "/tvk1.htm"}).toList()[0].toMap();
    const QVariantList rows = page["rows"].toList();
    // The header row and three films; a film without a sheet keeps its row.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toList(), (QVariantList{"Title", QStringLiteral("Лист кадров")}));
    EXPECT_EQ(rows[1].toList(), (QVariantList{"A", QStringLiteral("Лист кадров")}));
    // An empty cell holds a no-break space, not an empty string.
    EXPECT_EQ(rows[2].toList(), (QVariantList{"B", QStringLiteral("\u00a0")}));
    EXPECT_EQ(rows[3].toList(), (QVariantList{"C", QStringLiteral("\u00a0")}));
    EXPECT_EQ(page["links"].toList(), (QVariantList{QStringLiteral("PIX/") + files[0]}));
}

TEST(HtmlSheets, ASheetThatCannotBeWrittenFailsTheExport)
{
    TestCatalog catalog({{{0, QStringLiteral("A")}, {kFileNameField, Avi("mpeg4_mp3.avi")}}});
    HtmlExportRequest r;
    r.folder = TestPath(QStringLiteral("html"));
    r.films = catalog.All();
    r.boxes = AllBoxes(false);
    r.boxes[SettingsState::ChName] = true;
    r.recordCount = catalog.rs->RecordCount();
    // The picture folder is taken by a file.
    r.makeSheet = [&r](const QString &, QByteArray &jpeg) {
        // rmdir removes a folder only while it is empty, which PIX still is during the first film.
        // The plain file then created under the same name makes a path below PIX/ impossible to
        // open.
        QDir(r.folder).rmdir(QStringLiteral("PIX"));
        QFile blocker(r.folder + QStringLiteral("/PIX"));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        jpeg = "\xff\xd8 not really";
        // Success is returned on purpose: the failure expected below must not come from the
        // callback's own status.
        return Status::Ok();
    };
    EXPECT_FALSE(WriteHtmlExport(r).status.IsOk());
}
