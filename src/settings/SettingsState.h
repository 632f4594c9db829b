#pragma once

#include "platform/SharedState.h"

// Values read from the settings files and the language pack.
struct SettingsState : virtual SharedState
{
    QString g_sIniName;
    QString g_sIniPath;
    int g_iColNN = 18;
    int g_iSubLabel = 1;
    int g_iSubGenre = 2;
    int g_iSubDirector = 6;
    int g_iSubRole = 7;
    uint32_t g_lVFontColor = 0;
    uint32_t g_lHFontColor = 0;
    uint32_t g_lLVFontColor = 0;
    int32_t g_lJpegQuality = 80;
    QString m_sViewCaption;
    QString m_sActerCaption;
    QString m_sMarkCaption;
};
