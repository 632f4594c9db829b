/*
 * Keeps the export key names and the setting changes that touch more than one field.
 */
#include "settings/SettingsState.h"

#include "settings/Settings.h"

// Indexed by ExportField, so both must keep the same order.
const std::array<const char *, SettingsState::kExportCount> SettingsState::kExportKeys = {
    "ChName",     "ChLbl",   "ChGenre", "ChYear",  "ChCountry", "ChDirector", "ChRole",
    "ChRes",      "ChAudio", "ChVideo", "ChFPS",   "ChTime",    "ChFileLen",  "ChCDN",
    "ChFileName", "ChUser",  "ChAnnot", "ChFront", "ChSS1",     "ChSS2",      "ChSS3",
    "ChDue",
};

void SettingsState::ChooseJpegQuality(const QString &text)
{
    // Typing "150" sets the quality to 80, while the text stays "150".
    g_lJpegQuality = QualityFromText(text);
    m_sQJPG = text;
}

void SettingsState::OfferBuiltInLanguages()
{
    // Paired by index with the file names below.
    m_asLanguages = {QStringLiteral("Русский"), QStringLiteral("English")};
    m_asLanguageFiles = {QStringLiteral("rus.lng"), QStringLiteral("eng.lng")};
    if (m_sLastLang.isEmpty())
        m_sLastLang = m_asLanguages.first();
}
