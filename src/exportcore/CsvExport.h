#pragma once

#include "exportcore/ExportFields.h"

#include <QByteArray>
#include <QString>

// The films as a spreadsheet file (RFC 4180): UTF-8 behind a byte-order mark
// so spreadsheet programs read Cyrillic, a header row with the captions of the
// ticked text fields, one record per film, fields separated by commas and
// quoted when they hold a comma, a quote or a line break, CR LF after each.
QByteArray CsvExport(const ExportSelection &films, const ExportBoxes &boxes,
                     const ExportCaptions &captions);

// One field as it goes into the file.
QString CsvField(const QString &text);
