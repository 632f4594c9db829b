/*
 * Steers one picture window at a time through m_form, a QPointer that turns null by itself once
 * the window is deleted, for example after a key closed it. SetPicture and ShowAt create the
 * window on demand, and its press and move callbacks are passed on to the hooks. Callers deal in
 * twips, the window in pixels.
 */
#include "windows/ShowPicViewer.h"

#include "app/AppState.h"
#include "app/pSaveDialog.h"
#include "widgets/Twips.h"
#include "windows/FormShowPic.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

ShowPicViewer::ShowPicViewer(QWidget *mainWindow, AppState &state)
    : m_mainWindow(mainWindow), m_state(state)
{
    // The main window owns the menu, so it outlasts each picture window that is given it.
    PopShowPicHid = new QMenu(mainWindow);
    PopShowPicHid->setObjectName(QStringLiteral("PopShowPicHid"));
    const auto item = [this](const char *name, const QString &caption) {
        QAction *action = PopShowPicHid->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnuSavePic = item("mnuSavePic", QStringLiteral("Сохранить кадр как ..."));
    mnuCopyPic = item("mnuCopyPic", QStringLiteral("Скопировать в буфер"));
    PopShowPicHid->addSeparator();
    mnuKillPic = item("mnuKillPic", QStringLiteral("Убрать (двойной клик)"));
    QObject::connect(mnuSavePic, &QAction::triggered, PopShowPicHid,
                     [this] { mnuSavePic_Click(); });
    QObject::connect(mnuCopyPic, &QAction::triggered, PopShowPicHid,
                     [this] { mnuCopyPic_Click(); });
    QObject::connect(mnuKillPic, &QAction::triggered, PopShowPicHid,
                     [this] { mnuKillPic_Click(); });
}

ShowPicViewer::~ShowPicViewer()
{
    Unload();
}

bool ShowPicViewer::IsVisible() const
{
    return m_form && m_form->isVisible();
}

void ShowPicViewer::Load()
{
    if (m_form)
        return;
    m_form = new FormShowPic(m_mainWindow, PopShowPicHid);
    // The hooks are looked up at each call, so SetHooks also takes effect on a window already
    // loaded.
    m_form->onPress = [this] {
        if (m_hooks.Timer2Stop)
            m_hooks.Timer2Stop();
    };
    m_form->onMove = [this] {
        if (m_hooks.Timer2Start)
            m_hooks.Timer2Start();
        // m_form is tested again because the hook called just before may have unloaded the window.
        if (m_hooks.Moved && m_form)
            m_hooks.Moved(Twips::ToTwipsX(m_form->x()), Twips::ToTwipsY(m_form->y()));
    };
}

void ShowPicViewer::SetPicture(const QImage &picture)
{
    Load();
    m_form->SetPicture(picture);
}

QSize ShowPicViewer::SizeTwips() const
{
    // Without a window the result is a default QSize, which is -1 by -1 and not 0 by 0. A 640 by
    // 480 picture at 96 DPI gives 9600 by 7200.
    if (!m_form)
        return {};
    return {Twips::ToTwipsX(m_form->width()), Twips::ToTwipsY(m_form->height())};
}

void ShowPicViewer::ShowAt(int32_t leftTwips, int32_t topTwips)
{
    Load();
    // Moved before it is shown, so that it does not flash up at its old place.
    m_form->move(Twips::ToPixelsX(leftTwips), Twips::ToPixelsY(topTwips));
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

void ShowPicViewer::Unload()
{
    if (!m_form)
        return;
    FormShowPic *form = m_form.data();
    // Cleared before close(), so IsLoaded() is already false while the window closes, and a later
    // Load makes a new one without waiting for the deletion.
    m_form.clear();
    form->close();
}

void ShowPicViewer::mnuSavePic_Click()
{
    if (!m_form)
        return;
    // A copy of the image, still valid if the window closes or changes its picture while the
    // dialog is open.
    const QImage picture = m_form->Picture();
    const QString path = pSaveDialog(m_state.g_lJpegQuality);
    if (path.isEmpty())
        return;
    SavePictureReported(m_state, picture, path, m_state.g_lJpegQuality);
}

void ShowPicViewer::mnuCopyPic_Click()
{
    if (!m_form)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(m_form->Picture());
}
