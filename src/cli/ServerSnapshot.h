#pragma once

#include "platform/Status.h"

#include <QString>
#include <QTemporaryDir>

// The verbs that only read a catalogue read a server catalogue through a
// checked copy of one moment of it in `folder` (removed with the folder);
// `path` gets the copy's catalogue file (it may be the very string `uri` was).
Status SnapshotOfServer(QString uri, const QTemporaryDir &folder, QString &path);
