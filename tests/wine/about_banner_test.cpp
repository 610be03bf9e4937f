// The About banner on the screen as the About window shows it: at 100 %
// the banner itself, pixel for pixel; above 100 % (this program runs at 96
// and at 192 dpi) the banner drawn at twice the size, which at 200 % is
// shown pixel for pixel, and not the banner enlarged, which is soft.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "assets/assets.h"
#include "base/scale.h"
#include "base/state.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

namespace {

struct Pixels {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
    uint32_t at(int32_t x, int32_t y) const { return rgb[(size_t)y * (size_t)w + (size_t)x]; }
};

// A rectangle of what `from` holds, through a 32-bit top-down section.
Pixels Copy(HDC from, int32_t x, int32_t y, int32_t w, int32_t h) {
    Pixels p;
    BITMAPINFO dib;
    memset(&dib, 0, sizeof dib);
    dib.bmiHeader.biSize = sizeof dib.bmiHeader;
    dib.bmiHeader.biWidth = w;
    dib.bmiHeader.biHeight = -h;
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    dib.bmiHeader.biCompression = BI_RGB;
    void* bits = 0;
    HBITMAP section = CreateDIBSection(0, &dib, DIB_RGB_COLORS, &bits, 0, 0);
    HDC to = CreateCompatibleDC(0);
    if (section == 0 || to == 0 || bits == 0)
        return p;
    HGDIOBJ before = SelectObject(to, section);
    BitBlt(to, 0, 0, w, h, from, x, y, SRCCOPY);
    GdiFlush();
    p.w = w;
    p.h = h;
    const uint32_t* px = (const uint32_t*)bits;
    p.rgb.assign(px, px + (size_t)w * (size_t)h);
    for (uint32_t& v : p.rgb)
        v &= 0x00FFFFFF;
    SelectObject(to, before);
    DeleteDC(to);
    DeleteObject(section);
    return p;
}

Pixels FilePixels(Blob file) {
    HBITMAP bmp = RtBitmapFromFile(file.data, file.size);
    BITMAP bm;
    if (bmp == 0 || !GetObjectA(bmp, sizeof bm, &bm))
        return Pixels();
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ before = SelectObject(dc, bmp);
    Pixels p = Copy(dc, 0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(bmp);
    return p;
}

Pixels Screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    HDC screen = GetDC(0);
    Pixels p = Copy(screen, x, y, w, h);
    ReleaseDC(0, screen);
    return p;
}

void Pump() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

// Pixels of the picture on the screen, from its top-left corner, that are
// not the file's: every row above the band's upper line and the line
// itself, as wide as the window shows it. The band below holds the text.
int32_t Differing(const Pixels& seen, const Pixels& file, int32_t rows) {
    int32_t n = 0;
    for (int32_t y = 0; y < rows; y++)
        for (int32_t x = 0; x < seen.w; x++)
            n += seen.at(x, y) != file.at(x, y);
    return n;
}

}  // namespace

TEST(AboutBanner, TheWindowShowsTheBannerDrawnForItsScale) {
    memset(&S, 0, sizeof S);
    SysStart();
    Blob one = AboutBitmapData(PictureSet1x), two = AboutBitmapData(PictureSet2x);
    ASSERT_TRUE(SysCatchImage(AboutImage, one.data, one.size));
    OpenAboutWindow();
    HWND about = RtWindow(AboutWindow);
    ASSERT_NE(about, (HWND)0);
    int32_t dpi = SysLayoutDpi(AboutWindow);
    // Hidden, as from start-up on, the banner already takes its place at the
    // window's scale, and its copy at that scale is made only once the
    // window is shown: until then the control holds the banner itself.
    HWND picture = RtControl(AboutPicture);
    RECT hidden;
    GetWindowRect(picture, &hidden);
    EXPECT_EQ(hidden.right - hidden.left, ScaleBy(266, dpi));
    EXPECT_EQ(hidden.bottom - hidden.top, ScaleBy(105, dpi));
    EXPECT_EQ((HANDLE)SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), RtImage(AboutImage))
        << "no copy made while hidden";
    SysShowWindow(AboutWindow);
    RECT shown;
    GetWindowRect(picture, &shown);
    EXPECT_EQ(shown.right - shown.left, hidden.right - hidden.left) << "shown, the same size";
    if (dpi != BaseDpi)
        EXPECT_NE((HANDLE)SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), RtImage(AboutImage))
            << "shown, its copy at the window's scale";
    // Between these two the banner is scaled and no pixel can be held.
    ASSERT_TRUE(dpi == 96 || dpi == 192) << "at " << dpi << " dpi: run it at 100 % or 200 %";
    int32_t k = dpi / BaseDpi;
    POINT origin = {0, 0};
    ClientToScreen(about, &origin);
    RECT inner;
    GetClientRect(about, &inner);
    ASSERT_EQ(inner.right, ScaleBy(265, dpi));

    Pixels want = FilePixels(k == 2 ? two : one);
    ASSERT_EQ(want.w, 266 * k);
    int32_t rows = 85 * k;
    // The window is painted on its own time: what it shows once it has.
    Pixels seen;
    int32_t differ = -1;
    for (int32_t tries = 0; tries < 100 && differ != 0; tries++) {
        Pump();
        UpdateWindow(about);
        seen = Screen(origin.x, origin.y, inner.right, rows);
        differ = Differing(seen, want, rows);
        if (differ != 0)
            Sleep(50);
    }
    EXPECT_EQ(differ, 0) << "of " << inner.right * rows << " pixels at " << dpi << " dpi";

    SysCloseWindow(AboutWindow);
}
