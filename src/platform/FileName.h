#pragma once

#include <QByteArray>
#include <QString>

// File names as the system's bytes inside a QString. Names that are valid
// UTF-8 read as usual; every byte of a name that is not is kept as the lone
// surrogate U+DC80 + byte (as Python's "surrogateescape"), so that the name
// reaches open() as the same bytes it came with. QFile::encodeName would
// turn such a byte into U+FFFD and the file could no longer be found.

// The system's bytes of a name made by FileNameFromBytes (or any QString).
QByteArray FileNameBytes(const QString &name);
// A name from the system's bytes: a command-line argument, a directory entry.
QString FileNameFromBytes(const QByteArray &bytes);
