#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// How the catalogue's texts meet the lists and numbers of other programs.

// "01:35:00" for 5700 seconds; a day count in front past 24 hours.
QString LengthText(qint64 seconds);
// Seconds of a length text as other programs write it: "95", "95 min",
// "1h 35m", "1:35", "01:35:00"; -1 when it is none.
qint64 LengthSeconds(const QString &text, bool bareNumberIsMinutes = true);

// The catalogue keeps a list as one line: "a, b, c".
QString JoinList(const QStringList &values);
// The parts of such a line (commas and semicolons), blanks trimmed, empties left out.
QStringList SplitList(const QString &text);

// The cast as one line: "Name (Role), Name".
QString CastText(const QList<QStringList> &rows);
// The line back as rows of name and role (role empty when none is given).
QList<QStringList> CastRows(const QString &text);

// Line breaks as the catalogue keeps them: CR LF (an XML reader hands LF alone).
QString WithCrLf(const QString &text);

// A four-digit year from a date text ("1982", "2001-05-04", "04/05/2001"); empty for none.
QString YearOf(const QString &date);

// The picture as JPEG, which is what the catalogue keeps; empty when the
// bytes are no picture. JPEG bytes are kept as they are.
QByteArray PictureAsJpeg(const QByteArray &bytes);
// The file name ending a picture of these bytes gets.
QString PictureExtension(const QByteArray &bytes);
