#pragma once

#include <QString>
#include <array>
#include <cstdint>

// State read and set across the layers. Each layer adds its own slice by
// deriving virtually from this (CatalogState, SettingsState, MediaState), and
// AppState, owned by FrmMain, joins the slices; nothing lives in a true global.
struct SharedState
{
    virtual ~SharedState() = default;

    // Message table, texts 1-27 from the language pack; element 0 unused.
    std::array<QString, 28> g_asMsg;

    QString g_sCatalogPath;
    QString g_sPeoplePath;
    bool g_bNoCatalog = false;
    bool g_bListDirty = false;
    int32_t g_lListIndex = 0;
    int32_t g_lLastItem = 0;
};
