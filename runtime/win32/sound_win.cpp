// Sounds by number over DirectSound.
#include "runtime/win32/rt.h"

#include "runtime/ogg_decode.h"
#include "runtime/sys.h"

void RtStartSound(HWND) {}
void RtLoadSound(int32_t, const PcmClip&) {}
void RtStopSound() {}
void SysSoundVolume(int32_t, int32_t) {}
void SysSoundPan(int32_t, int32_t) {}
void SysSoundPlay(int32_t) {}
