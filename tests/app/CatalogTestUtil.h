#pragma once

// The storage fixtures: catalogues from the template, a state with named messages.
#include "../storage/StorageTestUtil.h"

#include "app/AppState.h"
#include "app/CatalogHost.h"

// Records what the procedures asked of the main window.
struct RecordingHost : CatalogHost
{
    explicit RecordingHost(AppState *notified = nullptr) : state(notified) {}

    QString caption, labelCurrBD, lbdSize, labdSize;
    int optSaveEnabled = 0, focusTaken = 0;
    QStringList settingsRead;
    QList<bool> hourglass;

    void SetMainCaption(const QString &text) override { caption = text; }
    void SetLabelCurrBD(const QString &path) override { labelCurrBD = path; }
    void EnableComOptSave() override { ++optSaveEnabled; }
    void SetLBDSize(const QString &kb) override { lbdSize = kb; }
    void SetLABDSize(const QString &kb) override { labdSize = kb; }
    void SetHourglass(bool busy) override { hourglass.append(busy); }
    void ReadSettings(const QString &name) override { settingsRead.append(name); }
    void ActivateMainWindow() override { ++focusTaken; }
    // As the main window's notice receiver does.
    void CatalogReplaced() override
    {
        ++catalogReplaced;
        if (state)
            state->g_bListDirty = true;
    }
    int catalogReplaced = 0;
    AppState *state = nullptr;
};

// A state whose message table names every message, so tests see which was shown.
struct TestAppState : AppState
{
    TestAppState()
    {
        for (size_t i = 1; i < g_asMsg.size(); ++i)
            g_asMsg[i] = QStringLiteral("msg %1").arg(i);
    }
};

inline QString Msg(int n)
{
    return QStringLiteral("msg %1").arg(n);
}
