// What the render tests share: the program brought up as far as drawing
// needs (runtime, GDI+, a layered MascotWindow), a canvas composed exactly as
// ComposeFrame composes one but read back before it is freed, and GDI+'s
// pixel access, which the program itself never needs, resolved here.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "base/state.h"
#include "runtime/win32/gdiplus_win.h"
#include "render/render.h"
#include "runtime/win32/rt.h"

struct TestGdiplus {
    GpStatus(WINAPI* GetPixel)(GpImage* bitmap, INT x, INT y, DWORD* argb);
    GpStatus(WINAPI* SetPixel)(GpImage* bitmap, INT x, INT y, DWORD argb);
    GpStatus(WINAPI* CreateBitmap)(INT w, INT h, INT stride, INT format, BYTE* scan0,
                                   GpImage** bitmap);
    GpStatus(WINAPI* CloneImage)(GpImage* image, GpImage** clone);
};
inline TestGdiplus TG;
enum { PixelFormat32bppARGB = 0x0026200A };

// Brings up what start-up brings up before the first frame.
inline void StartForDrawing() {
    memset(&S, 0, sizeof S);
    SysStart();
    S.GdiplusToken = StartGdiplus(1, 0, 0, 0);
    S.LayerBlend = BlendSpec{0, 0, 255, 1};
    HMODULE m = GetModuleHandleW(L"gdiplus.dll");
    ASSERT_NE(m, (HMODULE)0) << "gdiplus.dll did not load";
    TG.GetPixel = (decltype(TG.GetPixel))(void*)GetProcAddress(m, "GdipBitmapGetPixel");
    TG.SetPixel = (decltype(TG.SetPixel))(void*)GetProcAddress(m, "GdipBitmapSetPixel");
    TG.CreateBitmap = (decltype(TG.CreateBitmap))(void*)GetProcAddress(m, "GdipCreateBitmapFromScan0");
    TG.CloneImage = (decltype(TG.CloneImage))(void*)GetProcAddress(m, "GdipCloneImage");
    ASSERT_TRUE(TG.GetPixel && TG.SetPixel && TG.CreateBitmap && TG.CloneImage);
}

// MascotWindow as start-up opens it: borderless, layered, a topmost tool window.
inline HWND OpenLayeredMascot(int32_t left, int32_t top) {
    SysOpenWindow(MascotWindow, "", left, top, S.WindowWidth, S.WindowHeight, WindowPopup, -1);
    SysLayerWindow(MascotWindow);
    return RtWindow(MascotWindow);
}

// What the main loop does between frames: without it the window system's
// own events for the window pile up in the process.
inline void PumpMessages() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

struct Rgba {
    int32_t b, g, r, a;   // as they lie in a canvas pixel
};

// A composed frame read back, top row first; pixels as the canvas holds
// them (premultiplied BGRA).
struct Frame {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    Rgba at(int32_t x, int32_t y) const {
        uint32_t v = px[(size_t)y * w + x];
        return Rgba{(int32_t)(v & 0xFF), (int32_t)((v >> 8) & 0xFF), (int32_t)((v >> 16) & 0xFF),
                    (int32_t)(v >> 24)};
    }
};

// What image 0, the canvas, holds now.
inline Frame ReadCanvas() {
    Frame f;
    GdiFlush();
    DIBSECTION ds;
    HBITMAP canvas = (HBITMAP)RtImage(CanvasImage);
    if (canvas != 0 && GetObjectA(canvas, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits != 0) {
        f.w = ds.dsBm.bmWidth;
        f.h = ds.dsBm.bmHeight;
        f.px.resize((size_t)f.w * f.h);
        const uint32_t* bits = (const uint32_t*)ds.dsBm.bmBits;
        // The runtime's canvas is bottom-up.
        for (int32_t y = 0; y < f.h; y++)
            memcpy(&f.px[(size_t)y * f.w], bits + (size_t)(f.h - 1 - y) * f.w, (size_t)f.w * 4);
    }
    return f;
}

// Composes as ComposeFrame does, on a fresh image 0 made by the runtime,
// and takes the bits before the canvas is freed.
inline Frame ComposeIntoCanvas(int32_t eye, int32_t mouth) {
    Frame f;
    if (SysCreateImage(CanvasImage, S.WindowWidth, S.WindowHeight) != 1)
        return f;
    HDC dc = (HDC)SysStartDrawing(CanvasImage);
    DrawMascotLayers((ContextRef)dc, eye, mouth);
    f = ReadCanvas();
    SysStopDrawing(CanvasImage);
    SysFreeImage(CanvasImage);
    return f;
}

// A picture's pixel as GDI+ decoded it: straight (not premultiplied) ARGB.
inline Rgba PicturePixel(PictureRef picture, int32_t x, int32_t y) {
    DWORD v = 0;
    TG.GetPixel(picture, x, y, &v);
    return Rgba{(int32_t)(v & 0xFF), (int32_t)((v >> 8) & 0xFF), (int32_t)((v >> 16) & 0xFF),
                (int32_t)(v >> 24)};
}
