#pragma once

#include "platform/ProfileFile.h"

#include <QString>
#include <QStringList>
#include <array>

// A language pack: a settings file with one section "Language" whose keys are
// control names + ".Caption", ".ToolTip" and the like, and msg1-msg26.
class LangPack
{
public:
    // Loads the pack; fails when the file is missing or unreadable, saying which.
    Status Load(const QString &path);
    // The value of `key` with the settings-file read rules: "" when the key
    // is missing or its value begins with "=".
    QString Read(const QString &key) const;

private:
    ProfileFile m_file;
};

// One key of section "Language" of the pack `langFile` (g_sLangFile), read
// as the settings files are read.
QString ReadLang(const QString &key, const QString &langFile);

// True when `path` names an existing file (hidden and read-only files count).
bool LangFileExists(const QString &path);

// The message table: texts 1-27 from the language pack; element 0 unused.
using MessageTable = std::array<QString, 28>;

// Fills messages 1-27 from the pack, "\" becoming CR LF.
void LoadMessageTable(MessageTable &table, const LangPack &pack);
