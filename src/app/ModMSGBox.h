#pragma once

#include <QString>

struct AppState;

// The message box every numbered message goes through: the Dialogs seam's box,
// owned by and centred over the main window. `flags` are Dialogs::Flags
// (buttons 0, 1, 3, 4 plus icon 16, 32, 48, 64); returns 1, 2, 6 or 7.
// An empty title means the application title.
int CenteredMsgBox(const QString &prompt, int flags, const QString &title = QString());

// The text of message `number` (a MessageId) of the table; empty for a
// number it does not hold.
QString MessageText(const AppState &state, int number);

// Shows message `number` of the table with the given button and icon flags,
// centred on the main window; returns the answer (Dialogs::Answer).
int ShowMessage(const AppState &state, int number, int flags);

// Commands that change the catalogue refuse a read-only one (message 24) or
// one another program holds (message 22) before they ask anything. True when
// the command may go on.
bool CatalogWritable(const AppState &state);
