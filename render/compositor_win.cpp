// The models' pictures through GDI+, and the frame pushed to her layered
// window.
#include "render/render.h"

#include "runtime/win32/rt.h"

uintptr_t StartGdiplus(uint32_t, void*, int32_t, int32_t) { return 0; }
void StopGdiplus(uintptr_t) {}
void LoadModel(int32_t model) {
    if (model != 0 && model != 1)
        return;
    const ModelConstants& m = ModelTable[model];
    S.WindowWidth = model == 0 ? 150 : 158;
    S.WindowHeight = model == 0 ? 99 : 126;
    S.AnchorOffset = m.anchorOffset;
    S.ClothPos = m.clothPos;
    S.EyePos = m.eyePos;
    S.MouthPos = m.mouthPos;
    S.TintDivisor = m.tintDivisor;
    S.ClothOpacity = m.clothOpacity;
}
void ComposeFrame(int32_t, int32_t) {}
void SwitchModel(int32_t) {}
