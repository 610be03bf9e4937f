#pragma once

#include <stdint.h>

// An integer drawn uniformly from 0 to n inclusive (n below 0 counts as 0).
int32_t Random(int32_t n);

// Starts the generator from a known point, for tests that replay draws.
void RandomSeed(uint64_t seed);
// Start-up's seed, the tick of its first draw: taken unless a seed was
// set before, as a test sets one to replay a start.
void RandomSeedOnce(uint64_t seed);
