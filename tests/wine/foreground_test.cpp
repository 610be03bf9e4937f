// The foreground window as the program is told of it: as Windows reports it,
// whatever Wine makes of the desktop window.
#include <gtest/gtest.h>

#include <windows.h>

#include "runtime/sys.h"

static void Pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    MSG m;
    do {
        while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(5);
    } while ((LONG)(end - GetTickCount()) > 0);
}

static HWND OpenWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(0);
    wc.lpszClassName = L"ForegroundTestWindow";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW, 100, 300, 400, 200, 0,
                             0, wc.hInstance, 0);
    ShowWindow(w, SW_SHOWNORMAL);
    return w;
}

// Wine makes its desktop window the foreground when a window loses the X
// focus to another program's; Windows would report no window then, and the
// placement rule reads no window as nothing to judge.
TEST(Foreground, WinesDesktopWindowInFrontIsNone) {
    HWND w = OpenWindow();
    ASSERT_NE(w, (HWND)0);
    struct {
        HWND front;
        WindowRef told;
        const char* why;
    } cases[] = {
        {w, (WindowRef)w, "a window of a program in front is that window"},
        {GetDesktopWindow(), 0, "the desktop window in front is no window"},
        {w, (WindowRef)w, "and the window again once it is back in front"},
    };
    for (auto& c : cases) {
        SetForegroundWindow(c.front);
        Pump(50);
        ASSERT_EQ(GetForegroundWindow(), c.front) << c.why << ": the system's own answer";
        EXPECT_EQ(SysForegroundWindow(), c.told) << c.why;
    }
    DestroyWindow(w);
}
