#pragma once

class QAbstractScrollArea;
class QWidget;
class cScrollBars;

// The scroll scheme of a picture box larger than its viewport (the cover
// pane, the person's photo, the cover sheet): per direction the bar's maximum
// is the overflow in pixels (ViewportBarFor); without overflow the bar is
// hidden at 0 and the picture's edge goes back to 0. Showing a bar narrows the
// viewport, so the layout is repeated until the viewport keeps its size.
void LayOutViewportBars(cScrollBars &bars, QAbstractScrollArea &area, QWidget &picture);

// A bar's Change or Scroll: the picture moves by minus the bar's value.
void ScrollViewportPicture(const cScrollBars &bars, int bar, QWidget &picture);
