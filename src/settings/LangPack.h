#pragma once

#include "platform/ProfileFile.h"
#include "platform/SharedState.h"

#include <QString>
#include <QStringList>

class QWidget;

// A language pack: a settings file with one section "Language" whose keys are
// control names + ".Caption", ".ToolTip" and the like, and msg1-msg26.
class LangPack
{
public:
    // Loads the pack; false when the file is missing or unreadable.
    bool Load(const QString &path);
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

// Which controls a window's pack application touches.
enum class LangScope
{
    // The main window: labels, frames, buttons (caption and tool tip), check
    // boxes, menus, the vertical menu and the four combo lists; controls whose
    // names end in "Hid" keep their texts.
    MainWindow,
    // The filter and collector windows: labels and buttons only, "Hid" or not.
    SmallWindow,
};

// Sets the texts of `root`'s controls (by objectName) from `pack`. Controls
// that belong to another top-level window are left alone. A key missing from
// the pack empties its text.
void ApplyLangPack(QWidget *root, const LangPack &pack, LangScope scope);

// The filter and collector windows on loading: their labels and buttons
// from the pack named by g_sLangFile. False when that file is missing.
bool ApplyLangPackToSmallWindow(QWidget *window, const QString &langFile);

// Fills messages 1-26 from the pack, "\" becoming CR LF.
void LoadMessageTable(SharedState &state, const LangPack &pack);

// The names of `root`'s menus and menu items that do not end in "Hid", in
// creation order (the developer's controls.txt).
QStringList MenuNames(QWidget *root);
// Writes MenuNames one per line (CR LF, windows-1251) to `path`, replacing it.
bool WriteControlsList(QWidget *root, const QString &path);
