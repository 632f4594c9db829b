/*
 * Opens the statistics window from the films page's menu and checks what its charts count, which
 * language it speaks and what it saves. Both tests start from the same four films, and TableOf
 * turns the table beside a chart into a map that can be compared whole. The first test counts
 * under a filter and again without it; the second loads the English pack, saves the charts and has
 * identify and xmllint read them back, so both programs must be installed.
 */
#include "FilmsFixture.h"

#include "FakeDialogs.h"
#include "browser/FrmStats.h"

#include <QAction>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace
{

// The films differ where a chart has to decide something: A parts its genres with a semicolon, D
// with a comma and a capital letter; D has no year and lies on two discs; B and C have no
// borrower.
std::vector<TestFilm> StatsFilms()
{
    const auto film = [](const char *title, const char *janr, const char *year, const char *cdn,
                         const char *user, const char *video) {
        TestFilm f;
        f.fields[0] = QString::fromUtf8(title);
        f.fields[2] = QString::fromUtf8(janr);
        f.fields[3] = QString::fromUtf8(year);
        f.fields[8] = QStringLiteral("01:00:00");
        // The value is in KiB, while the disc chart shows units of 10^9 bytes: one film is 1.0737
        // of them, so A and B together read 2.15 and half of D reads 0.54.
        f.fields[12] = qint64(1048576); // 1 GiB
        f.fields[13] = QString::fromUtf8(cdn);
        f.fields[14] = QString::fromUtf8(video);
        f.fields[16] = QString::fromUtf8(user);
        return f;
    };
    return {
        film("A", "драма; комедия", "1975", "1", "Анна", "XVID - XviD"),
        film("B", "драма", "1979", "1", "", "XVID - XviD"),
        film("C", "боевик", "1985", "2", "", "DIVX - DivX"),
        film("D", "Драма, война", "", "2, 3", "Борис", "h264"),
    };
}

// Label -> number as the table beside a chart shows them.
QMap<QString, QString> TableOf(const FrmStats &w, int chart)
{
    // A map drops the row order, so the comparisons hold however the table is sorted. item() gives
    // null for a cell that was not set, so both columns must be filled in each row.
    QMap<QString, QString> rows;
    const QTableWidget *t = w.Table(chart);
    for (int r = 0; r < t->rowCount(); ++r)
        rows[t->item(r, 0)->text()] = t->item(r, 1)->text();
    return rows;
}

using Rows = QMap<QString, QString>;

int RunTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // This is also false when the program could not be started, so a missing tool fails the test
    // here.
    EXPECT_TRUE(p.waitForFinished(30000));
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

// Keeps a picture of the window where TVK_SCREENSHOTS names a folder.
void KeepScreenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TVK_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}

} // namespace

TEST_F(FilmsPageTest, StatisticsCountTheFilmsTheFilterKeeps)
{
    Start(StatsFilms());
    FilmFilter::BoxTexts texts;
    texts[0] = QStringLiteral("драма"); // keeps A, B and D
    page->DelFilterItems(texts);
    ASSERT_EQ(Model().Count(), 3);

    page->Controls().mnuStats->trigger();
    FrmStats *w = page->Stats();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Статистика"));
    ASSERT_EQ(w->ChartCount(), 9);
    // Years are grouped by decade: 1975 and 1979 both fall under 1970, and D goes under the label
    // for no year.
    EXPECT_EQ(TableOf(*w, 0), (Rows{{"(нет)", "1"}, {"1970", "2"}}));
    // A film counts once under each of its genres, so three films give five. D's "Драма" joins
    // "драма" because case is ignored.
    EXPECT_EQ(TableOf(*w, 2), (Rows{{"драма", "3"}, {"комедия", "1"}, {"война", "1"}}));
    // Disc 1 holds A and B; D's hour and gigabyte are shared by discs 2 and 3.
    EXPECT_EQ(TableOf(*w, 4), (Rows{{"1", "2"}, {"2", "0.5"}, {"3", "0.5"}}));
    EXPECT_EQ(TableOf(*w, 5), (Rows{{"1", "2.15"}, {"2", "0.54"}, {"3", "0.54"}}));
    // The label is the text before " - ": "XVID - XviD" counts as XVID, while "h264" stands whole.
    EXPECT_EQ(TableOf(*w, 6), (Rows{{"XVID", "2"}, {"h264", "1"}}));
    EXPECT_EQ(TableOf(*w, 8), (Rows{{"Выдано", "2"}, {"Дома", "1"}}));
    // The lent chart is a pie with one slice per table row.
    auto *pie = qobject_cast<QPieSeries *>(w->View(8)->chart()->series().value(0));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->count(), 2);
    EXPECT_DOUBLE_EQ(pie->slices().at(0)->value(), 2);
    KeepScreenshot(*w, QStringLiteral("stats-rus.png"));
    w->TabCharts->setCurrentIndex(6);
    KeepScreenshot(*w, QStringLiteral("stats-rus-pie.png"));

    // Without the filter every film counts.
    page->CommShowAll();
    // C comes back and adds its own genre. Stats() is asked again after the trigger, so the check
    // does not lean on the earlier pointer.
    page->Controls().mnuStats->trigger();
    ASSERT_TRUE(page->Stats());
    EXPECT_EQ(TableOf(*page->Stats(), 2),
              (Rows{{"драма", "3"}, {"комедия", "1"}, {"война", "1"}, {"боевик", "1"}}));
}

TEST_F(FilmsPageTest, StatisticsSpeakTheChosenPackAndSaveEveryChart)
{
    Start(StatsFilms());
    // Emptied here because the saves below are expected to leave no message at all.
    TestDialogs().clear(); // the start's notice of a new people register
    State().g_sLangFile = ProgramFile(QStringLiteral("eng.lng"));
    ASSERT_TRUE(QFile::exists(State().g_sLangFile));
    // Naming the pack changes nothing yet: the caption stays Russian until ComLangOk() applies it.
    EXPECT_EQ(page->Controls().mnuStats->text(), QStringLiteral("Статистика..."));
    form->ComLangOk();
    EXPECT_EQ(page->Controls().mnuStats->text(), QStringLiteral("Statistics..."));
    page->Controls().mnuStats->trigger();
    FrmStats *w = page->Stats();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(w->TabCharts->tabText(2), QStringLiteral("Films per genre"));
    EXPECT_EQ(w->ComSaveSvg->text(), QStringLiteral("Save as SVG..."));
    // No filter is set here, so C counts too and the films at home are B and C.
    EXPECT_EQ(TableOf(*w, 8), (Rows{{"Lent", "2"}, {"At home", "2"}}));
    EXPECT_EQ(w->Table(2)->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    w->TabCharts->setCurrentIndex(2);
    KeepScreenshot(*w, QStringLiteral("stats-eng.png"));

    // Each chart as PNG (read back by ImageMagick) and SVG (a well-formed
    // document holding the chart's title).
    for (int chart = 0; chart < w->ChartCount(); ++chart)
    {
        w->TabCharts->setCurrentIndex(chart);
        const QString png = TestPath(QStringLiteral("chart%1.png").arg(chart));
        const QString svg = TestPath(QStringLiteral("chart%1").arg(chart)); // the ending is added
        // The names stand in the order of the two clicks below, PNG first.
        TestDialogs().files = {png, svg};
        w->ComSavePng_Click();
        w->ComSaveSvg_Click();
        QByteArray size;
        ASSERT_EQ(RunTool(QStringLiteral("identify"),
                          {QStringLiteral("-format"), QStringLiteral("%m %w"), png}, &size),
                  0)
            << chart;
        EXPECT_TRUE(size.startsWith("PNG ")) << size.constData();
        // For an answer such as "PNG 800", mid(4) drops the format and its space and leaves the
        // width, 800.
        EXPECT_GE(size.mid(4).toInt(), 640);
        ASSERT_EQ(RunTool(QStringLiteral("xmllint"),
                          {QStringLiteral("--noout"), svg + QStringLiteral(".svg")}),
                  0)
            << chart;
        QFile file(svg + QStringLiteral(".svg"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(w->TabCharts->tabText(chart)));
    }
    QByteArray colours;
    ASSERT_EQ(RunTool(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%k"),
                       TestPath(QStringLiteral("chart2.png"))},
                      &colours),
              0);
    EXPECT_GT(colours.toInt(), 20); // a drawn chart, not a blank page
    EXPECT_TRUE(TestDialogs().messages().isEmpty())
        << TestDialogs().messages().join(u'|').toStdString();

    // A file that cannot be written says so.
    TestDialogs().files = {TestPath(QStringLiteral("no/such/folder/chart.png"))};
    w->ComSavePng_Click();
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(
        TestDialogs().messages().first().contains(QStringLiteral("The chart could not be saved")));
}
