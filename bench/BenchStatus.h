#pragma once

#include "platform/Status.h"

#include <QtGlobal>

// Stops the benchmark when a step of its set-up fails: figures measured on a
// missing file or an empty table would mean nothing.
inline void MustSucceed(const Status &status, const char *what)
{
    if (!status)
        qFatal("%s: %s", what, qPrintable(status.error));
}
