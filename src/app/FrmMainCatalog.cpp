// The catalogue and people databases as the main window opens them, and the
// window effects the database procedures ask for.
#include "app/FrmMain.h"

#include "app/CatalogCommands.h"
#include "app/CatalogHost.h"
#include "app/FilmNotice.h"
#include "app/SettingsPage.h"
#include "storage/Database.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

// Passes what the database procedures ask for on to the window. The label and button calls go
// through Settings(), whose page the constructor creates after this host, so they must not come
// before that page exists.
class FrmMain::CatalogHostImpl : public CatalogHost
{
public:
    explicit CatalogHostImpl(FrmMain &form) : m_form(form) {}

    void SetMainCaption(const QString &caption) override
    {
        // With no catalogue left open the caption is the program's name alone.
        QString text = caption;
        // A caption "Name: " with no path after it becomes "Name"; one that ends in a path is kept
        // whole.
        if (text.endsWith(QLatin1String(": ")))
            text.chop(2);
        m_form.setWindowTitle(text);
    }
    void SetLabelCurrBD(const QString &path) override
    {
        m_form.Settings().Controls().LabelCurrBDHid->setText(path);
    }
    void EnableComOptSave() override { m_form.Settings().Controls().ComOptSave->setEnabled(true); }
    void SetLBDSize(const QString &kilobytes) override
    {
        m_form.Settings().Controls().LBDSizeHid->setText(kilobytes);
    }
    void SetLABDSize(const QString &kilobytes) override
    {
        m_form.Settings().Controls().LABDSizeHid->setText(kilobytes);
    }
    void SetHourglass(bool busy) override
    {
        // Qt stacks override cursors, so each one set needs its own restore. After two busy calls,
        // one release leaves m_iBusy at 1 and the wait cursor showing. A release at zero is
        // ignored, so it cannot remove a cursor set by other code.
        if (busy)
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++m_iBusy;
        }
        else if (m_iBusy > 0)
        {
            QApplication::restoreOverrideCursor();
            --m_iBusy;
        }
    }
    void ReadSettings(const QString &name) override { m_form.ReadSettings(name); }
    void CatalogReplaced() override { m_form.Notice().CatalogReplaced(); }
    void ActivateMainWindow() override
    {
        // A hidden window is not brought up by this call.
        if (m_form.isVisible())
        {
            m_form.raise();
            m_form.activateWindow();
        }
    }

private:
    FrmMain &m_form;
    int m_iBusy = 0;
};

void FrmMain::CreateCatalogHost()
{
    m_catalogHost = std::make_unique<CatalogHostImpl>(*this);
}

bool FrmMain::OpenCatalogAtStart()
{
    return OpenCatalog(m_state, *m_catalogHost);
}

void FrmMain::OpenPeopleAtStart()
{
    OpenPeopleRegister(m_state);
}
