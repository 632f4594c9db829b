#pragma once

#include "media/MediaState.h"
#include "media/cAVIFrameExtract.h"
#include "settings/LangPack.h"
#include "settings/SettingsState.h"
#include "storage/CatalogState.h"

#include <QVector>
#include <memory>

class ActerLink;
class FilmMarkLink;

// Everything the pages share, owned by FrmMain and handed to them by reference.
// The layers' slices (catalogue, settings, film) are joined here with the
// message table and the list state only the window uses.
struct AppState : CatalogState, SettingsState, MediaState
{
    // Message table, texts 1-27 from the language pack; element 0 unused.
    MessageTable g_asMsg;
    // Start-up could not open a catalogue and none has been opened since.
    bool g_bNoCatalog = false;
    // The catalogue file named last, kept when it could not be opened: its
    // copies beside it can still be restored from the Settings page.
    QString m_sNamedCatalogPath;
    // The films changed since the Films page last showed its list: set by the
    // notice receiver only, cleared by the Films page when shown.
    bool g_bListDirty = false;
    int32_t g_lListIndex = 0;

    int g_iCurPage = 0;
    bool g_bMultiSel = false;
    QVector<int32_t> g_alSelected;
    bool g_bFirstActivate = false;
    bool g_bExportExpanded = false;
    int32_t g_lActerIndex = 0;
    bool g_bActerNew = false;
    bool g_bActerEdit = false;
    bool g_bNewPage = false;
    bool g_bEditPage = false;
    int g_iSortColumn = 0;
    bool m_bSettingsSaved = false;
    bool m_bNoCover = false;
    bool m_bNoShot1 = false;
    bool m_bNoShot2 = false;
    bool m_bNoShot3 = false;
    QString m_sFileLen;
    // Settings files and packs found unreadable this run: named to the user
    // once, and never written by the program (the user may want them back).
    QStringList m_asReportedUnreadable;
    // Files the first start could not write, named to the user in one box:
    // the steps that then miss them say nothing more about them.
    QStringList m_asNotWritten;
    // The language pack the window shows (the built-in one when none could be read).
    QString m_sAppliedLangFile;
    int32_t m_lMsgQueryCancelAutoPlay = 0;
    // The frame source of the Films, Editor and New pages; a fresh one each
    // time one of them is built, its video closed at every page switch.
    std::unique_ptr<cAVIFrameExtract> m_cFrames;
    // Served by the Films and People pages while they exist (app/PageLinks.h).
    FilmMarkLink *m_pFilmMarks = nullptr;
    ActerLink *m_pActerLink = nullptr;
};
