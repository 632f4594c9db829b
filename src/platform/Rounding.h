#pragma once

#include <QtGlobal>

// Nearest whole number, halves to the even neighbour.
qint64 RoundHalfEven(double value);
