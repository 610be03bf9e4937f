// The two models: where each one's parts lie in her window and how her
// cloth is tinted, her pictures decoded into their slots, and a change of
// model while she runs.
#include "render/render.h"

#include "assets/assets.h"
#include "base/scale.h"
#include "base/state.h"
#include "base/tick.h"
#include "behaviour/behaviour.h"
#include "runtime/sys.h"

// At 100 %.
const ModelConstants ModelTable[ModelCount] = {
    //  anchorOffset  clothPos   eyePos    mouthPos  divisor opacity
    {{2, 11},       {22, 27},  {45, 18}, {51, 27}, 100,    7},   // 0: kneels
    {{11, 27},      {37, 29},  {44, 15}, {51, 24}, 150,    5},   // 1: sits
};

// The picture slots in the order of ModelPicture.
static PictureRef* const Slots[PicturesPerModel] = {
    &S.BodyImage,      &S.ClothImage,     &S.EyeImages[0],  &S.EyeImages[1],
    &S.EyeImages[2],   &S.MouthImages[0], &S.MouthImages[1],
};

// The smallest set at least as large as she is shown, so that her pictures
// are only ever scaled down; past the largest, the largest.
int32_t PictureSetFor(int32_t dpi) {
    for (int32_t set = 0; set < PictureSets; set++)
        if (dpi <= BaseDpi * PictureSetScale[set])
            return set;
    return PictureSets - 1;
}

static PointI Scaled(PointI p) { return PointI{ScaleBy(p.x, S.Dpi), ScaleBy(p.y, S.Dpi)}; }
static SizeI Scaled(SizeI s) { return SizeI{ScaleBy(s.w, S.Dpi), ScaleBy(s.h, S.Dpi)}; }

void SetModelGeometry(int32_t model, const ModelSizes& at1x) {
    const ModelConstants& m = ModelTable[model];
    SizeI body = Scaled(at1x.body);
    S.WindowWidth = body.w;
    S.WindowHeight = body.h;
    S.ClothSize = Scaled(at1x.cloth);
    S.EyeSize = Scaled(at1x.eye);
    S.MouthSize = Scaled(at1x.mouth);
    S.AnchorOffset = Scaled(m.anchorOffset);
    S.ClothPos = Scaled(m.clothPos);
    S.EyePos = Scaled(m.eyePos);
    S.MouthPos = Scaled(m.mouthPos);
    S.TintDivisor = m.tintDivisor;
    S.ClothOpacity = m.clothOpacity;
}

static SizeI Divided(SizeI s, int32_t k) { return SizeI{s.w / k, s.h / k}; }

void LoadModel(int32_t model) {
    if (!ModelExists(model))
        return;
    // The pictures of the model loaded before are never drawn again, so
    // each slot lets go of its old picture as the new one comes in.
    ForgetFaces();
    S.PictureModel = model;
    S.PictureSet = PictureSetFor(S.Dpi);
    for (int32_t i = 0; i < PicturesPerModel; i++) {
        SysFreePicture(*Slots[i]);
        Blob png = ModelPictureData(model, i, S.PictureSet);
        *Slots[i] = SysPictureFromPng(png.data, png.size);
    }
    // Every set is the 1x set times its scale, so her geometry at any
    // scale comes from the 1x sizes.
    int32_t k = PictureSetScale[S.PictureSet];
    ModelSizes at1x = {Divided(SysPictureSize(S.BodyImage), k), Divided(SysPictureSize(S.ClothImage), k),
                       Divided(SysPictureSize(S.EyeImages[0]), k), Divided(SysPictureSize(S.MouthImages[0]), k)};
    SetModelGeometry(model, at1x);
}

// Decoding her pictures is the longest step of start-up after the first
// window (the first picture brings up the system's PNG decoder), and the
// About window and the tray icon that follow it need nothing of them. The
// worker owns the picture slots and her geometry until it is joined.
static WorkerRef ModelWorker;

static void LoadModelJob(void* model) { LoadModel((int32_t)(intptr_t)model); }

void StartLoadingModel(int32_t model) {
    ModelWorker = SysStartWorker(LoadModelJob, (void*)(intptr_t)model);
    if (ModelWorker == 0)
        LoadModel(model);
}

void FinishLoadingModel() {
    if (ModelWorker != 0)
        SysFinishWorker(ModelWorker);
    ModelWorker = 0;
}

void LoadModelAtAnchorScale() {
    if (DpiAtAnchor() != S.Dpi) {
        S.Dpi = DpiAtAnchor();
        LoadModel(S.Model);
    }
}

// Her window hidden takes the new picture and size first, then its place,
// so she never shows the old model at the new place or the new one at the
// old.
static void RedrawHiddenAt(int32_t eye, int32_t mouth, PointI at) {
    SysHideWindow(MascotWindow);
    ComposeFrame(eye, mouth);
    MoveSizeHer(at);
}

void SwitchModel(int32_t model) {
    if (!ModelExists(model))
        return;
    S.Model = model;
    LoadModel(S.Model);
    SetClothTint(S.ClothColor);
    RedrawHiddenAt(0, 0, HomePos());
    ShowHer(1);
}

// She changes model, colour or home while she runs without being asked to
// (settings read late): she does not take the foreground for it. An anchor
// at which too little of her would show is not taken, as at start-up.
void ShowNewLook(int32_t modelWas, int32_t colourWas, PointI anchorWas) {
    bool model = S.Model != modelWas;
    bool moved = S.Anchor.x != anchorWas.x || S.Anchor.y != anchorWas.y;
    if (!model && !moved && S.ClothColor == colourWas)
        return;
    if (model || moved) {
        int32_t dpi = moved ? DpiAtAnchor() : S.Dpi;
        if (model || dpi != S.Dpi) {
            S.Dpi = dpi;
            LoadModel(S.Model);
        }
        ForgetAnchorOffDisplays();
        if (NoAnchorStored(S.Anchor)) {
            S.Anchor = anchorWas;
            LoadModelAtAnchorScale();
        }
    }
    SetClothTint(S.ClothColor);
    if (!model && !moved) {
        ComposeFrame(S.EyeFrame, S.MouthFrame);
        return;
    }
    RedrawHiddenAt(S.EyeFrame, S.MouthFrame, StandsAtAnchor() ? HomePos() : SysWindowPos(MascotWindow));
    SitAgain();
    if (S.Hidden == 0)
        ShowHer(0);
}

// Her window at one scale can lie mostly on one display and at the other
// scale mostly on the other, where two displays of different scales meet
// under the window she sits on: the system would then swing her between
// them for as long as she sits there. A change back to the scale she has
// just left, this soon, keeps the one she has.
constexpr int32_t ScaleSettleMs = 1000;

void RescaleTo(int32_t dpi) {
    if (dpi <= 0 || dpi == S.Dpi)
        return;
    int64_t now = SysTick();
    if (dpi == S.DpiBefore && !TickDue(now, TickAdd(S.RescaledAt, ScaleSettleMs)))
        return;
    PointI at = SysWindowPos(MascotWindow);
    PointI feet = AnchorForWindowPos(at);
    // Standing where she belongs at home, she stands at home again at the
    // new scale, on her anchor: the place her window had may have been
    // kept above a display's edge. Anywhere else (a drop the window manager
    // ends late) she keeps her feet where they are.
    PointI home = HomePos();
    bool atHome = StandsAtAnchor() && at.x == home.x && at.y == home.y;
    S.DpiBefore = S.Dpi;
    S.RescaledAt = now;
    S.Dpi = dpi;
    LoadModel(S.Model);
    SetClothTint(S.ClothColor);
    // The window takes her new size with the frame, and with it the place
    // that stands her on the same point, a point on the screen whatever her
    // scale, or seats her on her window by the rules at the new scale.
    // Moved again should no frame have been pushed.
    PointI to = atHome ? HomePos() : WindowPosToStay(feet);
    ComposeFrameAt(S.EyeFrame, S.MouthFrame, to);
    MoveHer(to);
}
