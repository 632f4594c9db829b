#pragma once

#include <QString>
#include <QtGlobal>

struct AppState;

// A text of the language pack in use that has no control of its own (the
// texts the pages compose with values); `fallback`, the built-in Russian
// text, when the pack lacks the key. "\" in the text is a line break, as in
// the messages.
QString PackText(const AppState &state, const char *key, const QString &fallback);

// The open dialog's filter of film files, its first entry in the pack's words.
QString FilmOpenFilter(const AppState &state);

// `bytes` as the pack's language writes a size: "512 Б", "1,5 МБ", "2.0 GB".
QString PackSizeText(const AppState &state, qint64 bytes);
// The labels of a contact sheet in the pack in use: the list's column headers.
struct SheetCaptions;
SheetCaptions PackSheetCaptions(const AppState &state);
