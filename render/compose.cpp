// The compositor: one frame of her on her canvas, pushed to her layered
// window. The graphics library is started here for every picture she has.
#include "render/render.h"

#include "assets/assets.h"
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
// size stays: cleared to transparent black, the canvas holds exactly what a
// fresh one would, and every frame is the same to the pixel. Made anew they
// cost about a third of a millisecond of every frame, much of it in trips
// to the window system under Wine. A new size makes a new canvas.
static bool CanvasReady() {
    if (S.CanvasDC != 0 && S.CanvasSize.w == S.WindowWidth && S.CanvasSize.h == S.WindowHeight &&
        SysImageExists(CanvasImage) == 1) {
        SysClearImage(CanvasImage);
        return true;
    }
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

// Without a canvas nothing is pushed and her last frame stays up.
static void Compose(int32_t eye, int32_t mouth, const PointI* at) {
    if (!CanvasReady())
        return;
    S.DrawingDC = S.CanvasDC;
    GraphicsRef pixels = SysImageGraphics(CanvasImage);
    DrawOnCanvas(pixels, S.DrawingDC, eye, mouth);
    SysDeleteGraphics(pixels);
    SysPushFrame(MascotWindow, S.DrawingDC, S.WindowWidth, S.WindowHeight, S.LayerBlend, at);
    S.DrawingDC = 0;
}

void ComposeFrame(int32_t eye, int32_t mouth) { Compose(eye, mouth, nullptr); }

// A frame of another size moves with her window in one step: pushed first
// and moved after, her new size would show for a moment where the old one
// stood, her feet away from where they belong.
void ComposeFrameAt(int32_t eye, int32_t mouth, PointI at) { Compose(eye, mouth, &at); }
