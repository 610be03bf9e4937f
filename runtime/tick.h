// Tick arithmetic. The millisecond tick wraps at 2^32 after about 49.7 days;
// every sum and difference is taken modulo 2^32 and a deadline is judged by
// the signed difference, so nothing fires early or stalls across 2^31 or
// across the wrap. Pauses stay far below 2^31 ms for that to hold.
#pragma once

#include <stdint.h>

inline int32_t TickAdd(int32_t tick, int32_t ms) {
    return (int32_t)((uint32_t)tick + (uint32_t)ms);
}

// Signed distance from b to a, correct while they lie less than 2^31 apart.
inline int32_t TickDiff(int32_t a, int32_t b) {
    return (int32_t)((uint32_t)a - (uint32_t)b);
}

// Elapsed time from an earlier tick to a later one, up to 2^32 - 1 ms.
inline uint32_t TickElapsed(int32_t later, int32_t earlier) {
    return (uint32_t)later - (uint32_t)earlier;
}

// A deadline is due once the tick has passed it; equal is not due.
inline bool TickDue(int32_t now, int32_t deadline) {
    return TickDiff(now, deadline) > 0;
}

// A deadline that is due on the very next look at the clock.
inline int32_t TickAlreadyDue(int32_t now) { return TickAdd(now, -1); }
