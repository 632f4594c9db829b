#pragma once

#include <QString>

struct AppState;

// A text of the language pack in use that has no control of its own (the
// texts the pages compose with values); `fallback`, the built-in Russian
// text, when the pack lacks the key. "\" in the text is a line break, as in
// the messages.
QString PackText(const AppState &state, const char *key, const QString &fallback);

// The labels of a contact sheet in the pack in use: the list's column headers.
struct SheetCaptions;
SheetCaptions PackSheetCaptions(const AppState &state);
