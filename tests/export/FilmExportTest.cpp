/*
 * These tests trigger the films page's export commands for HTML, clipboard text and CSV, and check
 * what the user would end up with. The fixture starts the page on generated films and installs a
 * FilmExport; dialogs and the opening of files go to test doubles that record them. HTML pages are
 * read back through a Python script, so the checks concern the parsed page rather than its markup.
 */
#include "../browser/FilmsFixture.h"
#include "FullDisk.h"
#include "export/FilmExport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>
#include <QAction>
#include <QProcess>

namespace
{

// Gives one map per page, in the order of `pages`, with the rows, links, images and text that the
// script found. The script's own error output is shown if it exits with a failure.
QVariantList ReadPages(const QStringList &pages)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(TVK_EXPORT_READER), QStringLiteral("html")} + pages);
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).toVariant().toList();
}

// Films with a title, a year and pictures; film 1 has no cover.
std::vector<TestFilm> Films(int count)
{
    std::vector<TestFilm> films;
    for (int i = 0; i < count; ++i)
    {
        // The <&> in the title has to be escaped in the HTML, or the titles read back would not
        // match. The years count up from 1990, so film 2 has 1992.
        TestFilm film{{{0, QStringLiteral("Фильм %1 <&>").arg(i)},
                       {3, QString::number(1990 + i)}},
                      {{19, {QColor(200, 10 * i, 0), QSize(320, 240)}}}};
        if (i != 1)
            film.pictures[22] = {QColor(0, 0, 200), QSize(200, 300)};
        films.push_back(film);
    }
    return films;
}

class FilmExportTest : public FilmsPageTest
{
protected:
    FilmsPage &StartWithExport(int count)
    {
        FilmsPage &films = Start(Films(count));
        films.SetFilmExporter(std::make_unique<FilmExport>(*form));
        // What the start said (a new people register) is not the export's.
        TestDialogs().clear();
        return films;
    }
    // An empty name gives the export folder itself.
    QString Html(const QString &name) { return ProgramFile(QStringLiteral("html/") + name); }
};

} // namespace

// Select films in the list, export, open the first page, follow every link.
TEST_F(FilmExportTest, SelectedFilmsBecomeABrowsableSiteOpenedOnItsFirstPage)
{
    // 35 films are enough to need a second page, which holds films 31 to 35.
    FilmsPage &films = StartWithExport(35);
    ClickRow(0);
    QTest::keyClick(films.Controls().ListView, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(State().g_bMultiSel);
    // The array has one element more than the 35 selected films.
    ASSERT_EQ(State().g_alSelected.size(), 36);
    // The timer is started by hand so that the check after the export can show that it was
    // stopped.
    films.Controls().Timer2->start();
    films.Controls().mnuHTML->trigger();

    EXPECT_FALSE(films.Controls().Timer2->isActive());
    EXPECT_TRUE(TestDialogs().messages().isEmpty()) << TestDialogs().messages().join('|').toStdString();
    ASSERT_EQ(TestShell().opened, QStringList{Html("tvk1.htm")});
    const QVariantList pages = ReadPages({Html("tvk1.htm"), Html("tvk2.htm")});
    ASSERT_EQ(pages.size(), 2);
    QStringList titles;
    int images = 0;
    for (const QVariant &page : pages)
    {
        const QVariantMap p = page.toMap();
        // Links and pictures are relative to the page, so they are resolved against the export
        // folder.
        for (const QVariant &link : p["links"].toList() + p["images"].toList())
            EXPECT_TRUE(QFileInfo(Html(link.toString())).isFile()) << link.toString().toStdString();
        images += int(p["images"].toList().size());
        const QVariantList rows = p["rows"].toList();
        // Row 0 is the header, and the title is in the fifth cell.
        for (qsizetype r = 1; r < rows.size(); ++r)
            titles << rows[r].toList()[4].toString();
    }
    // Every film has a picture in field 19, but film 1 lacks a cover, which makes 35 + 34.
    EXPECT_EQ(images, 35 + 34);
    EXPECT_EQ(titles, Titles());
    EXPECT_TRUE(pages[1].toMap()["text"].toString().contains(QStringLiteral("31-35 / 35")));
    // The header of a picture column carries the page's caption of LblScrShot.
    EXPECT_EQ(pages[0].toMap()["rows"].toList()[0].toList()[0].toString(),
              films.Controls().LblScrShot->text() + QStringLiteral(" 1"));
}

TEST_F(FilmExportTest, OneFilmIsExportedAndStaysCurrent)
{
    FilmsPage &films = StartWithExport(4);
    ClickRow(2);
    ASSERT_FALSE(State().g_bMultiSel);
    films.Controls().mnuHTML->trigger();
    const QVariantList pages = ReadPages({Html("tvk1.htm")});
    const QVariantList rows = pages[0].toMap()["rows"].toList();
    // The header and the one film.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toList()[4].toString(), Titles()[2]);
    // The export must leave both the list's current row and the catalogue's cursor on the film
    // that was clicked.
    EXPECT_EQ(Model().Current(), 2);
    EXPECT_EQ(State().m_rsCatalog->Field(0).toString(), Titles()[2]);
    EXPECT_TRUE(films.Controls().ListView->hasFocus());
}

TEST_F(FilmExportTest, NoAssociatedProgramShowsMessage17)
{
    FilmsPage &films = StartWithExport(2);
    ClickRow(1);
    TestShell().associated = false;
    films.Controls().mnuHTML->trigger();
    EXPECT_TRUE(TestShell().opened.isEmpty());
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].text, State().g_asMsg[17]);
    EXPECT_EQ(Dialogs::IconOf(TestDialogs().asked[0].flags), int(Dialogs::vbInformation));
    // Only the opening fails; the pages have been written all the same.
    EXPECT_TRUE(QFileInfo(Html("tvk1.htm")).isFile());
}

TEST_F(FilmExportTest, AnExportThatCannotBeWrittenSaysWhy)
{
    FilmsPage &films = StartWithExport(2);
    ClickRow(0);
    // A plain file named html takes the place of the export folder, so the folder cannot be
    // created.
    QFile block(ProgramFile(QStringLiteral("html")));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    films.Controls().mnuHTML->trigger();
    EXPECT_TRUE(TestShell().opened.isEmpty());
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(Dialogs::IconOf(TestDialogs().asked[0].flags), int(Dialogs::vbCritical));
    EXPECT_TRUE(TestDialogs().asked[0].text.contains(QStringLiteral("html")));
}

// The pictures take the quality of the settings; a re-export that fails says
// why and leaves the export before it as it was.
TEST_F(FilmExportTest, PicturesTakeTheSettingsQualityAndAFailureKeepsTheOldExport)
{
    FilmsPage &films = StartWithExport(3);
    ClickRow(0);
    QTest::keyClick(films.Controls().ListView, Qt::Key_A, Qt::ControlModifier);
    // Takes a snapshot of the export folder, path to content. Hidden and system files are
    // included, so leftovers of a failed export would also show up in the comparison.
    const auto files = [&] {
        std::map<QString, QByteArray> found;
        for (QDirIterator it(Html(QString()), QDir::Files | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();)
        {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            found[file.fileName()] = file.readAll();
        }
        return found;
    };
    // Total JPEG bytes per quality: index 0 for 100, index 1 for 5.
    qint64 pictures[2] = {};
    for (const int quality : {100, 5})
    {
        State().g_lJpegQuality = quality;
        films.Controls().mnuHTML->trigger();
        ASSERT_TRUE(TestDialogs().asked.isEmpty()) << quality;
        int count = 0;
        for (const auto &[path, bytes] : files())
            if (path.endsWith(QLatin1String(".jpg")))
            {
                pictures[quality == 5] += bytes.size();
                ++count;
            }
        // Three frames and two covers. The count is the same on the second pass, so a re-export
        // must not leave extra pictures behind.
        EXPECT_EQ(count, 5) << quality;
    }
    EXPECT_LT(pictures[1], pictures[0]);

    const std::map<QString, QByteArray> old = files();
    {
        // The limit lasts only for this block, so it no longer applies when the checks below run.
        const FileSizeLimit limit(64);
        films.Controls().mnuHTML->trigger();
    }
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(Dialogs::IconOf(TestDialogs().asked[0].flags), int(Dialogs::vbCritical));
    EXPECT_TRUE(TestDialogs().asked[0].text.contains(TooLargeText()))
        << TestDialogs().asked[0].text.toStdString();
    EXPECT_EQ(files(), old);
    // The two successful exports each opened their page; the failed one opened nothing.
    EXPECT_EQ(TestShell().opened.size(), 2);
}

TEST_F(FilmExportTest, TextOfTheSelectedFilmsGoesToTheClipboard)
{
    FilmsPage &films = StartWithExport(3);
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        State().m_abExport[size_t(i)] = false;
    // With just these two boxes ticked, a line is the title and the year.
    State().m_abExport[SettingsState::ChName] = true;
    State().m_abExport[SettingsState::ChYear] = true;
    // The rows are clicked in the order 2, 0, yet the text must follow the list, so film 0 comes
    // first.
    ClickRow(2);
    ClickRow(0, Qt::ControlModifier);
    ASSERT_TRUE(State().g_bMultiSel);
    films.Controls().mnuCopyLV->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              Titles()[0] + " | 1990\r\n" + Titles()[2] + " | 1992\r\n");

    // A plain click drops the multiple selection, so only this row is copied.
    ClickRow(1);
    films.Controls().mnuCopyLV->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), Titles()[1] + " | 1991\r\n");
    EXPECT_EQ(Model().Current(), 1);
}

TEST_F(FilmExportTest, SpreadsheetFileWhereTheUserChooses)
{
    FilmsPage &films = StartWithExport(2);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    // The name has a space and Cyrillic letters, so both must survive on the way to the file.
    const QString path = TestPath(QStringLiteral("мои фильмы.csv"));
    // One answer is queued, for the first save dialog. The second export finds none left, which
    // counts as cancelling.
    TestDialogs().files.push_back(path);
    films.Controls().mnuCSV->trigger();
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].kind, QStringLiteral("save"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The first three bytes are the UTF-8 byte order mark checked above; the text starts after
    // them.
    const QString csv = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(csv.startsWith(State().m_aListColumns[1].header + ',')) << csv.toStdString();
    // One line for the header and one for each of the two films, each ended by CR LF.
    EXPECT_EQ(csv.count(QStringLiteral("\r\n")), 3);

    // Cancelling the dialog writes nothing.
    films.Controls().mnuCSV->trigger();
    // The count grows by the save dialog alone, so cancelling brings up no further message.
    EXPECT_EQ(TestDialogs().asked.size(), 2);
}

// The expected captions are the Russian ones, so the test relies on the page starting with those
// texts.
TEST_F(FilmExportTest, TheMenuItemsCarryTheirCaptions)
{
    FilmsPage &films = StartWithExport(1);
    EXPECT_EQ(films.Controls().mnuCSV->objectName(), QStringLiteral("mnuCSV"));
    EXPECT_EQ(films.Controls().mnuCSV->text(), QStringLiteral("Экспорт в CSV"));
    EXPECT_EQ(films.Controls().mnuHTML->text(), QStringLiteral("Экспорт в HTML"));
}
