/*
 * Checks that the scroll bar wrapper drives the bars of the scroll area it was created on, with
 * range and page step in pixels. Values are set through the wrapper and through Qt's own bar, and
 * two spies tell an ordinary change from a dragged one.
 */
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{

TEST(cScrollBarsTest, BarsAreDrivenInPixelsOfOverflow)
{
    QAbstractScrollArea area;
    area.resize(200, 150);
    cScrollBars bars;
    bars.Create(&area);
    for (int bar : {cScrollBars::efsHorizontal, cScrollBars::efsVertical})
    {
        EXPECT_FALSE(bars.Visible(bar));
        EXPECT_EQ(bars.Max(bar), 0);
        EXPECT_EQ(bars.Value(bar), 0);
    }
    bars.SetMax(cScrollBars::efsVertical, 527);
    bars.SetLargeChange(cScrollBars::efsVertical, 131);
    bars.SetVisible(cScrollBars::efsVertical, true);
    EXPECT_TRUE(bars.Visible(cScrollBars::efsVertical));
    EXPECT_FALSE(bars.Visible(cScrollBars::efsHorizontal));
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(bars.Max(cScrollBars::efsVertical), 527);
    EXPECT_EQ(bars.LargeChange(cScrollBars::efsVertical), 131);

    QSignalSpy change(&bars, &cScrollBars::Change);
    QSignalSpy scroll(&bars, &cScrollBars::Scroll);
    bars.SetValue(cScrollBars::efsVertical, 40);
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toInt(), int(cScrollBars::efsVertical));
    // One page step adds the large change: 40 + 131 = 171.
    area.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bars.Value(cScrollBars::efsVertical), 171);
    // Past the end, the value stops at the maximum of 527.
    bars.SetValue(cScrollBars::efsVertical, 9999);
    EXPECT_EQ(bars.Value(cScrollBars::efsVertical), 527);
    // With the slider held down, a new value is reported as Scroll; the earlier changes must not
    // have been.
    area.verticalScrollBar()->setSliderDown(true);
    area.verticalScrollBar()->setValue(10);
    EXPECT_EQ(scroll.count(), 1);
    area.verticalScrollBar()->setSliderDown(false);
}

} // namespace
