#pragma once

#include <QString>

struct AppState;
struct Status;
class CatalogHost;

// The catalogue commands of the Settings page and the start-up opening: they
// ask the dialogs, run storage's operations and show the numbered messages.
// Window effects go through the host.

// Opens the catalogue at g_sCatalogPath. A missing file gives message 5 and
// True with an empty path; read-only (message 24) and locked (message 22)
// files open read-only; a file that is not a catalogue gives message 20,
// False, and leaves the catalogue open before (and its flags) as they were.
bool OpenCatalog(AppState &state, CatalogHost &host);

// Opens people.mdb in the program folder, creating it from its template when
// missing (message 19); read-only gives 25, locked 23. A file that cannot be
// created or opened is left as it is and named in a box with the reason;
// False, with the text.
bool OpenPeopleRegister(AppState &state, QString *error = nullptr);

// "создать новую БД": asks for a file and writes the empty catalogue to it.
// The new file is not opened. False when cancelled or the file cannot be written.
bool ComNewBD(AppState &state, CatalogHost &host);

// "Открыть БД": asks for a catalogue and opens it.
bool ComOpenBD(AppState &state, CatalogHost &host);

// "Сжать БД" and "Сжать базу актеров": compact the catalogue and the people
// register. A compaction that fails leaves the file as it was and says why.
bool ComCompact(AppState &state, CatalogHost &host);
bool ComCompactA(AppState &state, CatalogHost &host);

// The detail of a refused file in the user's language: for a file holding
// objects this program does not make, the pack's sentence with their names;
// otherwise the engine's text as EngineErrorText gives it.
QString RefusalDetail(const AppState &state, const Status &status);
