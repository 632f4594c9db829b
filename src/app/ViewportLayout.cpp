/*
 * Fits two scroll bars to a picture inside a viewport and moves the picture as they scroll. The
 * layout works out both axes from one viewport size, applies them, then measures the viewport
 * again, because showing or hiding a bar changes that size. Scrolling does no range check of its
 * own and relies on the limits set by the last layout.
 */
#include "app/ViewportLayout.h"

#include "widgets/Twips.h"
#include "platform/ViewportBars.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>

namespace
{

void LayOutOnce(cScrollBars &bars, const QSize &inner, QWidget &picture)
{
    const struct
    {
        int bar;
        ViewportBar layout;
    } axes[] = {{cScrollBars::efsVertical,
                 ViewportBarFor(Twips::ToTwipsY(picture.height()), Twips::ToTwipsY(inner.height()),
                                Twips::PerPixelY())},
                {cScrollBars::efsHorizontal,
                 ViewportBarFor(Twips::ToTwipsX(picture.width()), Twips::ToTwipsX(inner.width()),
                                Twips::PerPixelX())}};
    for (const auto &axis : axes)
    {
        if (!axis.layout.visible)
        {
            // Only this axis is reset, so the picture keeps its scroll offset on the other one.
            bars.SetValue(axis.bar, 0);
            bars.SetVisible(axis.bar, false);
            if (axis.bar == cScrollBars::efsVertical)
                picture.move(picture.x(), 0);
            else
                picture.move(0, picture.y());
            continue;
        }
        bars.SetLargeChange(axis.bar, axis.layout.largeChange);
        bars.SetMax(axis.bar, axis.layout.max);
        bars.SetVisible(axis.bar, true);
    }
}

} // namespace

void LayOutViewportBars(cScrollBars &bars, QAbstractScrollArea &area, QWidget &picture)
{
    // A vertical bar can take the width that makes the horizontal bar necessary, and that bar then
    // takes height. The limit of three passes ends the loop even if the size keeps changing.
    for (int pass = 0; pass < 3; ++pass)
    {
        const QSize before = area.viewport()->size();
        LayOutOnce(bars, before, picture);
        if (area.viewport()->size() == before)
            break;
    }
}

// With the vertical bar at 30 the picture's top goes to y = -30 and x stays.
void ScrollViewportPicture(const cScrollBars &bars, int bar, QWidget &picture)
{
    const int value = bars.Value(bar);
    if (bar == cScrollBars::efsVertical)
        picture.move(picture.x(), -value);
    else
        picture.move(-value, picture.y());
}
