// The two models: where each one's parts lie in her window and how her
// cloth is tinted, her pictures decoded into their slots, and a change of
// model while she runs.
#include "render/render.h"

#include "assets/assets.h"
#include "base/state.h"
#include "behaviour/behaviour.h"
#include "runtime/sys.h"

const ModelConstants ModelTable[2] = {
    //  anchorOffset  clothPos   eyePos    mouthPos  divisor opacity
    {{2, 11},       {22, 27},  {45, 18}, {51, 27}, 100,    7},   // 0: kneels
    {{11, 27},      {37, 29},  {44, 15}, {51, 24}, 150,    5},   // 1: sits
};

// The picture slots in the order of ModelPicture.
static PictureRef* const Slots[PicturesPerModel] = {
    &S.BodyImage,      &S.ClothImage,     &S.EyeImages[0],  &S.EyeImages[1],
    &S.EyeImages[2],   &S.MouthImages[0], &S.MouthImages[1],
};

void LoadModel(int32_t model) {
    if (model != 0 && model != 1)
        return;
    // The pictures of the model loaded before are never drawn again, so
    // each slot lets go of its old picture as the new one comes in.
    for (int32_t i = 0; i < PicturesPerModel; i++) {
        SysFreePicture(*Slots[i]);
        Blob png = ModelPictureData(model, i);
        *Slots[i] = SysPictureFromPng(png.data, png.size);
    }

    SizeI body = SysPictureSize(S.BodyImage);
    S.WindowWidth = body.w;
    S.WindowHeight = body.h;
    S.ClothSize = SysPictureSize(S.ClothImage);
    S.EyeSize = SysPictureSize(S.EyeImages[0]);
    S.MouthSize = SysPictureSize(S.MouthImages[0]);

    const ModelConstants& m = ModelTable[model];
    S.AnchorOffset = m.anchorOffset;
    S.ClothPos = m.clothPos;
    S.TintDivisor = m.tintDivisor;
    S.ClothOpacity = m.clothOpacity;
    S.EyePos = m.eyePos;
    S.MouthPos = m.mouthPos;
}

void SwitchModel(int32_t model) {
    if (model != 0 && model != 1)
        return;
    S.Model = model;
    LoadModel(S.Model);
    SetClothTint(S.ClothColor);
    SysHideWindow(MascotWindow);
    // The hidden window takes the new picture and size first, so she never
    // shows the old model at the new place or the new one at the old.
    ComposeFrame(0, 0);
    PointI at = WindowPosForAnchor(S.Anchor);
    SysMoveSizeWindow(MascotWindow, at.x, at.y, S.WindowWidth, S.WindowHeight);
    SysShowWindow(MascotWindow);
}
