// The compositor: one frame of her on her canvas, pushed to her layered
// window. The graphics library is started here for every picture she has.
#include "render/render.h"

#include <string.h>

#include <vector>

#include "assets/assets.h"
#include "base/scale.h"
#include "base/state.h"
#include "runtime/sys.h"

// Its start structure holds the two flags the other way round.
uintptr_t StartGdiplus(uint32_t version, void* debugCallback, int32_t suppressExternalCodecs,
                       int32_t suppressBackgroundThread) {
    return SysStartGraphics(version, debugCallback, suppressBackgroundThread, suppressExternalCodecs);
}

void StopGdiplus(uintptr_t token) {
    for (PictureRef* p : {&S.BodyImage, &S.ClothImage, &S.EyeImages[0], &S.EyeImages[1],
                          &S.EyeImages[2], &S.MouthImages[0], &S.MouthImages[1]}) {
        SysFreePicture(*p);
        *p = 0;
    }
    SysStopGraphics(token);
}

// The layers in the loaded set's own pixels, each picture at its own size
// where the model's constants times the set's scale put it: the face on
// `face`, the cloth on `cloth`.
static void DrawLayers(GraphicsRef face, GraphicsRef cloth, int32_t eye, int32_t mouth) {
    int32_t k = PictureSetScale[S.PictureSet];
    const ModelConstants& m = ModelTable[S.PictureModel];
    SizeI body = SysPictureSize(S.BodyImage), eyes = SysPictureSize(S.EyeImages[eye]);
    SizeI mouths = SysPictureSize(S.MouthImages[mouth]), shirt = SysPictureSize(S.ClothImage);
    SysDrawPicture(face, S.BodyImage, 0, 0, body.w, body.h);
    SysDrawPicture(face, S.EyeImages[eye], m.eyePos.x * k, m.eyePos.y * k, eyes.w, eyes.h);
    SysDrawPicture(face, S.MouthImages[mouth], m.mouthPos.x * k, m.mouthPos.y * k, mouths.w, mouths.h);
    SysDrawTinted(cloth, S.ClothImage, m.clothPos.x * k, m.clothPos.y * k, shirt.w, shirt.h, S.TintMatrix);
}

// `pixels` draws straight on the canvas's own pixels; 0 = everything goes
// through its context. Through a context on a 32-bit bitmap every picture
// costs GDI+ a round of copies and a blend in GDI, about a tenth of a
// millisecond under Wine however small the picture; on the pixels it costs
// a fraction of that. What lands on the transparent canvas or covers it
// whole (the body, the opaque eyes and mouth, a frame composed in the set's
// pixels) comes out the same to the byte either way. The cloth is blended
// over the shirt, and there the pixels would come out one lower in a colour
// channel on most of the shirt, so it still goes through the context.
static void DrawOnCanvas(GraphicsRef pixels, ContextRef canvas, int32_t eye, int32_t mouth) {
    // A frame number out of range would read past the slots; show the
    // resting face instead.
    if (eye < 0 || eye > 2)
        eye = 0;
    if (mouth < 0 || mouth > 1)
        mouth = 0;
    SizeI set = SysPictureSize(S.BodyImage);
    if (set.w == S.WindowWidth && set.h == S.WindowHeight) {
        // At 100 % and at 200 % the set is her size: every picture lands on
        // the screen pixel for pixel.
        GraphicsRef g = SysCreateGraphics(canvas);
        if (g == 0)
            return;
        DrawLayers(pixels != 0 ? pixels : g, g, eye, mouth);
        SysDeleteGraphics(g);
        return;
    }
    // Between and beyond, the frame is composed whole in the set's pixels
    // and then scaled as one picture, so that the face frames meet the body
    // without a seam, with the filter that keeps her crisp.
    GraphicsRef g = pixels != 0 ? pixels : SysCreateGraphics(canvas);
    if (g == 0)
        return;
    PictureRef frame = SysCreatePicture(set.w, set.h);
    GraphicsRef fg = SysPictureGraphics(frame);
    if (fg != 0) {
        DrawLayers(fg, fg, eye, mouth);
        SysDeleteGraphics(fg);
        SysDrawPictureSmooth(g, frame, 0, 0, S.WindowWidth, S.WindowHeight);
    }
    SysFreePicture(frame);
    if (g != pixels)
        SysDeleteGraphics(g);
}

void DrawMascotLayers(ContextRef canvas, int32_t eye, int32_t mouth) {
    DrawOnCanvas(0, canvas, eye, mouth);
}

// The canvas and its context stay from one frame to the next while her
// size stays. Made anew they cost about a third of a millisecond of every
// frame, much of it in trips to the window system under Wine. A new size
// makes a new canvas. *kept: it is the canvas of the last frame, holding
// what that frame left in it.
static bool CanvasReady(bool* kept) {
    *kept = S.CanvasDC != 0 && S.CanvasSize.w == S.WindowWidth && S.CanvasSize.h == S.WindowHeight &&
            SysImageExists(CanvasImage) == 1;
    if (*kept)
        return true;
    SysFreeImage(CanvasImage);   // and its context with it
    S.CanvasDC = 0;
    S.CanvasSize = SizeI{0, 0};
    if (SysCreateImage(CanvasImage, S.WindowWidth, S.WindowHeight) != 1)
        return false;
    S.CanvasDC = SysStartDrawing(CanvasImage);
    if (S.CanvasDC == 0) {
        SysFreeImage(CanvasImage);
        return false;
    }
    S.CanvasSize = SizeI{S.WindowWidth, S.WindowHeight};
    return true;
}

// Her frames differ only in her face: three eye frames by two mouth frames,
// six faces, at the scale, colour and model she shows. Each face is
// composed the first time it is shown, as every frame once was, and kept
// as the pixels of a rectangle round her eyes and mouth, wide enough for
// the scaling between the sets' scales to reach no further. Showing a face
// again puts its pixels back there: the canvas then holds, byte for byte,
// what composing it would give, for no drawing at all. That every face is
// the same outside the rectangle is checked as each is kept (a sum of
// those pixels); where one is not, every frame is composed again. Composing
// costs the graphics library's copies and blends (about 0.6 ms a frame at
// 100 % under Wine), and between the sets' scales a frame composed in the
// set's pixels and scaled down as one picture (5 to 8 ms), which is what
// keeps the face without a seam where it meets the body.
enum { FaceCount = 6, FaceMargin = 6 };

// Everything a frame's pixels come from besides the face.
struct FaceSource {
    PictureRef pictures[PicturesPerModel];
    float tint[25];
    int32_t width, height, set, model, dpi;
};

static struct {
    FaceSource source;                       // what the kept faces were composed from
    RectI around;                            // canvas pixels: the rectangle round her face
    uint64_t outside;                        // the sum of every pixel outside it, as the faces share them
    int32_t kept[FaceCount];                 // flag: 1 once the face is kept
    std::vector<uint32_t> own[FaceCount];    // its pixels in the rectangle, row by row
    int32_t shown;                           // the face the canvas holds; -1 = not one kept
    int32_t differ;                          // flag: faces differ outside the rectangle: compose each
} F = {{}, {}, 0, {}, {}, -1, 0};

static FaceSource SourceNow() {
    FaceSource s;
    memset(&s, 0, sizeof s);   // padding too, so that two compare by their bytes
    PictureRef pictures[PicturesPerModel] = {S.BodyImage,      S.ClothImage,     S.EyeImages[0], S.EyeImages[1],
                                             S.EyeImages[2],   S.MouthImages[0], S.MouthImages[1]};
    memcpy(s.pictures, pictures, sizeof pictures);
    memcpy(s.tint, S.TintMatrix, sizeof s.tint);
    s.width = S.WindowWidth;
    s.height = S.WindowHeight;
    s.set = S.PictureSet;
    s.model = S.PictureModel;
    s.dpi = S.Dpi;
    return s;
}

void ForgetFaces() {
    F.shown = -1;
    F.differ = 0;
    for (int32_t i = 0; i < FaceCount; i++) {
        F.kept[i] = 0;
        std::vector<uint32_t>().swap(F.own[i]);
    }
}

int32_t FacesKept() {
    int32_t n = 0;
    for (int32_t i = 0; i < FaceCount; i++)
        n += F.kept[i];
    return n;
}

// Her eyes and mouth with a margin at her scale, on the canvas.
static RectI AroundHerFace() {
    int32_t m = ScaleBy(FaceMargin, S.Dpi);
    int32_t left = S.EyePos.x < S.MouthPos.x ? S.EyePos.x : S.MouthPos.x;
    int32_t top = S.EyePos.y < S.MouthPos.y ? S.EyePos.y : S.MouthPos.y;
    int32_t right = S.EyePos.x + S.EyeSize.w > S.MouthPos.x + S.MouthSize.w ? S.EyePos.x + S.EyeSize.w
                                                                              : S.MouthPos.x + S.MouthSize.w;
    int32_t bottom = S.EyePos.y + S.EyeSize.h > S.MouthPos.y + S.MouthSize.h ? S.EyePos.y + S.EyeSize.h
                                                                               : S.MouthPos.y + S.MouthSize.h;
    RectI r = {left - m, top - m, right + m, bottom + m};
    r.left = r.left < 0 ? 0 : r.left;
    r.top = r.top < 0 ? 0 : r.top;
    r.right = r.right > S.WindowWidth ? S.WindowWidth : r.right;
    r.bottom = r.bottom > S.WindowHeight ? S.WindowHeight : r.bottom;
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// The canvas: its top row, and how far on in memory each next row lies.
struct CanvasPixels {
    uint32_t* top;
    int32_t stride;
    uint32_t* Row(int32_t y) const { return top + (ptrdiff_t)y * stride; }
};

static uint64_t SumOutside(const CanvasPixels& canvas, const RectI& r) {
    uint64_t sum = 1469598103934665603ull;   // FNV-1a, a pixel at a time
    for (int32_t y = 0; y < S.WindowHeight; y++) {
        const uint32_t* row = canvas.Row(y);
        for (int32_t x = 0; x < S.WindowWidth; x++)
            if (y < r.top || y >= r.bottom || x < r.left || x >= r.right)
                sum = (sum ^ row[x]) * 1099511628211ull;
    }
    return sum;
}

// The kept faces go once anything they were composed from has changed.
static void KeepOnlyFacesOfNow() {
    FaceSource now = SourceNow();
    if (memcmp(&now, &F.source, sizeof now) != 0) {
        ForgetFaces();
        F.source = now;
        F.around = AroundHerFace();
    }
}

// 1 when the canvas now shows the face, kept from before.
static bool ShowKeptFace(const CanvasPixels& canvas, int32_t face, bool canvasKept) {
    if (F.differ == 1 || F.kept[face] != 1 || !canvasKept || F.shown < 0)
        return false;
    const RectI& r = F.around;
    size_t w = (size_t)(r.right - r.left);
    const uint32_t* rows = F.own[face].data();
    for (int32_t y = r.top; y < r.bottom; y++, rows += w)
        memcpy(canvas.Row(y) + r.left, rows, w * 4);
    F.shown = face;
    return true;
}

// The face just composed on the canvas, kept.
static void KeepFace(const CanvasPixels& canvas, int32_t face) {
    const RectI& r = F.around;
    uint64_t outside = SumOutside(canvas, r);
    bool first = true;
    for (int32_t i = 0; i < FaceCount; i++)
        first = first && F.kept[i] == 0;
    if (!first && outside != F.outside) {
        ForgetFaces();
        F.differ = 1;
        return;
    }
    F.outside = outside;
    size_t w = (size_t)(r.right - r.left);
    F.own[face].resize(w * (size_t)(r.bottom - r.top));
    uint32_t* rows = F.own[face].data();
    for (int32_t y = r.top; y < r.bottom; y++, rows += w)
        memcpy(rows, canvas.Row(y) + r.left, w * 4);
    F.kept[face] = 1;
    F.shown = face;
}

// Without a canvas nothing is pushed and her last frame stays up. Where
// the system lends no pixels of the canvas, every frame is composed.
static void Compose(int32_t eye, int32_t mouth, const PointI* at) {
    bool canvasKept;
    if (!CanvasReady(&canvasKept))
        return;
    // A frame number out of range would read past the slots; show the
    // resting face instead.
    if (eye < 0 || eye > 2)
        eye = 0;
    if (mouth < 0 || mouth > 1)
        mouth = 0;
    int32_t face = eye * 2 + mouth;
    S.DrawingDC = S.CanvasDC;
    KeepOnlyFacesOfNow();
    CanvasPixels canvas = {0, 0};
    canvas.top = SysImagePixels(CanvasImage, &canvas.stride);
    if (canvas.top != 0 && at == nullptr && ShowKeptFace(canvas, face, canvasKept)) {
        // Only her face changed since the frame before, which was one of
        // hers at this scale: the window takes the rectangle round it.
        SysPushFramePart(MascotWindow, S.DrawingDC, S.WindowWidth, S.WindowHeight, S.LayerBlend, F.around);
        S.DrawingDC = 0;
        return;
    }
    SysClearImage(CanvasImage);
    GraphicsRef pixels = SysImageGraphics(CanvasImage);
    DrawOnCanvas(pixels, S.DrawingDC, eye, mouth);
    SysDeleteGraphics(pixels);
    canvas.top = SysImagePixels(CanvasImage, &canvas.stride);   // all drawn
    if (canvas.top != 0 && F.differ == 0)
        KeepFace(canvas, face);
    SysPushFrame(MascotWindow, S.DrawingDC, S.WindowWidth, S.WindowHeight, S.LayerBlend, at);
    S.DrawingDC = 0;
}

void ComposeFrame(int32_t eye, int32_t mouth) { Compose(eye, mouth, nullptr); }

// A frame of another size moves with her window in one step: pushed first
// and moved after, her new size would show for a moment where the old one
// stood, her feet away from where they belong.
void ComposeFrameAt(int32_t eye, int32_t mouth, PointI at) { Compose(eye, mouth, &at); }
