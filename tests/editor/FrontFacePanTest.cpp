/*
 * Checks the arithmetic for dragging a cover picture about in its canvas. Reset takes the
 * picture's size, then the canvas's, and puts the offset back to 0; MouseDown fixes the grab
 * point, MouseMove shifts the offset within its limits, and MouseUp ends the drag.
 */
#include "editor/FrontFacePan.h"

#include <gtest/gtest.h>

TEST(FrontFacePan, LimitsOffsets)
{
    const struct
    {
        float offset, lowest, limited;
    } cases[] = {
        {10, -50, 0},    {-20, -50, -20}, {-80, -50, -50}, // larger picture: 0 .. lowest
        {-80, 30, -80},  {5, 30, 0},                       // smaller picture: only at 0
        {-50, -50, -50}, {0, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(LimitFaceOffset(c.offset, c.lowest), c.limited)
            << c.offset << " " << c.lowest;
}

TEST(FrontFacePan, DragsALargePictureUpToItsEdges)
{
    FrontFacePan pan;
    pan.Reset(400, 600, 129, 163);
    // Canvas less picture: 129 - 400 = -271 across and 163 - 600 = -437 down.
    EXPECT_FLOAT_EQ(pan.m_sngFaceMinX, -271);
    EXPECT_FLOAT_EQ(pan.m_sngFaceMinY, -437);
    EXPECT_FALSE(pan.MouseMove(10, 10)); // no drag yet
    pan.MouseDown(100, 100);
    EXPECT_TRUE(pan.MouseMove(60, 80));
    // The pointer's way from the grab point: 60 - 100 = -40 and 80 - 100 = -20.
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, -40);
    EXPECT_FLOAT_EQ(pan.m_sngFaceY, -20);
    pan.MouseMove(-1000, -1000); // its right edge stops at the canvas's right edge
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, -271);
    EXPECT_FLOAT_EQ(pan.m_sngFaceY, -437);
    pan.MouseMove(500, 500);
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, 0);
    pan.MouseUp();
    EXPECT_FALSE(pan.MouseMove(0, 0));
    // A second grab continues from where the picture lies.
    pan.MouseMove(0, 0);
    pan.MouseDown(50, 50);
    pan.MouseMove(40, 50);
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, -10);
}

TEST(FrontFacePan, SmallPictureCanLeaveTheCanvasToTheLeft)
{
    FrontFacePan pan;
    pan.Reset(50, 40, 129, 163);
    pan.MouseDown(10, 10);
    pan.MouseMove(-500, 10);
    // The lowest offset is 129 - 50 = 79 here, and being positive it does not stop a move to the
    // left: -500 - 10 = -510.
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, -510);
    pan.MouseMove(100, 100);
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, 0);
    EXPECT_FLOAT_EQ(pan.m_sngFaceY, 0);
    pan.Reset(50, 40, 129, 163);
    EXPECT_FLOAT_EQ(pan.m_sngFaceX, 0);
    EXPECT_FLOAT_EQ(pan.m_sngFaceY, 0);
}
