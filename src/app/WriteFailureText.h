#pragma once

#include <QString>

struct AppState;

// The system's reason for a failed write ("No space left on device", as the
// file layer reports it) in the words of the language pack in use, for the
// common causes: no room, a file larger than allowed, no permission, a
// read-only disk. Any other reason stands as it is.
QString WriteFailureReason(const AppState &state, const QString &reason);

// One failed write "path: reason" as "file name: reason in the pack's words";
// a text that does not begin with `path` stands as it is.
QString WriteFailureLine(const AppState &state, const QString &path, const QString &error);
