/* The least a program can do to put one per-pixel-alpha frame on screen:
   open one layered, topmost tool window, push one 32-bit frame of the given
   size with UpdateLayeredWindow, show it, then idle. The start-up benchmark
   times it against Nopi with the same probe. Arguments: width height. */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show) {
    (void)prev; (void)show;
    int width = 150, height = 99;
    if (cmd && *cmd) {
        char* end = 0;
        width = (int)strtol(cmd, &end, 10);
        height = (int)strtol(end, 0, 10);
        if (width <= 0 || height <= 0) {
            width = 150;
            height = 99;
        }
    }

    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = "BenchMinimal";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "BenchMinimal", "",
                             WS_POPUP, 100, 100, width, height, 0, 0, instance, 0);

    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    /* Opaque, premultiplied, not black, so the probe sees it. */
    for (int i = 0; i < width * height; i++)
        ((DWORD*)bits)[i] = 0xFFC08040u;
    HGDIOBJ old = SelectObject(dc, bmp);
    SIZE size = {width, height};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(w, 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ShowWindow(w, SW_SHOW);

    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
