#pragma once

#include <stdint.h>

// An integer drawn uniformly from 0 to n inclusive (n below 0 counts as 0),
// from a generator seeded from the tick at its first use.
int32_t Random(int32_t n);

// Starts the generator from a known point, for tests that replay draws.
void RandomSeed(uint64_t seed);
