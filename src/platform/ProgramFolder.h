#pragma once

#include <QString>

// The folder of settings, language packs, read.me, people.mdb, the HTML export
// and the compaction temporaries: $TVK_HOME when set, else the executable's
// folder when writable, else the per-user data folder. Created when missing.
QString ProgramFolder();
// Program folder + "/" + name.
QString ProgramFile(const QString &name);
