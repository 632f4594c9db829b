#pragma once

#include <QString>
#include <map>

// Writes a language pack as the program finds it: a [Language] section of
// `body` lines, in windows-1251. Any failure fails the test. Gives `path`.
QString WritePackFile(const QString &path, const QString &body);
// The pack of `keys`, one "key=value" line each, CR LF ended.
QString WritePackFile(const QString &path, const std::map<QString, QString> &keys);
