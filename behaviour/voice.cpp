#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

const ClipInfo ClipCatalogue[12] = {
    {0, 697, {0, 0, 0, 0, 0, 0, 0}, 30720},
    {1, 929, {340, 40, 185, 20, 120, 45, 179}, 40960},
    {2, 1000, {364, 25, 331, 40, 240, 0, 0}, 45056},
    {4, 1150, {630, 20, 112, 30, 358, 0, 0}, 53248},
    {5, 800, {450, 25, 325, 0, 0, 0, 0}, 34816},
    {6, 1152, {0, 0, 0, 0, 0, 0, 0}, 51200},
    {7, 760, {0, 0, 0, 0, 0, 0, 0}, 32768},
    {8, 640, {0, 0, 0, 0, 0, 0, 0}, 28672},
    {9, 836, {0, 0, 0, 0, 0, 0, 0}, 36864},
    {10, 278, {0, 0, 0, 0, 0, 0, 0}, 18432},
    {11, 351, {0, 0, 0, 0, 0, 0, 0}, 26624},
    {12, 515, {0, 0, 0, 0, 0, 0, 0}, 22528},
};

void FillClipRow(int32_t) {}
void PlayClip(int32_t) {}
int32_t PanForWindowLeft(int32_t) { return 0; }
int32_t VolumeAttenuation(int32_t) { return 0; }
int32_t PanAttenuation(int32_t) { return 0; }
