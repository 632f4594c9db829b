/*
 * The test exports two films to HTML through the films page, with contact sheets switched on, and
 * has a Python script read the page back. Only the film with a video file may get a link, and that
 * link must lead to a real JPEG.
 */
#include "../browser/FilmsFixture.h"
#include "export/FilmExport.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>

namespace
{

// Runs the reader script in its html mode and returns the first map of its JSON list, the one for
// this page.
QVariantMap ReadPage(const QString &page)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TVK_EXPORT_READER), QStringLiteral("html"), page});
    EXPECT_TRUE(python.waitForFinished(60000));
    return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant().toList()[0].toMap();
}

class FilmExportSheetTest : public FilmsPageTest
{
};

} // namespace

// The tick box of the settings makes the window's export link the films to
// the contact sheets of their files, under the pack's caption.
TEST_F(FilmExportSheetTest, TickedSheetsAreLinkedFromEachFilmsRow)
{
    const QString film = QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QStringLiteral("h264.avi"));
    // Field 15 holds the video's path; film B has none.
    FilmsPage &films = Start({TestFilm{{{0, QStringLiteral("A")}, {15, film}}, {}},
                              TestFilm{{{0, QStringLiteral("B")}}, {}}});
    films.SetFilmExporter(std::make_unique<FilmExport>(*form));
    TestDialogs().clear();
    // With only the name ticked, the sheet is the last column.
    State().m_abExport.fill(false);
    State().m_abExport[SettingsState::ChName] = true;
    State().m_bExportSheet = true;
    ClickRow(0);
    QTest::keyClick(films.Controls().ListView, Qt::Key_A, Qt::ControlModifier);
    films.Controls().mnuHTML->trigger();
    EXPECT_TRUE(TestDialogs().messages().isEmpty())
        << TestDialogs().messages().join('|').toStdString();

    const QString folder = ProgramFile(QStringLiteral("html"));
    const QVariantMap page = ReadPage(folder + QStringLiteral("/tvk1.htm"));
    const QVariantList rows = page["rows"].toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toList().last().toString(), QStringLiteral("Лист кадров"));
    EXPECT_EQ(rows[1].toList().last().toString(), QStringLiteral("Лист кадров"));
    // A film without a sheet gets a no-break space as its cell.
    EXPECT_EQ(rows[2].toList().last().toString(), QStringLiteral("\u00a0"));
    const QVariantList links = page["links"].toList();
    ASSERT_EQ(links.size(), 1);
    QImage sheet;
    ASSERT_TRUE(sheet.load(folder + QLatin1Char('/') + links[0].toString(), "JPEG"));
    EXPECT_EQ(sheet.width(), 1600);
}
