// The rest between two passes of the main loop.
#pragma once

#include <stdint.h>

// Rests ms, and not a timer step more: with the system's plain sleep while
// its timer steps finely enough (under Wine, or while another program has
// asked Windows for a fine timer), else on a high-resolution timer where
// the system has one, else with the plain sleep all the same.
void Rest(int32_t ms);
