#pragma once

#include <QString>

struct AppState;

// What a failed database operation shows: for the engine's common causes
// (locked, disk full, read-only, I/O error, cannot open, damaged) a sentence
// of the language pack, with the engine's own text as the detail line under
// it; any other text as it stands. `text` is the engine's report, "message
// (code)" as the storage layer gives it.
QString EngineErrorText(const AppState &state, const QString &text);

// The pack key of the sentence for the engine's text ("Engine.Locked", ...),
// or null when the text is not one of the common causes.
const char *EngineErrorKey(const QString &text);
