// Images by number: bitmaps and icons caught from whole BMP and ICO files,
// 32-bit canvases, the contexts they are drawn through, and the screen's.
#include "runtime/win32/rt.h"

#include <string.h>

static struct {
    HANDLE images[ImageCount];
    int32_t imageIsIcon[ImageCount];
    HDC imageDC[ImageCount];
    HGDIOBJ imageOldBitmap[ImageCount];
} I;

HANDLE RtImage(int32_t number) { return RtByNumber(I.images, number); }

bool RtIsOurImage(HANDLE image) { return RtNumberOf(I.images, image) >= 0; }

static void StoreImage(int32_t number, HANDLE handle, int32_t isIcon) {
    SysFreeImage(number);
    I.images[number] = handle;
    I.imageIsIcon[number] = isIcon;
}

static HANDLE CatchBitmap(const unsigned char* data, size_t size) {
    if (size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPFILEHEADER fh;
    memcpy(&fh, data, sizeof fh);
    const BITMAPINFO* info = (const BITMAPINFO*)(data + sizeof fh);
    LONG w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    if (w <= 0 || h == 0 || fh.bfOffBits >= size)
        return 0;
    BITMAPINFO dib;
    memset(&dib, 0, sizeof dib);
    dib.bmiHeader.biSize = sizeof dib.bmiHeader;
    dib.bmiHeader.biWidth = w;
    dib.bmiHeader.biHeight = h < 0 ? -h : h;
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    dib.bmiHeader.biCompression = BI_RGB;
    void* bits = 0;
    HDC screen = GetDC(0);
    HBITMAP bmp = CreateDIBSection(screen, &dib, DIB_RGB_COLORS, &bits, 0, 0);
    if (bmp != 0)
        // Through the file's own header, so any depth and row order lands
        // as 32-bit pixels with a zero fourth byte.
        SetDIBits(screen, bmp, 0, (UINT)(h < 0 ? -h : h), data + fh.bfOffBits, info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bmp;
}

HBITMAP RtBitmapFromFile(const unsigned char* data, size_t size) {
    if (data == 0 || size < 2 || data[0] != 'B' || data[1] != 'M')
        return 0;
    return (HBITMAP)CatchBitmap(data, size);
}

static HANDLE CatchIcon(const unsigned char* data, size_t size) {
    if (size < 6 + 16)
        return 0;
    // The first directory entry: its image's length and where it starts.
    uint32_t imageSize, offset;
    memcpy(&imageSize, data + 6 + 8, 4);
    memcpy(&offset, data + 6 + 12, 4);
    if (offset >= size || imageSize > size - offset || imageSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const unsigned char* image = data + offset;
    BITMAPINFOHEADER bih;
    memcpy(&bih, image, sizeof bih);
    int32_t w = bih.biWidth, h = bih.biHeight / 2;
    HICON icon = CreateIconFromResourceEx((PBYTE)image, imageSize, TRUE, 0x00030000, w, h,
                                          LR_DEFAULTCOLOR);
    if (icon == 0 && bih.biBitCount != 16)
        icon = CreateIconFromResource((PBYTE)image, imageSize, TRUE, 0x00030000);
    return icon;
}

int32_t SysCatchImage(int32_t number, const unsigned char* data, size_t size) {
    if (number < 0 || number >= ImageCount || data == 0)
        return 0;
    HANDLE h = 0;
    int32_t isIcon = 0;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        h = CatchBitmap(data, size);
    } else if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0) {
        h = CatchIcon(data, size);
        isIcon = 1;
    }
    StoreImage(number, h, isIcon);
    return h != 0 ? 1 : 0;
}

int32_t SysCreateImage(int32_t number, int32_t w, int32_t h) {
    if (number < 0 || number >= ImageCount)
        return 0;
    BITMAPINFO dib;
    memset(&dib, 0, sizeof dib);
    dib.bmiHeader.biSize = sizeof dib.bmiHeader;
    dib.bmiHeader.biWidth = w;
    dib.bmiHeader.biHeight = h;
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    dib.bmiHeader.biCompression = BI_RGB;
    void* bits = 0;
    // With DIB_RGB_COLORS the context would lend nothing to the bitmap, and
    // borrowing the screen's costs two trips to the window system per frame.
    HBITMAP bmp = CreateDIBSection(0, &dib, DIB_RGB_COLORS, &bits, 0, 0);
    if (bmp != 0 && bits != 0)
        memset(bits, 0, (size_t)w * (size_t)(h < 0 ? -h : h) * 4);
    StoreImage(number, bmp, 0);
    return bmp != 0 ? 1 : 0;
}

int32_t SysImageExists(int32_t number) { return RtImage(number) != 0 ? 1 : 0; }

void SysFreeImage(int32_t number) {
    if (number < 0 || number >= ImageCount || I.images[number] == 0)
        return;
    SysStopDrawing(number);
    if (I.imageIsIcon[number])
        DestroyIcon((HICON)I.images[number]);
    else
        DeleteObject(I.images[number]);
    I.images[number] = 0;
}

void SysClearImage(int32_t image) {
    HANDLE img = RtImage(image);
    BITMAP bm;
    if (img == 0 || I.imageIsIcon[image] || !GetObjectA(img, sizeof bm, &bm) || bm.bmBits == 0)
        return;
    GdiFlush();   // nothing of the last frame's drawing still on its way
    memset(bm.bmBits, 0, (size_t)bm.bmWidthBytes * (size_t)bm.bmHeight);
}

uint32_t* SysImagePixels(int32_t image, int32_t* stride) {
    HANDLE img = RtImage(image);
    DIBSECTION ds;
    if (img == 0 || I.imageIsIcon[image] || GetObjectA(img, sizeof ds, &ds) != sizeof ds ||
        ds.dsBm.bmBits == 0 || ds.dsBm.bmBitsPixel != 32)
        return 0;
    // "You need to guarantee that the GDI subsystem has completed any drawing
    // to a bitmap created by CreateDIBSection before you draw to the bitmap
    // yourself" (Microsoft's documentation of CreateDIBSection).
    GdiFlush();
    uint32_t* bits = (uint32_t*)ds.dsBm.bmBits;
    int32_t w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    // A positive height in its header is a bottom-up DIB: its first row in
    // memory is the picture's last.
    if (ds.dsBmih.biHeight > 0) {
        *stride = -w;
        return bits + (size_t)(h - 1) * w;
    }
    *stride = w;
    return bits;
}

void RtStopImages() {
    for (int32_t i = 0; i < ImageCount; i++)
        SysFreeImage(i);
}

ContextRef SysStartDrawing(int32_t image) {
    HANDLE img = RtImage(image);
    if (img == 0 || I.imageIsIcon[image])
        return 0;
    if (I.imageDC[image] != 0)
        return I.imageDC[image];
    HDC dc = CreateCompatibleDC(0);
    if (dc == 0)
        return 0;
    I.imageOldBitmap[image] = SelectObject(dc, img);
    I.imageDC[image] = dc;
    return dc;
}

void SysStopDrawing(int32_t image) {
    if (image < 0 || image >= ImageCount || I.imageDC[image] == 0)
        return;
    SelectObject(I.imageDC[image], I.imageOldBitmap[image]);
    DeleteDC(I.imageDC[image]);
    I.imageDC[image] = 0;
}

void SysFillImage(int32_t image, int32_t colour) {
    HANDLE img = RtImage(image);
    if (img == 0 || I.imageIsIcon[image])
        return;
    BITMAP bm;
    if (!GetObjectA(img, sizeof bm, &bm))
        return;
    int32_t wasDrawing = I.imageDC[image] != 0;
    HDC dc = (HDC)SysStartDrawing(image);
    if (dc == 0)
        return;
    HBRUSH brush = CreateSolidBrush((COLORREF)colour & 0x00FFFFFF);
    RECT r = {0, 0, bm.bmWidth, bm.bmHeight};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // Opaque, so that a control that honours the fourth byte still shows it.
    if (bm.bmBitsPixel == 32 && bm.bmBits != 0) {
        GdiFlush();
        uint32_t* p = (uint32_t*)bm.bmBits;
        for (size_t i = 0, n = (size_t)bm.bmWidth * (size_t)bm.bmHeight; i < n; i++)
            p[i] |= 0xFF000000u;
    }
    if (!wasDrawing)
        SysStopDrawing(image);
}

ContextRef SysScreenContext() { return GetDC(0); }

void SysReleaseScreenContext(ContextRef screen) {
    if (screen != 0)
        ReleaseDC(0, (HDC)screen);
}

// CLR_INVALID, an unread pixel, is -1 as a signed number.
int32_t SysContextPixel(ContextRef context, int32_t x, int32_t y) {
    return context != 0 ? (int32_t)GetPixel((HDC)context, x, y) : -1;
}
