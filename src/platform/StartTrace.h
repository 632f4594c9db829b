#pragma once

// The window's start as the program sees it: with TVK_TRACE_START set (and
// not "0") the marks below go to standard error as
// "tvk start: 84.2 ms list painted (1000000 rows)", counted from the moment
// the system started the process (before the dynamic linker ran).
namespace StartTrace
{

bool On();
// Milliseconds from the process start to now. The system keeps the start in
// clock ticks (10 ms here), so this may be up to one tick too long.
double MsSinceProcessStart();
// One line on standard error when tracing is on.
void Mark(const char *what);

} // namespace StartTrace
