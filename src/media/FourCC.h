#pragma once

#include <QString>
#include <QtGlobal>

// Four-character codes as texts: one character per byte, Latin-1, so every
// byte value (NUL included) survives the round trip.

// The least significant byte first; always four characters.
QString LongToFourCC(qint32 value);

// A text of exactly four characters, the first one the least significant
// byte; any other length gives 0.
qint32 FourCCToLong(const QString &text);

// The same for four raw bytes as they stand in a file.
QString FourCCFromBytes(const char *bytes);

// The code as a text field shows it: NUL bytes (the padding of short or
// absent codes) are dropped and any other control character stands as "?",
// so no stored or exported text carries control characters.
QString FourCCShown(const QString &code);
