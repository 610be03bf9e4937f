// The handful of GDI+ flat-API entry points her pictures and frames need,
// declared here by hand and resolved by name from the system's own
// gdiplus.dll at run time (gdiplus_win.cpp), so that no gdiplus.dll beside
// the exe can ever load and the program still runs, without pictures, where
// GDI+ is missing.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <stdint.h>

typedef int GpStatus;        // 0 = Ok
typedef void GpImage;        // also a bitmap
typedef void GpGraphics;
typedef void GpImageAttributes;
typedef float GpReal;
typedef int GpPixelFormat;

enum {
    GpOk = 0,
    GpColorAdjustTypeBitmap = 1,
    GpColorMatrixFlagsDefault = 0,
    GpUnitPixel = 2,
    GpImageLockModeRead = 1,
    GpPixelFormat32bppARGB = 0x26200A,
    GpPixelFormat32bppPARGB = 0xE200B,
    GpInterpolationModeHighQualityBicubic = 7,
    GpPixelOffsetModeHighQuality = 2,
};

struct GpRect {
    INT X, Y, Width, Height;
};

// BitmapData: the pixels of a locked bitmap.
struct GpBitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    GpPixelFormat PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

// GdiplusStartupInput as version 1 lays it out.
struct GpStartupInput {
    UINT32 GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};

// Row-major 5 x 5: m[input channel][output channel], which is the layout of
// MascotState's TintMatrix element for element.
struct GpColorMatrix {
    GpReal m[5][5];
};

struct GdiplusApi {
    GpStatus(WINAPI* Startup)(ULONG_PTR* token, const GpStartupInput* input, void* output);
    void(WINAPI* Shutdown)(ULONG_PTR token);
    GpStatus(WINAPI* CreateBitmapFromStream)(IStream* stream, GpImage** bitmap);
    GpStatus(WINAPI* GetImageWidth)(GpImage* image, UINT* width);
    GpStatus(WINAPI* GetImageHeight)(GpImage* image, UINT* height);
    GpStatus(WINAPI* DisposeImage)(GpImage* image);
    GpStatus(WINAPI* CreateFromHDC)(HDC dc, GpGraphics** graphics);
    GpStatus(WINAPI* DeleteGraphics)(GpGraphics* graphics);
    GpStatus(WINAPI* DrawImageRectI)(GpGraphics* graphics, GpImage* image, INT x, INT y, INT w,
                                     INT h);
    GpStatus(WINAPI* CreateImageAttributes)(GpImageAttributes** attributes);
    GpStatus(WINAPI* SetImageAttributesColorMatrix)(GpImageAttributes* attributes, int adjustType,
                                                    BOOL enable, const GpColorMatrix* colour,
                                                    const GpColorMatrix* grey, int flags);
    GpStatus(WINAPI* DisposeImageAttributes)(GpImageAttributes* attributes);
    GpStatus(WINAPI* BitmapLockBits)(GpImage* bitmap, const GpRect* rect, UINT flags,
                                     GpPixelFormat format, GpBitmapData* data);
    GpStatus(WINAPI* BitmapUnlockBits)(GpImage* bitmap, GpBitmapData* data);
    GpStatus(WINAPI* CreateBitmapFromScan0)(INT w, INT h, INT stride, GpPixelFormat format, BYTE* bits,
                                            GpImage** bitmap);
    GpStatus(WINAPI* GetImageGraphicsContext)(GpImage* image, GpGraphics** graphics);
    GpStatus(WINAPI* SetInterpolationMode)(GpGraphics* graphics, int mode);
    GpStatus(WINAPI* SetPixelOffsetMode)(GpGraphics* graphics, int mode);
    GpStatus(WINAPI* DrawImageRectRect)(GpGraphics* graphics, GpImage* image, GpReal dstX,
                                        GpReal dstY, GpReal dstW, GpReal dstH, GpReal srcX,
                                        GpReal srcY, GpReal srcW, GpReal srcH, int srcUnit,
                                        const GpImageAttributes* attributes, void* abortCallback,
                                        void* callbackData);
};

// Every entry is set, or none is: a caller tests Gdip.Startup alone.
extern GdiplusApi Gdip;

// Loads gdiplus.dll from the system directory and resolves every entry of
// Gdip; on any failure all of them stay 0. Later calls do nothing more.
void LoadGdiplus();
