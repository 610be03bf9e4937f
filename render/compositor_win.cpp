// The models' pictures through GDI+, and the frame pushed to her layered
// window.
#include "render/compositor_win.h"

#include <string.h>

#include "assets/assets.h"
#include "render/gdiplus_win.h"
#include "render/render.h"
#include "runtime/sys.h"
#include "runtime/win32/rt.h"

static_assert(sizeof(GpColorMatrix) == sizeof(S.TintMatrix), "the tint is GDI+'s own matrix");

// The picture slots in the order of ModelPicture.
static PictureRef* const Slots[PicturesPerModel] = {
    &S.BodyImage,      &S.ClothImage,     &S.EyeImages[0],  &S.EyeImages[1],
    &S.EyeImages[2],   &S.MouthImages[0], &S.MouthImages[1],
};

// A bitmap made from a stream goes on reading it, so each slot's stream
// (and the memory block under it) lives exactly as long as its picture.
static IStream* SlotStreams[PicturesPerModel];

static int32_t GdiplusStarted;

uintptr_t StartGdiplus(uint32_t version, void* debugCallback, int32_t suppressExternalCodecs,
                       int32_t suppressBackgroundThread) {
    LoadGdiplus();
    if (Gdip.Startup == 0)
        return 0;
    GpStartupInput input = {version, debugCallback, suppressBackgroundThread ? TRUE : FALSE,
                            suppressExternalCodecs ? TRUE : FALSE};
    ULONG_PTR token = 0;
    if (Gdip.Startup(&token, &input, 0) == GpOk)
        GdiplusStarted = 1;
    return (uintptr_t)token;
}

// Frees one slot's picture, then its stream, which frees the block.
static void ReleaseSlot(int32_t picture) {
    PictureRef* slot = Slots[picture];
    if (*slot != 0 && Gdip.DisposeImage != 0)
        Gdip.DisposeImage(*slot);
    *slot = 0;
    IStream* stream = SlotStreams[picture];
    if (stream != 0) {
        HGLOBAL block = 0;
        if (GetHGlobalFromStream(stream, &block) == S_OK)
            GlobalUnlock(block);
        stream->Release();
    }
    SlotStreams[picture] = 0;
}

void StopGdiplus(uintptr_t token) {
    // The pictures must go while GDI+ still runs.
    for (int32_t i = 0; i < PicturesPerModel; i++)
        ReleaseSlot(i);
    if (GdiplusStarted)
        Gdip.Shutdown((ULONG_PTR)token);
    GdiplusStarted = 0;
}

static SizeI PictureSize(PictureRef picture) {
    UINT w = 0, h = 0;
    if (picture != 0 && Gdip.Startup != 0) {
        Gdip.GetImageWidth(picture, &w);
        Gdip.GetImageHeight(picture, &h);
    }
    return SizeI{(int32_t)w, (int32_t)h};
}

// Decodes one embedded PNG straight into its slot, over a movable block
// that the stream frees when it is released.
static void LoadSlot(int32_t model, int32_t picture) {
    ReleaseSlot(picture);
    Blob png = ModelPictureData(model, picture);
    if (Gdip.Startup == 0 || png.size == 0)
        return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, png.size);
    if (block == 0)
        return;
    void* bytes = GlobalLock(block);
    if (bytes == 0) {
        GlobalFree(block);
        return;
    }
    memcpy(bytes, png.data, png.size);
    IStream* stream = 0;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalUnlock(block);
        GlobalFree(block);
        return;
    }
    SlotStreams[picture] = stream;
    if (Gdip.CreateBitmapFromStream(stream, Slots[picture]) != GpOk) {
        *Slots[picture] = 0;
        ReleaseSlot(picture);
    }
}

void LoadModel(int32_t model) {
    if (model != 0 && model != 1)
        return;
    // The pictures of the model loaded before are never drawn again, so
    // each slot lets go of its old picture as the new one comes in.
    for (int32_t i = 0; i < PicturesPerModel; i++)
        LoadSlot(model, i);

    SizeI body = PictureSize(S.BodyImage);
    S.WindowWidth = body.w;
    S.WindowHeight = body.h;
    S.ClothSize = PictureSize(S.ClothImage);
    S.EyeSize = PictureSize(S.EyeImages[0]);
    S.MouthSize = PictureSize(S.MouthImages[0]);

    const ModelConstants& m = ModelTable[model];
    S.AnchorOffset = m.anchorOffset;
    S.ClothPos = m.clothPos;
    S.TintDivisor = m.tintDivisor;
    S.ClothOpacity = m.clothOpacity;
    S.EyePos = m.eyePos;
    S.MouthPos = m.mouthPos;
}

void DrawMascotLayers(HDC dc, int32_t eye, int32_t mouth) {
    if (!GdiplusStarted || dc == 0)
        return;
    // A frame number out of range would read past the slots; show the
    // resting face instead.
    if (eye < 0 || eye > 2)
        eye = 0;
    if (mouth < 0 || mouth > 1)
        mouth = 0;
    GpGraphics* g = 0;
    Gdip.CreateFromHDC(dc, &g);
    if (g == 0)
        return;
    Gdip.DrawImageRectI(g, S.BodyImage, 0, 0, S.WindowWidth, S.WindowHeight);
    Gdip.DrawImageRectI(g, S.EyeImages[eye], S.EyePos.x, S.EyePos.y, S.EyeSize.w, S.EyeSize.h);
    Gdip.DrawImageRectI(g, S.MouthImages[mouth], S.MouthPos.x, S.MouthPos.y, S.MouthSize.w,
                        S.MouthSize.h);

    GpImageAttributes* tint = 0;
    Gdip.CreateImageAttributes(&tint);
    // Without its matrix the cloth would show untinted and opaque; better
    // to leave the body's own shirt alone.
    if (tint != 0) {
        GpColorMatrix matrix;
        memcpy(&matrix, S.TintMatrix, sizeof matrix);
        Gdip.SetImageAttributesColorMatrix(tint, GpColorAdjustTypeBitmap, TRUE, &matrix, 0,
                                           GpColorMatrixFlagsDefault);
        GpReal w = (GpReal)S.ClothSize.w, h = (GpReal)S.ClothSize.h;
        Gdip.DrawImageRectRect(g, S.ClothImage, (GpReal)S.ClothPos.x, (GpReal)S.ClothPos.y, w, h,
                               0, 0, w, h, GpUnitPixel, tint, 0, 0);
        Gdip.DisposeImageAttributes(tint);
    }
    Gdip.DeleteGraphics(g);
}

void ComposeFrame(int32_t eye, int32_t mouth) {
    // Without a canvas nothing is pushed and her last frame stays up.
    if (RtCreateImage(CanvasImage, S.WindowWidth, S.WindowHeight) == 0)
        return;
    HDC dc = RtStartDrawing(CanvasImage);
    S.DrawingDC = dc;
    if (dc != 0) {
        DrawMascotLayers(dc, eye, mouth);
        SIZE size = {S.WindowWidth, S.WindowHeight};
        POINT origin = {0, 0};
        BLENDFUNCTION blend = {S.LayerBlend.op, S.LayerBlend.flags, S.LayerBlend.constantAlpha,
                               S.LayerBlend.alphaFormat};
        UpdateLayeredWindow(RtWindow(MascotWindow), 0, 0, &size, dc, &origin, 0, &blend,
                            ULW_ALPHA);
    }
    RtStopDrawing(CanvasImage);
    S.DrawingDC = 0;
    RtFreeImage(CanvasImage);
}

void BodyAlpha(std::vector<uint8_t>* alpha) {
    alpha->clear();
    if (!GdiplusStarted || S.BodyImage == 0 || S.WindowWidth <= 0 || S.WindowHeight <= 0)
        return;
    GpRect all = {0, 0, S.WindowWidth, S.WindowHeight};
    GpBitmapData bits = {};
    if (Gdip.BitmapLockBits(S.BodyImage, &all, GpImageLockModeRead, GpPixelFormat32bppARGB, &bits) != GpOk)
        return;
    alpha->resize((size_t)S.WindowWidth * (size_t)S.WindowHeight);
    for (int32_t y = 0; y < S.WindowHeight; y++) {
        const uint8_t* row = (const uint8_t*)bits.Scan0 + (ptrdiff_t)y * bits.Stride;
        for (int32_t x = 0; x < S.WindowWidth; x++)
            (*alpha)[(size_t)y * S.WindowWidth + x] = row[x * 4 + 3];   // B, G, R, A
    }
    Gdip.BitmapUnlockBits(S.BodyImage, &bits);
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
    SysMoveSizeWindow(MascotWindow, S.Anchor.x - S.AnchorOffset.x,
                      S.Anchor.y - S.WindowHeight + S.AnchorOffset.y, S.WindowWidth,
                      S.WindowHeight);
    SysShowWindow(MascotWindow);
}
