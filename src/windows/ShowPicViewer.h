#pragma once

#include "app/PictureViewer.h"
#include "windows/FormShowPic.h"

#include <QPointer>

struct AppState;
class QAction;
class QMenu;
class QWidget;

// The viewer the Films page drives: loads FormShowPic when needed and serves
// the commands of its context menu PopShowPicHid (a menu of the main window).
class ShowPicViewer : public PictureViewer
{
public:
    ShowPicViewer(QWidget *mainWindow, AppState &state);
    ~ShowPicViewer() override;

    void SetHooks(Hooks hooks) override { m_hooks = std::move(hooks); }
    bool IsLoaded() const override { return !m_form.isNull(); }
    bool IsVisible() const override;
    void SetPicture(const QImage &picture) override;
    QSize SizeTwips() const override;
    void ShowAt(int32_t leftTwips, int32_t topTwips) override;
    void Unload() override;

    FormShowPic *Form() const { return m_form.data(); }

    void mnuSavePic_Click();
    void mnuCopyPic_Click();
    void mnuKillPic_Click() { Unload(); }

    QMenu *PopShowPicHid = nullptr;
    QAction *mnuSavePic = nullptr;
    QAction *mnuCopyPic = nullptr;
    QAction *mnuKillPic = nullptr;

private:
    void Load();

    QWidget *m_mainWindow;
    AppState &m_state;
    QPointer<FormShowPic> m_form;
    Hooks m_hooks;
};
