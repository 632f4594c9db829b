#pragma once

#include "exportcore/ExportFields.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The HTML export: numbered pages of at most 30 films, each a table whose
// columns are the ticked boxes (pictures first, then the text fields in field
// order), with a navigation line above and below. Pictures are written to the
// folder "PIX" beside the pages and shown as 100 x 60 thumbnails that link to
// the full-size file.

constexpr int kFilmsPerPage = 30;

int HtmlPageCount(int films);
// "tvk" + page + ".htm".
QString HtmlPageName(int page);
// The page numbers joined by ", " (every other page a link), a line break,
// and the range "first-last / recordCount" of page `page` (1-based).
QByteArray HtmlNavigation(int page, int pages, int films, int32_t recordCount);

struct HtmlExportRequest
{
    // The export folder; the pictures go into its "PIX".
    QString folder;
    ExportSelection films;
    ExportBoxes boxes{};
    ExportCaptions captions;
    // RecordCount of the whole catalogue, shown in the range.
    int32_t recordCount = 0;
    // When set, a last column headed `sheetCaption` links each film to the
    // contact sheet this makes (JPEG bytes) of its file, written into PIX; a
    // film whose file gives none gets an empty cell.
    std::function<Status(const QString &film, QByteArray &jpeg)> makeSheet;
    QString sheetCaption;
    // Every picture is decoded and written again at this JPEG quality (1-100).
    int32_t jpegQuality = 80;
};

struct HtmlExportResult
{
    Status status;
    // The pages in place, in order.
    QStringList pages;
    // The pictures those pages show.
    int pictures = 0;
};

// Writes the pages and pictures of `request` beside the old export and, once
// every one is written and flushed, puts them in its place and removes the
// old pages and the pictures they name. A failure before that stops at the
// first file that cannot be written and leaves the old export whole, without
// a file of the new one. With no film nothing is written or removed.
HtmlExportResult WriteHtmlExport(const HtmlExportRequest &request);

// A picture cell: the thumbnail linking to PIX/name, or "&nbsp;" without a picture.
QByteArray HtmlPictureCell(const QString &name);
// A contact sheet cell: `caption` linking to PIX/name, or "&nbsp;" without a sheet.
QByteArray HtmlSheetCell(const QString &name, const QString &caption);
