#include "behaviour/behaviour.h"

#include <math.h>

#include "app/state.h"
#include "runtime/sys.h"
#include "runtime/tick.h"

// The twelve clips: sound number, talk time, the mouth's schedule (open,
// closed, open, ... in ms; 0 = no entry) and the decoded length.
const ClipInfo ClipCatalogue[12] = {
    {0, 697, {0, 0, 0, 0, 0, 0, 0}, 30720},              // greeting, hour 0 to 11
    {1, 929, {340, 40, 185, 20, 120, 45, 179}, 40960},   // greeting, hour 12 to 17
    {2, 1000, {364, 25, 331, 40, 240, 0, 0}, 45056},     // greeting, hour 18 to 23
    {4, 1150, {630, 20, 112, 30, 358, 0, 0}, 53248},     // welcome back
    {5, 800, {450, 25, 325, 0, 0, 0, 0}, 34816},         // fight choice 7
    {6, 1152, {0, 0, 0, 0, 0, 0, 0}, 51200},             // normal choice 3, eyes closed
    {7, 760, {0, 0, 0, 0, 0, 0, 0}, 32768},              // alarm choice 1
    {8, 640, {0, 0, 0, 0, 0, 0, 0}, 28672},              // alarm choice 2
    {9, 836, {0, 0, 0, 0, 0, 0, 0}, 36864},              // alarm choice 0
    {10, 278, {0, 0, 0, 0, 0, 0, 0}, 18432},             // normal and fight choice 5
    {11, 351, {0, 0, 0, 0, 0, 0, 0}, 26624},             // normal choice 4
    {12, 515, {0, 0, 0, 0, 0, 0, 0}, 22528},             // normal and fight choice 6
};

void FillClipRow(int32_t sound) {
    for (const ClipInfo& c : ClipCatalogue) {
        if (c.sound != sound)
            continue;
        S.ClipTable[sound][0] = c.clipLength;
        for (int32_t i = 0; i < LipStepCount; i++)
            S.ClipTable[sound][1 + i] = c.lipSteps[i];
    }
}

// From the horizontal centre of her mouth on the primary display: about -75
// at its left edge to +75 at its right. Off the display it runs beyond
// that; the player limits it. Both quotients truncate toward zero.
int32_t PanForWindowLeft(int32_t windowLeft) {
    if (S.ScreenWidth <= 0)
        return 0;
    int64_t x = (int64_t)windowLeft + S.MouthPos.x + S.MouthSize.w / 2;
    int64_t pan = x * 150 / S.ScreenWidth - 75;
    return pan > INT32_MAX ? INT32_MAX : pan < INT32_MIN ? INT32_MIN : (int32_t)pan;
}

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

void PlayClip(int32_t sound) {
    if (sound < 0 || sound >= SoundCount)
        return;
    SysSoundVolume(sound, 100);
    SysSoundPan(sound, PanForWindowLeft(SysWindowPos(MascotWindow).x));
    SysSoundPlay(sound);
    const int32_t* row = S.ClipTable[sound];
    S.NextTalkAt = TickAdd(SysTick(), row[0]);
    // A clip without a schedule keeps her mouth open throughout and leaves
    // whatever the last clip's end left in place.
    if (row[1] > 0) {
        for (int32_t i = 0; i < LipStepCount; i++)
            S.LipSteps[i] = row[1 + i];
        S.NextLipStepAt = TickAdd(SysTick(), S.LipSteps[0]);
        S.LipStep = 0;
    }
}
