// The player's two scales: a volume of 0..100 and a pan of -100..100 as
// attenuations in hundredths of a decibel, the unit sound devices take.
#pragma once

#include <stdint.h>

int32_t VolumeAttenuation(int32_t volume);  // 0..10000; 0 at full volume
int32_t PanAttenuation(int32_t pan);        // of the far channel, 0..10000
