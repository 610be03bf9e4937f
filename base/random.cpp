#include "base/random.h"

// splitmix64: tiny, fast and of good quality for picking clips and pauses.
static uint64_t RandomState;
static int32_t RandomSeeded;

void RandomSeed(uint64_t seed) {
    RandomState = seed;
    RandomSeeded = 1;
}

void RandomSeedOnce(uint64_t seed) {
    if (RandomSeeded == 0)
        RandomSeed(seed);
}

static uint64_t RandomNext() {
    uint64_t z = (RandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int32_t Random(int32_t n) {
    if (n <= 0)
        return 0;
    // Rejection keeps every value of 0..n equally likely.
    uint64_t range = (uint64_t)n + 1;
    uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t r;
    do
        r = RandomNext();
    while (r >= limit);
    return (int32_t)(r % range);
}
