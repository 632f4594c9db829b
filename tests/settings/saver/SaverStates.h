/*
 * Builds the settings that the kill test and its child process both save. The test compares the
 * child's files byte by byte with its own saves, so both sides have to take their values from this
 * one function, and the result depends on nothing but the argument.
 */
#pragma once

#include "settings/Settings.h"

// The two sets of settings the kill test alternates between: every key saved
// differs between them, so a file half old and half new shows.
inline SettingsState SaverState(bool first)
{
    SettingsState state;
    state.g_sIniName = QStringLiteral("films.mdb.ini");
    state.g_sCatalogPath = first ? QStringLiteral("/films/a.mdb") : QStringLiteral("/films/b.mdb");
    state.m_bLoadLastBD = first;
    state.m_sQJPG = first ? QStringLiteral("61") : QStringLiteral("93");
    state.m_bSaveBigPix = !first;
    state.m_sCDdrive = first ? QStringLiteral("/media/cdrom/") : QStringLiteral("/media/dvd/");
    state.m_sCurrentPrinter = first ? QStringLiteral("Office") : QStringLiteral("Home");
    // Element 0 is left out because the keys start at C1. Column 3 is 1003 wide in the first state
    // and 2003 in the second.
    for (size_t n = 1; n < state.m_aListColumns.size(); ++n)
        state.m_aListColumns[n].width = int32_t((first ? 1000 : 2000) + n);
    // Even flags are set in the first state and odd ones in the second, so each flag flips between
    // the two.
    for (size_t i = 0; i < state.m_abExport.size(); ++i)
        state.m_abExport[i] = first == (i % 2 == 0);
    for (SettingsFont *font : {&state.m_fontV, &state.m_fontH, &state.m_fontLV})
    {
        font->setFamily(first ? QStringLiteral("Serif A") : QStringLiteral("Sans B"));
        font->setPointSizeF(first ? 9 : 15);
        font->setBold(first);
        font->setItalic(!first);
    }
    state.g_lVFontColor = state.g_lHFontColor = state.g_lLVFontColor = first ? 255 : 65280;
    state.m_sLastLang = first ? QStringLiteral("English") : QStringLiteral("Русский");
    return state;
}
