#include <gtest/gtest.h>

#include "base/attenuation.h"

// The player's volume and pan in hundredths of a decibel: an amplitude of
// v / 100 of full scale, the far channel only for a pan.
TEST(Attenuation, PlayerScales) {
    struct Case {
        int32_t value, volume, pan;
    } cases[] = {
        {100, 0, 10000},     // full volume; pan 100 silences the left channel
        {99, 9, 4000},
        {90, 92, 2000},      // 1000 x 10 is an exact power of ten
        {75, 250, 1205},
        {69, 323, 1018},
        {50, 603, 603},
        {31, 1018, 323},
        {25, 1205, 250},
        {10, 2000, 92},
        {1, 4000, 9},
        {0, 10000, 0},
        {-1, 10000, 9},      // negative pans attenuate the right channel alike
        {-69, 10000, 1018},
        {-75, 10000, 1205},
        {-100, 10000, 10000},
        {250, 0, 10000},     // limited to the scales
        {-250, 10000, 10000},
    };
    for (auto& c : cases) {
        EXPECT_EQ(VolumeAttenuation(c.value), c.volume) << c.value;
        EXPECT_EQ(PanAttenuation(c.value), c.pan) << c.value;
    }
}
