#include "editor/TrackBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(TrackBar, ProgramChangesAreNoScroll)
{
    TrackBar bar;
    bar.setRange(0, 100);
    QSignalSpy scroll(&bar, &TrackBar::Scroll);
    bar.SetValue(40);
    bar.SetMaximum(20); // clamps the value: still not the user
    bar.SetMinimum(10);
    bar.SetValue(500); // out of range: nearest end
    EXPECT_EQ(bar.value(), 20);
    bar.SetValue(-5);
    EXPECT_EQ(bar.value(), 10);
    EXPECT_EQ(scroll.count(), 0);
}

TEST(TrackBar, KeysScrollAndReportTheirRelease)
{
    TrackBar bar;
    bar.setRange(0, 100);
    bar.setSingleStep(1);
    bar.show();
    QSignalSpy scroll(&bar, &TrackBar::Scroll);
    QSignalSpy keyUp(&bar, &TrackBar::KeyUp);
    QSignalSpy mouseUp(&bar, &TrackBar::MouseUp);
    QTest::keyPress(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(keyUp.count(), 0);
    QTest::keyRelease(&bar, Qt::Key_Right);
    EXPECT_EQ(keyUp.count(), 1);
    // At the end a key moves nothing; a later program change is still no scroll.
    bar.SetValue(100);
    QTest::keyClick(&bar, Qt::Key_Right);
    bar.SetValue(50);
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(mouseUp.count(), 0);
}

TEST(TrackBar, DraggingScrollsAndReleaseIsReported)
{
    TrackBar bar;
    bar.setRange(0, 1000);
    bar.resize(300, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy scroll(&bar, &TrackBar::Scroll);
    QSignalSpy mouseUp(&bar, &TrackBar::MouseUp);
    // A click on the track away from the handle jumps a page: a user scroll.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(250, 15));
    EXPECT_GE(scroll.count(), 1);
    EXPECT_GT(bar.value(), 0);
    EXPECT_EQ(mouseUp.count(), 1);
}
