/* The floor of an idle pass: what any program built on this design must ask
   the system every 5 ms (one event polled, the tick, the foreground window,
   the last-input time, the local time, the secondary mouse button), and the
   sleep. No window, no drawing, no sound: whatever Nopi costs above this is
   her own. Runs until it is killed.
   With the argument "window" it first opens one layered, topmost tool window
   of 150 x 99 and pushes one frame to it, as bench_minwin.exe does, so the
   benchmark can show what merely having a window on the display costs. */
#include <string.h>
#include <windows.h>

static volatile LONG Sink;

static void OpenOneWindow(HINSTANCE instance) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "BenchFloor";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "BenchFloor", "",
                             WS_POPUP, 100, 100, 150, 99, 0, 0, instance, 0);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 150;
    bi.bmiHeader.biHeight = -99;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    for (int i = 0; i < 150 * 99; i++)
        ((DWORD*)bits)[i] = 0xFFC08040u;
    HGDIOBJ old = SelectObject(dc, bmp);
    SIZE size = {150, 99};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(w, 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ShowWindow(w, SW_SHOW);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show) {
    (void)prev; (void)show;
    if (cmd && strstr(cmd, "window"))
        OpenOneWindow(instance);
    LASTINPUTINFO input;
    input.cbSize = sizeof input;
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DWORD tick = GetTickCount();
        HWND front = GetForegroundWindow();
        GetLastInputInfo(&input);
        SYSTEMTIME now;
        GetLocalTime(&now);
        int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
        SHORT button = GetAsyncKeyState(key);
        Sink = (LONG)tick ^ (LONG)(INT_PTR)front ^ (LONG)input.dwTime ^ now.wSecond ^ button;
        Sleep(5);
    }
}
