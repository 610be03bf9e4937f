// The seam of the portable core, over Win32 and our runtime.
#include "runtime/sys.h"

#include "runtime/convert.h"
#include "runtime/win32/rt.h"

int64_t SysTick() { return (int64_t)GetTickCount64(); }

int32_t SysLastInputTick() {
    static_assert(sizeof(InputInfoRecord) == sizeof(LASTINPUTINFO), "same record");
    GetLastInputInfo((LASTINPUTINFO*)&S.InputInfo);
    return (int32_t)S.InputInfo.tick;
}

int64_t SysLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    DateFields f = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return JoinTimestamp(f);
}

void SysSleep(int32_t ms) { Sleep((DWORD)ms); }

WindowRef SysWindowHandle(int32_t window) { return (WindowRef)RtWindow(window); }

WindowRef SysForegroundWindow() { return (WindowRef)GetForegroundWindow(); }

RectI SysWindowRect(WindowRef window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect((HWND)window, &r);
    return RectI{r.left, r.top, r.right, r.bottom};
}

PointI SysWindowPos(int32_t window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(RtWindow(window), &r);
    return PointI{r.left, r.top};
}

void SysMoveWindow(int32_t window, int32_t left, int32_t top) {
    SetWindowPos(RtWindow(window), 0, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SysMoveSizeWindow(int32_t window, int32_t left, int32_t top, int32_t w, int32_t h) {
    SetWindowPos(RtWindow(window), 0, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SysShowWindow(int32_t window) { ShowWindow(RtWindow(window), SW_SHOW); }

void SysHideWindow(int32_t window) { ShowWindow(RtWindow(window), SW_HIDE); }

struct DisplayList {
    RectI* rects;
    int32_t max, count;
};

static BOOL CALLBACK AddDisplay(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    DisplayList* d = (DisplayList*)list;
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (d->count < d->max && GetMonitorInfoW(monitor, &info)) {
        RECT r = info.rcMonitor;
        d->rects[d->count++] = RectI{r.left, r.top, r.right, r.bottom};
    }
    return TRUE;
}

int32_t SysDisplayRects(RectI* rects, int32_t max) {
    DisplayList d = {rects, max, 0};
    EnumDisplayMonitors(0, 0, AddDisplay, (LPARAM)&d);
    return d.count;
}

int32_t SysPollEvent() { return RtPoll(&S.EventSource, &S.EventArg); }

// The button as it is now, or as it was when the message just taken was
// made: an asynchronous read alone can lag behind a press whose message is
// already in hand, and a drag or her menu would then miss it.
static bool ButtonDown(int key) {
    return ((GetAsyncKeyState(key) | GetKeyState(key)) & 0x8000) != 0;
}

int32_t SysSecondaryButtonDown() {
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    if (GetAsyncKeyState(key) & 0x8000)
        return 1;
    // The press whose message this pass has taken counts as held even where
    // the asynchronous read still lags behind it; asking the queue's own key
    // state instead would cost every idle pass a round trip. A press that
    // waited behind her activation may already have had its menu, though.
    return S.Event == RightButtonDown && !RtEventBeforeLastMenu() ? 1 : 0;
}

WindowRef SysWindowUnderPointer() {
    POINT p;
    if (!GetCursorPos(&p))
        return 0;
    HWND w = WindowFromPoint(p);
    return (WindowRef)(w != 0 ? GetAncestor(w, GA_ROOT) : 0);
}

// A press whose release has come already: its button-up waits in the queue
// once the input that reached the system meanwhile has been taken in, which
// the peek does. The queue's key state still says down until that message
// is taken.
static bool PressOver() {
    MSG m;
    return PeekMessageA(&m, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE | PM_NOYIELD) ||
           PeekMessageA(&m, 0, WM_RBUTTONUP, WM_RBUTTONUP, PM_NOREMOVE | PM_NOYIELD);
}

void SysDragMascot() {
    HWND w = RtWindow(MascotWindow);
    // The system's own move loop; it returns when the button comes up. A
    // press that is already over (a short click, or her menu took the
    // release of a right press) has nothing left to drag: started then, the
    // loop would make her follow the pointer until the next click. Under an
    // X window manager the move is the manager's, told which button to
    // follow from the queue's key state, and it would wait for a release
    // that has already happened.
    if (!PressOver() && (ButtonDown(VK_LBUTTON) || ButtonDown(VK_RBUTTON)))
        SendMessageA(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    ReleaseCapture();
}

void SysReturnKeyboard() {
    HWND owner = RtTakeKeyboardOwner();
    if (owner != 0 && GetForegroundWindow() == RtWindow(MascotWindow) && IsWindow(owner) &&
        IsWindowVisible(owner))
        SetForegroundWindow(owner);
}
