// Tick arithmetic. The tick is the system's millisecond count since start in
// 64 bits, which never wraps: a deadline is due once the tick has passed
// it, however long ago that was. The 32-bit count wraps after 49.7 days and
// a wrap-safe comparison of it reads a deadline more than 24.8 days past as
// one in the future, so she would fall silent after a long mute or sleep.
#pragma once

#include <stdint.h>

inline int64_t TickAdd(int64_t tick, int64_t ms) { return tick + ms; }

// A deadline is due once the tick has passed it; equal is not due.
inline bool TickDue(int64_t now, int64_t deadline) { return now > deadline; }

// A deadline that is due on the very next look at the clock.
inline int64_t TickAlreadyDue(int64_t now) { return now - 1; }
