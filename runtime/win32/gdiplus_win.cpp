// The graphics library: GDI+ resolved from the system directory, her
// pictures decoded from PNG files in memory, drawn onto a canvas, and the
// canvas pushed to her layered window.
#include "runtime/win32/rt.h"

#include <string.h>

#include "runtime/win32/gdiplus_win.h"

GdiplusApi Gdip;

static_assert(sizeof(GpColorMatrix) == 25 * sizeof(float), "the tint is GDI+'s own matrix");

// Casts a resolved entry to the type of the slot it fills.
template <typename F>
static bool Resolve(HMODULE module, const char* name, F* slot) {
    *slot = (F)(void*)GetProcAddress(module, name);
    return *slot != 0;
}

void LoadGdiplus() {
    static int32_t tried = 0;
    if (tried)
        return;
    tried = 1;
    // GDI+ loads its picture codecs, windowscodecs.dll, itself, and under
    // Wine that DLL's own imports (the property system, propsys.dll) are
    // then looked for beside the exe first, whatever SetDefaultDllDirectories
    // said. Loaded from the system directory beforehand, its imports come
    // from there too, and GDI+ finds it already loaded. On Windows this only
    // loads a moment early what the first picture would load.
    RtLoadSystemLibrary(L"windowscodecs.dll");
    HMODULE m = RtLoadSystemLibrary(L"gdiplus.dll");
    if (m == 0)
        return;
    GdiplusApi api = {};
    bool ok = Resolve(m, "GdiplusStartup", &api.Startup) &&
              Resolve(m, "GdiplusShutdown", &api.Shutdown) &&
              Resolve(m, "GdipCreateBitmapFromStream", &api.CreateBitmapFromStream) &&
              Resolve(m, "GdipGetImageWidth", &api.GetImageWidth) &&
              Resolve(m, "GdipGetImageHeight", &api.GetImageHeight) &&
              Resolve(m, "GdipDisposeImage", &api.DisposeImage) &&
              Resolve(m, "GdipCreateFromHDC", &api.CreateFromHDC) &&
              Resolve(m, "GdipDeleteGraphics", &api.DeleteGraphics) &&
              Resolve(m, "GdipDrawImageRectI", &api.DrawImageRectI) &&
              Resolve(m, "GdipCreateImageAttributes", &api.CreateImageAttributes) &&
              Resolve(m, "GdipSetImageAttributesColorMatrix", &api.SetImageAttributesColorMatrix) &&
              Resolve(m, "GdipDisposeImageAttributes", &api.DisposeImageAttributes) &&
              Resolve(m, "GdipBitmapLockBits", &api.BitmapLockBits) &&
              Resolve(m, "GdipBitmapUnlockBits", &api.BitmapUnlockBits) &&
              Resolve(m, "GdipCreateBitmapFromScan0", &api.CreateBitmapFromScan0) &&
              Resolve(m, "GdipGetImageGraphicsContext", &api.GetImageGraphicsContext) &&
              Resolve(m, "GdipSetInterpolationMode", &api.SetInterpolationMode) &&
              Resolve(m, "GdipSetPixelOffsetMode", &api.SetPixelOffsetMode) &&
              Resolve(m, "GdipDrawImageRectRect", &api.DrawImageRectRect);
    if (!ok) {
        FreeLibrary(m);
        return;
    }
    Gdip = api;   // the module stays loaded for the life of the process
}

// A bitmap made from a stream goes on reading it, so each picture's stream
// (and the memory block under it) lives exactly as long as the picture.
struct PictureStream {
    PictureRef picture;
    IStream* stream;
};
// A graphics on an image's own pixels draws into a GDI+ bitmap laid over
// the DIB's bits, premultiplied as the canvas is (an icon has no bits to
// give); the bitmap lives as long as the graphics. A frame needs one.
struct Overlay {
    GpGraphics* graphics;
    GpImage* over;
};
static struct {
    int32_t started;
    PictureStream pictures[32];   // a model's seven, and room for the tests' own
    Overlay overlays[4];
} G;

uintptr_t SysStartGraphics(uint32_t version, void* debugCallback, int32_t suppressBackgroundThread,
                           int32_t suppressExternalCodecs) {
    LoadGdiplus();
    if (Gdip.Startup == 0)
        return 0;
    GpStartupInput input = {version, debugCallback, suppressBackgroundThread ? TRUE : FALSE,
                            suppressExternalCodecs ? TRUE : FALSE};
    ULONG_PTR token = 0;
    if (Gdip.Startup(&token, &input, 0) == GpOk)
        G.started = 1;
    return (uintptr_t)token;
}

void SysStopGraphics(uintptr_t token) {
    if (G.started)
        Gdip.Shutdown((ULONG_PTR)token);
    G.started = 0;
}

// Releases the stream, which frees the block.
static void ReleaseStream(IStream* stream) {
    if (stream == 0)
        return;
    HGLOBAL block = 0;
    if (GetHGlobalFromStream(stream, &block) == S_OK)
        GlobalUnlock(block);
    stream->Release();
}

// Over a movable block that the stream frees when it is released.
static PictureStream* FreeSlot() {
    for (PictureStream& p : G.pictures)
        if (p.picture == 0 && p.stream == 0)
            return &p;
    return 0;
}

PictureRef SysPictureFromPng(const unsigned char* data, size_t size) {
    if (!G.started || data == 0 || size == 0)
        return 0;
    PictureStream* slot = FreeSlot();
    if (slot == 0)
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == 0)
        return 0;
    void* bytes = GlobalLock(block);
    if (bytes == 0) {
        GlobalFree(block);
        return 0;
    }
    memcpy(bytes, data, size);
    IStream* stream = 0;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalUnlock(block);
        GlobalFree(block);
        return 0;
    }
    GpImage* picture = 0;
    if (Gdip.CreateBitmapFromStream(stream, &picture) != GpOk || picture == 0) {
        ReleaseStream(stream);
        return 0;
    }
    *slot = PictureStream{picture, stream};
    return picture;
}

// Premultiplied, as the canvas is, so that drawing it there is one blend.
PictureRef SysCreatePicture(int32_t w, int32_t h) {
    PictureStream* slot = FreeSlot();
    GpImage* picture = 0;
    if (!G.started || slot == 0 || w <= 0 || h <= 0 ||
        Gdip.CreateBitmapFromScan0(w, h, 0, GpPixelFormat32bppPARGB, 0, &picture) != GpOk || picture == 0)
        return 0;
    *slot = PictureStream{picture, 0};
    return picture;
}

GraphicsRef SysPictureGraphics(PictureRef picture) {
    GpGraphics* g = 0;
    if (G.started && picture != 0)
        Gdip.GetImageGraphicsContext(picture, &g);
    return g;
}

// GDI+'s finest filter, with its pixels' centres where they lie, so that a
// picture scaled down keeps its edges and its lines.
void SysDrawPictureSmooth(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                          int32_t h) {
    SizeI from = SysPictureSize(picture);
    if (graphics == 0 || from.w <= 0 || from.h <= 0)
        return;
    Gdip.SetInterpolationMode(graphics, GpInterpolationModeHighQualityBicubic);
    Gdip.SetPixelOffsetMode(graphics, GpPixelOffsetModeHighQuality);
    Gdip.DrawImageRectRect(graphics, picture, (GpReal)x, (GpReal)y, (GpReal)w, (GpReal)h, 0, 0, (GpReal)from.w,
                           (GpReal)from.h, GpUnitPixel, 0, 0, 0);
}

// The picture first, then its stream.
void SysFreePicture(PictureRef picture) {
    if (picture == 0)
        return;
    for (PictureStream& p : G.pictures)
        if (p.picture == picture) {
            if (Gdip.DisposeImage != 0)
                Gdip.DisposeImage(picture);
            ReleaseStream(p.stream);
            p = PictureStream{0, 0};
            return;
        }
}

SizeI SysPictureSize(PictureRef picture) {
    UINT w = 0, h = 0;
    if (picture != 0 && Gdip.Startup != 0) {
        Gdip.GetImageWidth(picture, &w);
        Gdip.GetImageHeight(picture, &h);
    }
    return SizeI{(int32_t)w, (int32_t)h};
}

void SysPictureAlpha(PictureRef picture, std::vector<uint8_t>* alpha) {
    alpha->clear();
    SizeI size = SysPictureSize(picture);
    if (!G.started || picture == 0 || size.w <= 0 || size.h <= 0)
        return;
    GpRect all = {0, 0, size.w, size.h};
    GpBitmapData bits = {};
    if (Gdip.BitmapLockBits(picture, &all, GpImageLockModeRead, GpPixelFormat32bppARGB, &bits) != GpOk)
        return;
    alpha->resize((size_t)size.w * (size_t)size.h);
    for (int32_t y = 0; y < size.h; y++) {
        const uint8_t* row = (const uint8_t*)bits.Scan0 + (ptrdiff_t)y * bits.Stride;
        for (int32_t x = 0; x < size.w; x++)
            (*alpha)[(size_t)y * size.w + x] = row[x * 4 + 3];   // B, G, R, A
    }
    Gdip.BitmapUnlockBits(picture, &bits);
}

GraphicsRef SysCreateGraphics(ContextRef context) {
    if (!G.started || context == 0)
        return 0;
    GpGraphics* g = 0;
    Gdip.CreateFromHDC((HDC)context, &g);
    return g;
}

GraphicsRef SysImageGraphics(int32_t image) {
    HANDLE dib = RtImage(image);
    BITMAP bm;
    if (!G.started || dib == 0 || !GetObjectA(dib, sizeof bm, &bm) || bm.bmBits == 0 ||
        bm.bmBitsPixel != 32)
        return 0;
    for (auto& o : G.overlays) {
        if (o.graphics != 0)
            continue;
        // The runtime's DIBs are bottom-up: the top row is the last in memory.
        BYTE* top = (BYTE*)bm.bmBits + (ptrdiff_t)(bm.bmHeight - 1) * bm.bmWidthBytes;
        GpImage* over = 0;
        if (Gdip.CreateBitmapFromScan0(bm.bmWidth, bm.bmHeight, -bm.bmWidthBytes, GpPixelFormat32bppPARGB,
                                       top, &over) != GpOk ||
            over == 0)
            return 0;
        GpGraphics* g = 0;
        if (Gdip.GetImageGraphicsContext(over, &g) != GpOk || g == 0) {
            Gdip.DisposeImage(over);
            return 0;
        }
        o.graphics = g;
        o.over = over;
        return g;
    }
    return 0;
}

void SysDeleteGraphics(GraphicsRef graphics) {
    if (graphics == 0)
        return;
    Gdip.DeleteGraphics(graphics);
    for (auto& o : G.overlays)
        if (o.graphics == graphics) {
            Gdip.DisposeImage(o.over);
            o.graphics = 0;
            o.over = 0;
        }
}

void SysDrawPicture(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                    int32_t h) {
    if (graphics != 0)
        Gdip.DrawImageRectI(graphics, picture, x, y, w, h);
}

// Without its matrix the cloth would show untinted and opaque; better to
// leave the body's own shirt alone.
void SysDrawTinted(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                   int32_t h, const float* matrix) {
    if (graphics == 0)
        return;
    GpImageAttributes* tint = 0;
    Gdip.CreateImageAttributes(&tint);
    if (tint == 0)
        return;
    GpColorMatrix m;
    memcpy(&m, matrix, sizeof m);
    Gdip.SetImageAttributesColorMatrix(tint, GpColorAdjustTypeBitmap, TRUE, &m, 0,
                                       GpColorMatrixFlagsDefault);
    GpReal fw = (GpReal)w, fh = (GpReal)h;
    Gdip.DrawImageRectRect(graphics, picture, (GpReal)x, (GpReal)y, fw, fh, 0, 0, fw, fh, GpUnitPixel,
                           tint, 0, 0);
    Gdip.DisposeImageAttributes(tint);
}

void SysPushFrame(int32_t window, ContextRef canvas, int32_t w, int32_t h, BlendSpec b, const PointI* at) {
    SIZE size = {w, h};
    POINT origin = {0, 0};
    POINT to = {at ? at->x : 0, at ? at->y : 0};
    BLENDFUNCTION blend = {b.op, b.flags, b.constantAlpha, b.alphaFormat};
    UpdateLayeredWindow(RtWindow(window), 0, at ? &to : 0, &size, (HDC)canvas, &origin, 0, &blend, ULW_ALPHA);
}

// "prcDirty: the area to be updated" (Microsoft's documentation of
// UPDATELAYEREDWINDOWINFO, Windows Vista and later): the system copies that
// much and keeps the rest of the window's picture.
void SysPushFramePart(int32_t window, ContextRef canvas, int32_t w, int32_t h, BlendSpec b, RectI part) {
    SIZE size = {w, h};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {b.op, b.flags, b.constantAlpha, b.alphaFormat};
    RECT dirty = {part.left, part.top, part.right, part.bottom};
    UPDATELAYEREDWINDOWINFO info = {};
    info.cbSize = sizeof info;
    info.psize = &size;
    info.hdcSrc = (HDC)canvas;
    info.pptSrc = &origin;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = &dirty;
    if (!UpdateLayeredWindowIndirect(RtWindow(window), &info))
        UpdateLayeredWindow(RtWindow(window), 0, 0, &size, (HDC)canvas, &origin, 0, &blend, ULW_ALPHA);
}
