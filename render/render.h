// The two models, the cloth tint and the compositor.
#pragma once

#include <stdint.h>
#include <vector>

#include "app/state.h"

struct ModelConstants {
    PointI anchorOffset;
    PointI clothPos;
    PointI eyePos;
    PointI mouthPos;
    int32_t tintDivisor;
    int32_t clothOpacity;     // tenths
};
extern const ModelConstants ModelTable[2];

// tint.cpp, portable
void SetClothTint(int32_t colour);

// compositor.cpp, over GDI+
uintptr_t StartGdiplus(uint32_t version, void* debugCallback,
                       int32_t suppressExternalCodecs, int32_t suppressBackgroundThread);
void StopGdiplus(uintptr_t token);
void LoadModel(int32_t model);
void ComposeFrame(int32_t eye, int32_t mouth);
// The alpha of every pixel of BodyImage, row by row from the top, in
// WindowWidth x WindowHeight bytes; empty while there is no body picture.
void BodyAlpha(std::vector<uint8_t>* alpha);
// Loads the model into the running window: tint, hide, compose, move and size
// to the anchor, show.
void SwitchModel(int32_t model);
