#pragma once

#include "settings/LangPack.h"
#include "storage/CollectionStats.h"

#include <QDialog>
#include <QString>
#include <vector>

class QChartView;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The Statistics window: one chart per figure of the films in the list,
// each with its numbers in a table beside it (for screen readers) and
// saved as PNG or SVG on request.
class FrmStats : public QDialog
{
    Q_OBJECT

public:
    FrmStats(QWidget *mainWindow, const QString &langFile, const CollectionStats::Figures &figures);

    int ChartCount() const { return int(m_views.size()); }
    QChartView *View(int chart) const { return m_views[size_t(chart)]; }
    QTableWidget *Table(int chart) const { return m_tables[size_t(chart)]; }

    // The chart of `chart` as PNG or SVG bytes.
    QByteArray PngOf(int chart) const;
    QByteArray SvgOf(int chart) const;
    // Writes the current chart to `path` (PNG unless it ends in ".svg");
    // false with `error` set when the file could not be written.
    bool SaveChart(const QString &path, QString &error) const;

    void ComSavePng_Click();
    void ComSaveSvg_Click();

    QTabWidget *TabCharts = nullptr;
    QPushButton *ComSavePng = nullptr;
    QPushButton *ComSaveSvg = nullptr;

private:
    void Save(bool svg);
    QString Text(const char *key, const QString &builtIn) const;

    // Read once: every caption of the window comes from it.
    LangPack m_pack;
    bool m_bPack = false;
    std::vector<QChartView *> m_views;
    std::vector<QTableWidget *> m_tables;
};
