#include "base/random.h"

// splitmix64: tiny, fast and of good quality for picking clips and pauses.
static struct {
    uint64_t state;
    int32_t seeded;   // 1 once a seed was set
} G;

void RandomSeed(uint64_t seed) {
    G.state = seed;
    G.seeded = 1;
}

void RandomSeedOnce(uint64_t seed) {
    if (G.seeded == 0)
        RandomSeed(seed);
}

static uint64_t RandomNext() {
    uint64_t z = (G.state += 0x9E3779B97F4A7C15ull);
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
