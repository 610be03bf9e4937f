// The two models, the cloth tint and the compositor, with the start and
// stop of the graphics library that decodes and draws her pictures. None
// of it sees the library itself: every call to it goes through the seam.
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
// Model 0 kneels, model 1 sits; there is no other.
enum { ModelCount = 2 };
extern const ModelConstants ModelTable[ModelCount];
inline bool ModelExists(int32_t model) { return model >= 0 && model < ModelCount; }

// models.cpp
int32_t PictureSetFor(int32_t dpi);   // the set of pictures drawn at that scale
struct ModelSizes {                   // of a model's 1x pictures, px
    SizeI body, cloth, eye, mouth;
};
// Her geometry at S.Dpi: every size and constant of the model at her scale.
void SetModelGeometry(int32_t model, const ModelSizes& at1x);
// The model's pictures from the set for S.Dpi, and her geometry at it.
void LoadModel(int32_t model);
// LoadModel again where the display her anchor is on has another scale
// than hers.
void LoadModelAtAnchorScale();
// LoadModel on a worker at start-up, beside the steps that need nothing of
// it; FinishLoadingModel returns once the pictures and her geometry are in.
void StartLoadingModel(int32_t model);
void FinishLoadingModel();
// Loads the model into the running window: tint, hide, compose, move and size
// to the anchor, show.
void SwitchModel(int32_t model);
// Takes the scale of another display: her pictures and geometry at `dpi`,
// her feet where they were, or seated again on the window she sits on.
void RescaleTo(int32_t dpi);
// Model, colour and home from S, changed while she runs, against those she
// shows: drawn and placed anew, without taking the foreground.
void ShowNewLook(int32_t modelWas, int32_t colourWas, PointI anchorWas);

// tint.cpp
void SetClothTint(int32_t colour);

// compose.cpp
uintptr_t StartGdiplus(uint32_t version, void* debugCallback,
                       int32_t suppressExternalCodecs, int32_t suppressBackgroundThread);
// The model's pictures go first, while the library still runs.
void StopGdiplus(uintptr_t token);
void ComposeFrame(int32_t eye, int32_t mouth);
// The faces kept from earlier frames go: her pictures are about to change.
void ForgetFaces();
// How many of her six faces are kept, to be shown again without drawing.
int32_t FacesKept();
// The same, and her window moved to `at` (its left and top) with the frame.
void ComposeFrameAt(int32_t eye, int32_t mouth, PointI at);
// One frame's layers onto a 32-bit canvas: body, eye frame, mouth frame,
// then the cloth through TintMatrix, each source over what lies beneath,
// leaving premultiplied alpha. ComposeFrame draws on its own canvas; the
// Wine tests on one whose bits they read back.
void DrawMascotLayers(ContextRef canvas, int32_t eye, int32_t mouth);
