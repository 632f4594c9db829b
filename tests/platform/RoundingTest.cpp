/*
 * Checks that exact halves round to the even neighbour, also for negatives and for a result too
 * large for 32 bits.
 */
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        double value;
        int64_t rounded;
    } cases[] = {{0.5, 0},  {1.5, 2},    {2.5, 2},
                 {3.5, 4},  {2.4999, 2}, {9.99, 10},
                 {-0.5, 0}, {-1.5, -2},  {1e10 + 0.5, 10000000000}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}
