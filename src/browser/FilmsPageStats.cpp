// The Statistics window: the figures of the films the list shows.
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "browser/FilmListModel.h"
#include "browser/FrmStats.h"
#include "storage/CollectionStats.h"
#include "storage/Database.h"
#include "widgets/Dialogs.h"

#include <QTimer>

void FilmsPage::mnuStats_Click()
{
    if (!m_state.m_dbCatalog)
        return;
    m_c.Timer2->stop();
    // The list's rows are what is shown: a filter has removed the others.
    std::vector<bool> shown;
    for (const FilmRow &row : m_model->Rows())
    {
        if (row.recNo < 0)
            continue;
        if (size_t(row.recNo) >= shown.size())
            shown.resize(size_t(row.recNo) + 1, false);
        shown[size_t(row.recNo)] = true;
    }
    CollectionStats::Figures figures;
    Status status;
    {
        Hourglass busy;
        status = CollectionStats::Read(*m_state.m_dbCatalog, &shown, figures);
    }
    if (!status)
    {
        ReportFailure(m_state, status, Dialogs::vbCritical);
        return;
    }
    if (m_stats)
        m_stats->deleteLater();
    m_stats = new FrmStats(&m_form, m_state.g_sLangFile, figures);
    m_stats->setAttribute(Qt::WA_DeleteOnClose);
    m_stats->show();
}
