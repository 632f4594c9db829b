#pragma once

#include "platform/Status.h"

#include <QString>

// Compacting a database file in place, and recovering from a compaction that
// was cut off. The compacted copy is built beside the file (same folder, so the
// same file system) under `temporaryName` ("tvkmdb.tmp", "pmdb.tmp").

// Builds the compacted copy, flushes and checks it, gives it the file's mode
// and owner, then renames it over the file in one step and flushes the folder:
// at every moment the file is either the old one whole or the compacted one.
// The file must not be open; it is locked while it is compacted. A leftover
// copy of an earlier attempt is replaced; a leftover that is a sound database
// of other content is put aside as "<temporary>.1", in the place of any older
// one put aside before (a verified backup precedes every compaction), and
// `setAside` gets its path ("" when nothing was put aside).
Status CompactDatabaseFile(const QString &path, const QString &temporaryName,
                           QString *setAside = nullptr);

// When `path` is missing but a sound compacted copy lies beside it, renames the
// copy into its place. A copy that is not a sound database is left as it is.
// Ok when there was nothing to recover or the copy became the file.
Status RecoverCompactedCopy(const QString &path, const QString &temporaryName);
