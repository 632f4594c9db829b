#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class LangPack;
class QWidget;

// Applying a language pack (read by settings/LangPack) to the widgets of a
// window: captions, tool tips, titles, menu texts, the combo lists the pages
// name and the vertical menu.

// Which controls a window's pack application touches.
enum class LangScope
{
    // The main window: labels, frames, buttons (caption and tool tip), check
    // boxes, menus, the vertical menu and the pages' combo lists; controls
    // whose names end in "Hid" keep their texts.
    MainWindow,
    // The filter and collector windows: labels and buttons only, "Hid" or not.
    SmallWindow,
};

// One combo list filled from the pack: keys name + ".Item" + first..last.
struct LangComboRule
{
    QString name;
    int first = 0;
    int last = 0;
    // An empty item text still takes its place (else it is skipped).
    bool keepEmpty = true;
    // Each item carries its number as item data.
    bool itemData = false;
};

// Sets the texts of `root`'s controls (by objectName) from `pack`. Controls
// that belong to another top-level window are left alone. A key missing from
// the pack empties its text. On the main window the combo lists named by
// `combos` are refilled.
void ApplyLangPack(QWidget *root, const LangPack &pack, LangScope scope,
                   const std::vector<LangComboRule> &combos = {});

// The filter and collector windows on loading: their labels and buttons
// from the pack named by g_sLangFile. False when that file is missing.
bool ApplyLangPackToSmallWindow(QWidget *window, const QString &langFile);

// The names of `root`'s menus and menu items that do not end in "Hid", in
// creation order (the developer's controls.txt).
QStringList MenuNames(QWidget *root);
// Writes MenuNames one per line (CR LF, windows-1251) to `path`, replacing it.
bool WriteControlsList(QWidget *root, const QString &path);
