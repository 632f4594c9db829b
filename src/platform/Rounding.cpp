/*
 * Takes the floor and looks at the remainder: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
 */
#include "platform/Rounding.h"

#include <cmath>

qint64 RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double rest = value - down;
    double result = down;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0.0))
        result = down + 1.0;
    return static_cast<qint64>(result);
}
