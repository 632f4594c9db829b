#pragma once

#include <QElapsedTimer>

// The time `timer` has run, in milliseconds.
inline double Ms(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
