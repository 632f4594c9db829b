/*
 * Draws the collection's figures as charts, one tab for each, with a table of the same rows beside
 * it, and saves the chart of the current tab as PNG or SVG. The constructor turns each chart from
 * StatsCharts into a pie or a bar chart and records its view in tab order, so a tab's index also
 * finds its view. Saving runs from a button through Save, which asks for the path, to SaveChart,
 * which renders the chart in memory and writes the bytes with WriteFileAtomically.
 */
#include "browser/FrmStats.h"

#include "browser/StatsCharts.h"
#include "platform/AtomicFile.h"
#include "settings/LangPack.h"
#include "widgets/Dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPieSeries>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace CollectionStats;
using namespace StatsCharts;

QString FrmStats::Text(const char *key, const QString &builtIn) const
{
    return PackText(m_bPack ? &m_pack : nullptr, key, builtIn);
}

FrmStats::FrmStats(QWidget *mainWindow, const QString &langFile, const Figures &figures)
    : QDialog(mainWindow)
{
    // The pack is loaded before anything else, as the captions and the charts below all depend on
    // m_bPack.
    m_bPack = !langFile.isEmpty() && m_pack.Load(langFile);
    setObjectName(QStringLiteral("FrmStats"));
    setWindowTitle(Text("FrmStats.Caption", QStringLiteral("Статистика")));
    resize(900, 560);
    TabCharts = new QTabWidget(this);
    TabCharts->setObjectName(QStringLiteral("TabCharts"));
    const QString valueHeader = Text("Stats.Value", QStringLiteral("Значение"));
    const QString filmsHeader = Text("Stats.Films", QStringLiteral("Число"));
    for (const Chart &chart : StatsCharts::Of(figures, m_bPack ? &m_pack : nullptr))
    {
        auto *c = new QChart;
        c->setTitle(chart.title);
        // An animated chart could be caught half drawn when it is rendered for saving.
        c->setAnimationOptions(QChart::NoAnimation);
        if (chart.pie)
        {
            auto *series = new QPieSeries;
            // Rows of zero get no slice but stay in the table. A row "Drama" of 12 becomes the
            // slice "Drama (12)".
            for (const Row &row : chart.rows)
                if (row.value > 0)
                    series->append(QStringLiteral("%1 (%2)").arg(row.label).arg(row.value),
                                   row.value);
            // With more slices than this the labels would crowd the pie, and the legend alone
            // names them.
            series->setLabelsVisible(series->count() <= kTop + 1);
            c->addSeries(series);
            c->legend()->setAlignment(Qt::AlignRight);
        }
        else
        {
            auto *set = new QBarSet(chart.title);
            QStringList categories;
            double largest = 0;
            // Values and labels are added in step, so the n-th bar stands over the n-th category.
            // The labels of a chart must differ, because the axis does not take the same category
            // twice.
            for (const Row &row : chart.rows)
            {
                *set << row.value;
                categories << row.label;
                largest = std::max(largest, row.value);
            }
            auto *series = new QBarSeries;
            series->append(set);
            c->addSeries(series);
            auto *x = new QBarCategoryAxis;
            x->append(categories);
            // Up to 8 labels lie flat; from 9 on they are slanted to fit.
            x->setLabelsAngle(categories.size() > 8 ? -60 : 0);
            c->addAxis(x, Qt::AlignBottom);
            // The series can be attached only once both it and the axis belong to the chart.
            series->attachAxis(x);
            auto *y = new QValueAxis;
            // When all values are zero the axis still runs from 0 to 1, since a range from 0 to 0
            // has no height.
            y->setRange(0, largest > 0 ? largest : 1);
            y->applyNiceNumbers();
            if (!chart.fractions)
            {
                // Whole films: a tick per film while they are few.
                y->setTickType(QValueAxis::TicksDynamic);
                y->setTickAnchor(0);
                // Uses the top of the axis after applyNiceNumbers: 8 gives ceil(0.8) = 1, a tick
                // for each film, and 50 gives a tick at every 5. The step is whole and there are
                // at most ten steps, so whole-number labels do not repeat.
                y->setTickInterval(std::max(1.0, std::ceil(y->max() / 10)));
            }
            y->setLabelFormat(chart.fractions ? QStringLiteral("%.1f") : QStringLiteral("%d"));
            c->addAxis(y, Qt::AlignLeft);
            series->attachAxis(y);
            c->legend()->hide();
        }
        auto *view = new QChartView(c);
        view->setObjectName(QStringLiteral("ChartView"));
        view->setRenderHint(QPainter::Antialiasing);
        view->setAccessibleName(chart.title);

        auto *table = new QTableWidget(int(chart.rows.size()), 2);
        table->setObjectName(QStringLiteral("TableStats"));
        table->setAccessibleName(chart.title);
        table->setHorizontalHeaderLabels({valueHeader, filmsHeader});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        for (int r = 0; r < int(chart.rows.size()); ++r)
        {
            const Row &row = chart.rows[size_t(r)];
            table->setItem(r, 0, new QTableWidgetItem(row.label));
            // Fifteen digits keep large counts readable: with the default six, 1234567 would show
            // as 1.23457e+06.
            auto *number = new QTableWidgetItem(QString::number(row.value, 'g', 15));
            number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, 1, number);
        }
        table->resizeColumnsToContents();

        auto *page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        layout->addWidget(view, 3);
        layout->addWidget(table, 1);
        TabCharts->addTab(page, chart.title);
        // Kept in the same order as the tabs, because SaveChart uses the current tab's index to
        // find the view.
        m_views.push_back(view);
        m_tables.push_back(table);
    }
    ComSavePng =
        new QPushButton(Text("ComSavePng.Caption", QStringLiteral("Сохранить PNG...")), this);
    ComSavePng->setObjectName(QStringLiteral("ComSavePng"));
    ComSaveSvg =
        new QPushButton(Text("ComSaveSvg.Caption", QStringLiteral("Сохранить SVG...")), this);
    ComSaveSvg->setObjectName(QStringLiteral("ComSaveSvg"));
    connect(ComSavePng, &QPushButton::clicked, this, &FrmStats::ComSavePng_Click);
    connect(ComSaveSvg, &QPushButton::clicked, this, &FrmStats::ComSaveSvg_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ComSavePng);
    buttons->addWidget(ComSaveSvg);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TabCharts);
    layout->addLayout(buttons);
}

QByteArray FrmStats::PngOf(int chart) const
{
    QChartView *view = View(chart);
    // Each side is at least 640 by 400: a view of 500 by 450 gives an image of 640 by 450.
    QImage image(view->size().expandedTo(QSize(640, 400)), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and render keeps the chart's proportions, so any margin
    // left over needs this white.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->chart()->scene()->render(&painter, QRectF(image.rect()), view->chart()->geometry());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray FrmStats::SvgOf(int chart) const
{
    QChartView *view = View(chart);
    const QSize size = view->size().expandedTo(QSize(640, 400));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(view->chart()->title());
    {
        // The generator finishes the document when its painter ends, so the bytes are complete
        // only after this block.
        QPainter painter(&svg);
        view->chart()->scene()->render(&painter, QRectF(QPointF(0, 0), size),
                                       view->chart()->geometry());
    }
    return bytes;
}

bool FrmStats::SaveChart(const QString &path, QString &error) const
{
    const int chart = TabCharts->currentIndex();
    // The path alone decides the format: "a.SVG" is written as SVG, and any other ending as PNG.
    const bool svg = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const QByteArray bytes = svg ? SvgOf(chart) : PngOf(chart);
    if (bytes.isEmpty())
    {
        error = svg ? QStringLiteral("the chart could not be drawn as SVG")
                    : QStringLiteral("the chart could not be encoded as PNG");
        return false;
    }
    const Status status = WriteFileAtomically(path, bytes);
    // The text is copied on success too, so callers must go by the returned value.
    error = status.error;
    return status.IsOk();
}

void FrmStats::Save(bool svg)
{
    Dialogs::FileRequest request;
    request.title = svg ? ComSaveSvg->text() : ComSavePng->text();
    // The button's text may carry an ampersand marking its shortcut key, which a dialog title
    // would show as a character.
    request.title.remove(QLatin1Char('&'));
    request.filter = svg ? QStringLiteral("SVG|*.svg") : QStringLiteral("PNG|*.png");
    request.defaultExt = svg ? QStringLiteral("svg") : QStringLiteral("png");
    request.overwritePrompt = true;
    QString path = TheDialogs().GetSaveFileName(request);
    if (path.isEmpty())
        return;
    const QString ending = svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    // SaveChart goes by the ending, so it must agree with the button pressed. For PNG, "stats"
    // becomes "stats.png" and "stats.svg" becomes "stats.svg.png"; without this the latter would
    // be written as SVG.
    if (!path.endsWith(ending, Qt::CaseInsensitive))
        path += ending;
    QString error;
    if (!SaveChart(path, error))
        TheDialogs().MsgBox(
            Text("Stats.SaveFailed", QStringLiteral("Не удалось сохранить диаграмму:")) +
                QStringLiteral("\n") + path + QStringLiteral("\n") + error,
            Dialogs::vbCritical);
}

void FrmStats::ComSavePng_Click()
{
    Save(false);
}

void FrmStats::ComSaveSvg_Click()
{
    Save(true);
}
