#pragma once

#include "platform/Status.h"

#include <QString>

class QPrinter;
struct CoverSheet;

// The cover sheet on paper and in a file.

// Paints the sheet on `printer` as it is set up (printer, copies, paper,
// orientation, colour, duplex, resolution), 1 mm = 1 mm from the corner of the
// printable area, and ends the job.
Status PrintCoverSheet(QPrinter &printer, const CoverSheet &sheet);

// Writes the sheet as a one-page A4 PDF (vector text, the cover at its own
// pixels) to `path`. The file is written beside the target and renamed over
// it only once it is complete on disk, so a failure leaves no partial file
// and an older file at `path` as it was; the failure carries the system's text.
Status WriteCoverPdf(const CoverSheet &sheet, const QString &path, const QString &title);

// The sheet's PDF bytes (what WriteCoverPdf writes).
QByteArray CoverPdfBytes(const CoverSheet &sheet, const QString &title);
