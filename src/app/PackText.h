#pragma once

#include <QString>

struct AppState;

// A text of the language pack in use that has no control of its own (the
// texts the pages compose with values); `fallback`, the built-in Russian
// text, when the pack lacks the key. "\" in the text is a line break, as in
// the messages.
QString PackText(const AppState &state, const char *key, const QString &fallback);
