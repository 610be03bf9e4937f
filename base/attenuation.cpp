#include "base/attenuation.h"

#include <math.h>

// 10000 - floor(2000 x log10(1000 x a)) hundredths of a dB for an amplitude
// of a/100 of full scale, 1 <= a <= 99. The small nudge keeps the exact
// powers of ten (a = 1, 10) from falling a step short through rounding.
static int32_t AmplitudeAttenuation(int32_t a) {
    return 10000 - (int32_t)floor(2000.0 * log10(1000.0 * a) + 1e-9);
}

int32_t VolumeAttenuation(int32_t volume) {
    if (volume >= 100)
        return 0;
    if (volume <= 0)
        return 10000;
    return AmplitudeAttenuation(volume);
}

int32_t PanAttenuation(int32_t pan) {
    int32_t p = pan < 0 ? (pan < -100 ? 100 : -pan) : (pan > 100 ? 100 : pan);
    if (p == 0)
        return 0;
    if (p == 100)
        return 10000;
    return AmplitudeAttenuation(100 - p);
}
