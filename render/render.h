// The two models, the cloth tint and the compositor, all portable: the
// pictures are decoded and drawn by the graphics library through the seam.
#pragma once

#include <stdint.h>

#include "base/types.h"

struct ModelConstants {
    PointI anchorOffset;
    PointI clothPos;
    PointI eyePos;
    PointI mouthPos;
    int32_t tintDivisor;
    int32_t clothOpacity;     // tenths
};
extern const ModelConstants ModelTable[2];

// models.cpp
void LoadModel(int32_t model);
// Loads the model into the running window: tint, hide, compose, move and size
// to the anchor, show.
void SwitchModel(int32_t model);

// tint.cpp
void SetClothTint(int32_t colour);

// compose.cpp
uintptr_t StartGdiplus(uint32_t version, void* debugCallback,
                       int32_t suppressExternalCodecs, int32_t suppressBackgroundThread);
// The model's pictures go first, while the library still runs.
void StopGdiplus(uintptr_t token);
void ComposeFrame(int32_t eye, int32_t mouth);
// One frame's layers onto a 32-bit canvas: body, eye frame, mouth frame,
// then the cloth through TintMatrix, each source over what lies beneath,
// leaving premultiplied alpha. ComposeFrame draws on its own canvas; the
// Wine tests on one whose bits they read back.
void DrawMascotLayers(ContextRef canvas, int32_t eye, int32_t mouth);
