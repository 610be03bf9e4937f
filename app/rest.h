// The rest between two passes of the main loop.
#pragma once

#include <stdint.h>

// Rests ms, and not a timer step more: with the system's plain sleep while
// it is measured to end on time, else on a high-resolution timer where the
// system has one, else with the plain sleep all the same.
void Rest(int32_t ms);

// Forgets what the rests measured, as at start: for tests that replay them.
void RestReset();
