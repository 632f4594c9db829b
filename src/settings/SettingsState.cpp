#include "settings/SettingsState.h"

const std::array<const char *, SettingsState::kExportCount> SettingsState::kExportKeys = {
    "ChName",     "ChLbl",   "ChGenre", "ChYear",  "ChCountry", "ChDirector", "ChRole",
    "ChRes",      "ChAudio", "ChVideo", "ChFPS",   "ChTime",    "ChFileLen",  "ChCDN",
    "ChFileName", "ChUser",  "ChAnnot", "ChFront", "ChSS1",     "ChSS2",      "ChSS3",
    "ChDue",
};
