// The compositor: one frame of her on a fresh canvas, pushed to her layered
// window. The graphics library is started here for every picture she has.
#include "render/render.h"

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

void DrawMascotLayers(ContextRef canvas, int32_t eye, int32_t mouth) {
    GraphicsRef g = SysCreateGraphics(canvas);
    if (g == 0)
        return;
    // A frame number out of range would read past the slots; show the
    // resting face instead.
    if (eye < 0 || eye > 2)
        eye = 0;
    if (mouth < 0 || mouth > 1)
        mouth = 0;
    SysDrawPicture(g, S.BodyImage, 0, 0, S.WindowWidth, S.WindowHeight);
    SysDrawPicture(g, S.EyeImages[eye], S.EyePos.x, S.EyePos.y, S.EyeSize.w, S.EyeSize.h);
    SysDrawPicture(g, S.MouthImages[mouth], S.MouthPos.x, S.MouthPos.y, S.MouthSize.w, S.MouthSize.h);
    SysDrawTinted(g, S.ClothImage, S.ClothPos.x, S.ClothPos.y, S.ClothSize.w, S.ClothSize.h,
                  S.TintMatrix);
    SysDeleteGraphics(g);
}

// Everything made for the frame goes within it. Without a canvas nothing is
// pushed and her last frame stays up.
void ComposeFrame(int32_t eye, int32_t mouth) {
    if (SysCreateImage(CanvasImage, S.WindowWidth, S.WindowHeight) != 1)
        return;
    S.DrawingDC = SysStartDrawing(CanvasImage);
    if (S.DrawingDC != 0) {
        DrawMascotLayers(S.DrawingDC, eye, mouth);
        SysPushFrame(MascotWindow, S.DrawingDC, S.WindowWidth, S.WindowHeight, S.LayerBlend);
    }
    SysStopDrawing(CanvasImage);
    S.DrawingDC = 0;
    SysFreeImage(CanvasImage);
}
