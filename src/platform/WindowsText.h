#pragma once

#include <QByteArray>
#include <QString>

// Text files shared with the older program (settings, language packs) are
// windows-1251. Text that code page cannot hold is written as UTF-8 behind a
// byte-order mark instead, and a file starting with that mark reads as UTF-8.

// Decodes file bytes: UTF-8 after a byte-order mark, windows-1251 otherwise.
QString DecodeWindowsText(const QByteArray &bytes);

// Encodes text as windows-1251 when it can hold every character, else as UTF-8 with the mark.
QByteArray EncodeWindowsText(const QString &text);

// True when windows-1251 holds every character of `text`.
bool FitsWindows1251(const QString &text);
