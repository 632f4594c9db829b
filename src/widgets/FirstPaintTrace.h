#pragma once

class QWidget;

// The last mark of the start trace (platform/StartTrace.h): the first page's
// list painted. Only the page shown first at start arms it; once the start is
// over (EndStartTrace) later pages add no mark.
namespace FirstPaintTrace
{

// Marks "list painted (N rows)" once `viewport` has been painted and the
// picture handed to the window system, if tracing is on and the start is not over.
void WatchListPaint(QWidget *viewport, int rows);
// The start's first page is built: no page after it arms the mark.
void EndStartTrace();

} // namespace FirstPaintTrace
