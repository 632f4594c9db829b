#pragma once

#include "platform/Status.h"

#include <QFile>
#include <QString>

// Opens another program's file for reading. Anything but a regular file (a
// folder, a pipe, a device) is refused before a byte is read, and the message
// says why the file cannot be read.
Status OpenInputFile(const QString &path, QFile &file);
