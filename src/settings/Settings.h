#pragma once

#include "platform/Status.h"
#include "settings/SettingsState.h"

#include <QByteArray>
#include <QFont>
#include <QString>

// What reading the settings asks of the window: applying the language pack
// named by g_sLangFile (done between the language keys and QJPG).
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;
    virtual void ApplyLanguagePack() = 0;
};

// Reads program folder + name + ".ini" into `state`. For "global" a missing
// file is first written with the defaults, and afterwards the catalogue named
// by LastBD gets its own file read. `host` may be null (no pack is applied).
void ReadSettings(SettingsState &state, const QString &name, SettingsHost *host);

// The default settings file: 79 lines, windows-1251, CR LF.
QByteArray DefaultSettingsBytes();
// Writes the default file as program folder + "/" + fileName.
Status WriteDefaultSettings(const QString &fileName);

// The Save button's writes: global.ini first, then the settings file in use,
// each written once and whole (a missing one starts from the defaults). A file
// that cannot be written stays as it was and the status names it with the
// system's reason. With no catalogue open (an empty path) LastBD keeps the
// catalogue recorded before.
Status SaveSettings(const SettingsState &state);

// The design header texts and default widths (twips) of list columns 1-18.
QString DefaultColumnHeader(int n);
int32_t DefaultColumnWidth(int n);
// The key of column n ("C1"...; "" for column 6).
QString ColumnKey(int n);

// The family of the system's default font as this system names it (the fonts
// the settings leave unnamed take it; "Arial Cyr" and "MS Sans Serif" are not
// to be found here). "" without a window system, where no font is drawn.
QString SystemFontFamily();

// "Arial 12 Bold Italic": name, size, and the styles that are on.
QString FontDescription(const QFont &font);

// Leading numeric value of a text, as the old runtime's Val read it ("12abc" is 12).
double VbVal(const QString &text);
// True when the whole text (blanks aside) is a number.
bool VbIsNumeric(const QString &text);
// The JPEG quality a text gives: its leading value rounded when 1-100, else 80.
int32_t QualityFromText(const QString &text);
