#pragma once

#include <QDateTime>
#include <QString>

// Small text and path helpers shared by every layer. Paths may use "/" or "\"
// as separators (catalogues recorded on Windows keep working); positions and
// comparisons are exact, character by character.

// True when running inside a development environment; a built program never is.
bool IsInIDE();

// Turns a multi-line text into one list line: each separator becomes ", "
// (or " " after a comma), then trailing ", " and ".", ";", "," are dropped.
// `text` keeps the untrimmed state; the result is also trimmed of blanks.
QString TidyList(QString &text, const QString &separator);

// Every "\" becomes CR LF.
QString BackslashToNewLine(QString &text);

// Every ";" becomes ",".
QString SemicolonToComma(QString &text);

// Every "," and "." becomes the decimal separator kept by GetDecimalSeparator.
QString ToLocaleDecimal(const QString &text);

// prefix + UTC time as yyyyMMddhhmmsszzz + a random 001-999 + suffix.
QString MakeUniqueName(const QString &prefix, const QString &suffix);
// The same name for a given time and random part (1-999).
QString MakeUniqueName(const QString &prefix, const QString &suffix, const QDateTime &utc,
                       int random);

// Everything up to and including the last separator of the trimmed path; "" without one.
QString DirOf(const QString &path);

// The part after the last separator; a path without one comes back whole.
QString FileNameOf(const QString &path);

// Splits at the last "." of the trimmed path: returns the extension and puts
// what precedes the dot into `base`. No dot: base = path, "". A dot first, an
// empty extension or one of 98 characters or more: base = "", "".
QString SplitExtension(const QString &path, QString &base);

// Reads the system locale's decimal separator, keeps it for ToLocaleDecimal and returns it.
QString GetDecimalSeparator();
// The separator kept by GetDecimalSeparator ("" before the first call).
QString DecimalSeparator();
// Replaces the kept separator (tests; a locale change while running).
void SetDecimalSeparator(const QString &separator);

// Trims `text` of blanks; returns its first word and leaves the trimmed rest
// in `text`. Without a blank the whole text comes back and `text` becomes "".
// Only blanks separate words: a carriage return stays inside its word.
QString CutFirstWord(QString &text);
