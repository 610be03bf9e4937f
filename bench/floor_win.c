/* The floor of an idle pass: what any program built on this design must ask
   the system every 5 ms (one event polled, the tick, the foreground window,
   the last-input time, the local time, the secondary mouse button), and the
   sleep. No window, no drawing, no sound: whatever Nopi costs above this is
   her own. Runs until it is killed. */
#include <windows.h>

static volatile LONG Sink;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show) {
    (void)instance; (void)prev; (void)cmd; (void)show;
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
