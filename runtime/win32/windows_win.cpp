// Windows by number, the one window procedure that turns messages into our
// events, the event poll, and the input that reaches her windows: the
// pointer, the secondary button, the drag and the keyboard handed back.
#include "runtime/win32/rt.h"

#include <commctrl.h>
#include <string.h>

#include <vector>

#include "base/scale.h"
#include "runtime/win32/activations.h"

static const char WindowClassName[] = "NopiWindow";

struct RaisedEvent {
    int32_t code, source, arg;
    DWORD time;   // a message's input time; 0 for the events of ours
};

static struct {
    HWND windows[WindowCount];
    int32_t windowDpi[WindowCount];    // a WindowScaled window's scale, 0 for any other
    SIZE layoutSize[WindowCount];      // its client size at 96 dpi
    std::vector<RaisedEvent> raised;   // oldest first
    // While the poll dispatches the message it took: that message, how deep
    // the window procedure's calls are nested, the depth of the call that
    // handles that message itself (0 = none), and 1 once that call raised
    // the event that stands for it.
    const MSG* polled;
    int32_t procDepth;
    int32_t polledDepth;
    int32_t polledRaised;
    HWND keyboardOwner;     // the window in front before a press activated her
    UINT taskbarCreated;    // the shell's message after it restarts
    void (*sessionEnd)();   // what runs as the session ends
    int32_t sessionEnded;   // 1 once it has run
    // 1 from the poll that hands out a press of the user's on her or on her
    // tray icon to the next poll: that pass answers the press.
    int32_t answeringPress;
    int32_t herWindowShown; // 1 once her own window has been shown
    DWORD inputTakenAt;     // GetTickCount when the poll last took a press, a release or a key; 0 = none
} W;

void SysOnSessionEnd(void (*lastTry)()) { W.sessionEnd = lastTry; }

HINSTANCE RtInstance() { return GetModuleHandleW(0); }

// How long a press, a release or a key that she took counts as the user's
// last input, for the record: a user does not act elsewhere that soon.
constexpr DWORD InputStaysLastMs = 3000;

// The harness's record, opened at the first call that it notes; none on a
// user's machine.
static ActivationRecord* ActivationsKept() {
    static ActivationRecord* kept = 0;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (HANDLE m = OpenFileMappingW(FILE_MAP_WRITE, FALSE, ActivationRecordName))
            kept = (ActivationRecord*)MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, sizeof(ActivationRecord));
    }
    return kept;
}

void RtNoteActivation(int32_t call, HWND target) {
    int32_t window = RtWindowNumber(target);
    bool first = call == ActivationShow && window == MascotWindow && W.herWindowShown == 0;
    if (call == ActivationShow && window == MascotWindow)
        W.herWindowShown = 1;
    ActivationRecord* r = ActivationsKept();
    if (r == 0)
        return;
    HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front != 0)
        GetWindowThreadProcessId(front, &process);
    LONG at = InterlockedIncrement(&r->count) - 1;
    if (at < 0 || at >= ActivationRecordEntries)
        return;
    // The user's last input was hers while her own press, release or key is
    // the latest: moments ago. The system's last-input time can't say it
    // under Wine, which counts as input the pointer's crossing into a
    // window that has just been shown under it.
    bool input = W.inputTakenAt != 0 && GetTickCount() - W.inputTakenAt <= InputStaysLastMs;
    ActivationEntry e = {GetCurrentProcessId(), GetTickCount(), call, window,
                         front == 0 || process == GetCurrentProcessId() ? 1 : 0, W.answeringPress, input ? 1 : 0,
                         first ? 1 : 0};
    r->entries[at] = e;
}

void RtRaise(int32_t code, int32_t source, int32_t arg) {
    if (W.polledDepth != 0 && W.procDepth == W.polledDepth)
        W.polledRaised = 1;
    // During the system's move loop every step of the pointer moves the
    // window and activation can come and go, while no pass runs. Repeats of
    // what a waiting event already says would be drained one a pass long
    // after the user let go, and her next click would wait behind them.
    if (code == WindowMoved || code == WindowActivated)
        for (const RaisedEvent& e : W.raised)
            if (e.code == code && e.source == source && e.arg == arg)
                return;
    // Nor may anything else grow without bound while no loop polls.
    if (W.raised.size() < 4096)
        W.raised.push_back(RaisedEvent{code, source, arg, 0});
}

int32_t RtWindowNumber(HWND window) { return RtNumberOf(W.windows, window); }

HWND RtWindow(int32_t number) { return RtByNumber(W.windows, number); }

int32_t RtLayoutDpi(int32_t number) {
    return number >= 0 && number < WindowCount && W.windowDpi[number] > 0 ? W.windowDpi[number] : BaseDpi;
}

int32_t SysLayoutDpi(int32_t window) { return RtLayoutDpi(window); }

int32_t SysWindowDpi(int32_t window) { return RtWindowDpi(RtWindow(window)); }

typedef BOOL(WINAPI* AdjustForDpiFn)(RECT*, DWORD, BOOL, DWORD, UINT);

// The frame around a client area at a scale: a per-monitor-aware window's
// caption is as large as its own display's scale, which the plain call (at
// the system's) does not know; before Windows 10 1607 it is all there is.
static void AdjustForDpi(RECT* r, DWORD style, DWORD exStyle, int32_t dpi) {
    static AdjustForDpiFn adjust =
        (AdjustForDpiFn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi");
    if (adjust == 0 || !adjust(r, style, FALSE, exStyle, (UINT)dpi))
        AdjustWindowRectEx(r, style, FALSE, exStyle);
}

// Makes the inner area exactly cw x ch where the frame the system draws is
// not the one asked about (a window system with one scale for every display
// draws every caption at that one). With `centred`, centred on the primary
// display again at its final size.
static void FitClient(HWND w, int32_t cw, int32_t ch, bool centred) {
    RECT inner, outer;
    if (!GetClientRect(w, &inner) || !GetWindowRect(w, &outer))
        return;
    int32_t dw = cw - inner.right, dh = ch - inner.bottom;
    if (dw == 0 && dh == 0)
        return;
    int32_t ow = outer.right - outer.left + dw, oh = outer.bottom - outer.top + dh;
    int32_t x = outer.left, y = outer.top;
    if (centred) {
        SizeI screen = SysPrimaryDisplaySize();
        x = (screen.w - ow) / 2;
        y = (screen.h - oh) / 2;
    }
    SetWindowPos(w, 0, x, y, ow, oh, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A dialog opens on its display's work area, its caption first when it is
// larger than that: a window whose caption lies off every screen can't be
// moved back by hand. (One the user drags onto a display of another scale
// goes where the system suggests, under the pointer.)
static void KeepOnDisplay(HWND w) {
    if ((GetWindowLongPtrA(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        return;
    RECT r;
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (!GetWindowRect(w, &r) || !GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
        return;
    RECT a = mi.rcWork;
    LONG x = r.left, y = r.top;
    if (r.right > a.right)
        x -= r.right - a.right;
    if (r.bottom > a.bottom)
        y -= r.bottom - a.bottom;
    x = x < a.left ? a.left : x;
    y = y < a.top ? a.top : y;
    if (x != r.left || y != r.top)
        SetWindowPos(w, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A scaled window moved to a display of another scale: its size and its
// controls at the new scale, where the system suggests (or where it stands).
static void Relayout(int32_t window, int32_t dpi, const RECT* suggested) {
    HWND w = RtWindow(window);
    if (w == 0 || dpi <= 0 || dpi == W.windowDpi[window])
        return;
    W.windowDpi[window] = dpi;
    RECT now;
    GetWindowRect(w, &now);
    int32_t cw = ScaleBy(W.layoutSize[window].cx, dpi), ch = ScaleBy(W.layoutSize[window].cy, dpi);
    RECT r = {0, 0, cw, ch};
    AdjustForDpi(&r, (DWORD)GetWindowLongPtrA(w, GWL_STYLE), (DWORD)GetWindowLongPtrA(w, GWL_EXSTYLE), dpi);
    POINT at = suggested != 0 ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    SetWindowPos(w, 0, at.x, at.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClient(w, cw, ch, false);
    RtRelayoutControls(window, dpi);
}

typedef HRESULT(WINAPI* WindowAttributeFn)(HWND, DWORD, void*, DWORD);

// What the desktop window manager says of a window, from dwmapi.dll of the
// system directory, which the exe does not import; false where it can't say
// (before Windows Vista, or under Wine, which answers E_NOTIMPL).
static bool AskDwm(HWND w, DWORD attribute, void* value, DWORD size) {
    static WindowAttributeFn ask = 0;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (HMODULE m = RtLoadSystemLibrary(L"dwmapi.dll"))
            ask = (WindowAttributeFn)(void*)GetProcAddress(m, "DwmGetWindowAttribute");
    }
    return ask != 0 && w != 0 && ask(w, attribute, value, size) == S_OK;
}

enum : DWORD { FrameBoundsAttribute = 9 /* DWMWA_EXTENDED_FRAME_BOUNDS */, CloakedAttribute = 14 /* DWMWA_CLOAKED */ };

// A window on another virtual desktop, or a suspended app's, is visible as
// far as IsWindowVisible goes, yet the user sees nothing of it: it is
// cloaked (DWMWA_CLOAKED, Microsoft's documentation of DWMWINDOWATTRIBUTE).
// Handing it the keyboard would take the user to that desktop.
static bool Cloaked(HWND w) {
    DWORD cloaked = 0;
    return AskDwm(w, CloakedAttribute, &cloaked, sizeof cloaked) && cloaked != 0;
}

int32_t SysIsCloaked(WindowRef window) { return Cloaked((HWND)window) ? 1 : 0; }

// "In Windows Vista and later, the Window Rect now may include invisible
// resize borders. To get the visible window bounds, ... use
// DwmGetWindowAttribute, specifying DWMWA_EXTENDED_FRAME_BOUNDS"
// (Microsoft's documentation of GetWindowRect). Its bounds are not scaled
// for a program that is not aware of the display's scale; she is aware of
// each display's, so both are in the same pixels.
RectI SysWindowFrame(WindowRef window) {
    RECT f = {0, 0, 0, 0};
    if (AskDwm((HWND)window, FrameBoundsAttribute, &f, sizeof f) && f.right > f.left && f.bottom > f.top)
        return RectI{f.left, f.top, f.right, f.bottom};
    return SysWindowRect(window);
}

// The taskbar and the panels the shell opens from it take the foreground as
// any window does. By their classes: the taskbar of the primary display and
// those of the others; the Start menu, search, the notification centre and
// the quick settings, which are core windows of the shell's own (an app's
// core window stands inside a frame window of another class); the flyout
// of hidden tray icons in Windows 10 and in 11; the widgets board.
int32_t SysIsShellWindow(WindowRef window) {
    static const char* const classes[] = {
        "Shell_TrayWnd", "Shell_SecondaryTrayWnd", "Windows.UI.Core.CoreWindow",
        "NotifyIconOverflowWindow", "TopLevelWindowForOverflowXamlIsland", "WindowsDashboard",
    };
    char cls[64] = "";
    if (window == 0 || GetClassNameA((HWND)window, cls, sizeof cls) == 0)
        return 0;
    for (const char* c : classes)
        if (strcmp(cls, c) == 0)
            return 1;
    return 0;
}

static BOOL CALLBACK TakeFirstOther(HWND w, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
    if (process != GetCurrentProcessId() && IsWindowVisible(w) && !IsIconic(w) && GetWindow(w, GW_OWNER) == 0 &&
        (ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) == 0 && !Cloaked(w)) {
        *(HWND*)found = w;
        return FALSE;
    }
    return TRUE;
}

// The uppermost window of another program that a user works in: the one
// last brought to the front, as activation does.
static HWND UppermostOtherWindow() {
    HWND found = 0;
    EnumWindows(TakeFirstOther, (LPARAM)&found);
    return found;
}

static LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    int32_t number = RtWindowNumber(hwnd);
    switch (msg) {
    case WM_CLOSE:
        // Our windows never close by themselves; the loops decide.
        RtRaise(CloseRequested, number, 0);
        return 0;
    case WM_MOVE:
        RtRaise(WindowMoved, number, 0);
        break;
    case WM_SHOWWINDOW:
        if (wp != 0 && number >= 0)
            RtShowingControls(number);
        break;
    case WM_ENDSESSION:
        // The session ends (logoff, shutdown, restart): the system may end
        // the process any time after this message has been answered, with
        // no exit of ours to follow ("WM_ENDSESSION", Microsoft's
        // documentation). Each of our top-level windows is told; what must
        // happen, happens once, before the first answer. An end that was
        // called off (wParam FALSE) changes nothing.
        if (wp != 0 && W.sessionEnd != 0 && W.sessionEnded == 0) {
            W.sessionEnded = 1;
            W.sessionEnd();
        }
        return 0;
    case WM_MOUSEACTIVATE:
        // Sent before a press activates her, while the window the user was
        // in still has the keyboard.
        if (number == MascotWindow) {
            HWND front = GetForegroundWindow();
            if (front != 0 && RtWindowNumber(front) < 0 && IsWindowVisible(front) && !Cloaked(front))
                W.keyboardOwner = front;
        }
        break;
    case WM_ACTIVATEAPP:
        // Under an X window manager the manager activates her on the press,
        // before the press itself arrives, and Wine names no thread the
        // keyboard came from: the window it came from is then the uppermost
        // of another program's. Going to another program forgets it, as the
        // user has taken the keyboard elsewhere.
        if (wp == 0)
            W.keyboardOwner = 0;
        else if (W.keyboardOwner == 0)
            W.keyboardOwner = UppermostOtherWindow();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE)
            RtRaise(WindowActivated, number, 0);
        break;
    case WM_DPICHANGED: {
        // A dialog follows the display it was moved to at once; her own
        // window changes by her rule, in the loop. The system's suggestion
        // is for windows that scale as a whole, which hers does not.
        const RECT* suggested = (const RECT*)lp;
        HMONITOR monitor = suggested != 0 ? MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                          : MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
        int32_t dpi = RtDpiTheDisplayCanHave(monitor, LOWORD(wp));
        if (number >= 0 && W.windowDpi[number] > 0)
            Relayout(number, dpi, suggested);
        RtRaise(DpiChanged, number, dpi);
        return 0;
    }
    case WM_COMMAND:
        // Escape in a dialog: the dialog keys send IDCANCEL for it, which is
        // a close request, as on every dialog of the system. IDCANCEL is
        // also a number of ours (a control's), so it counts only as the
        // answer to the Escape being polled.
        if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == BN_CLICKED && W.polled != 0 &&
            W.polled->message == WM_KEYDOWN && W.polled->wParam == VK_ESCAPE) {
            RtRaise(CloseRequested, number, 0);
            return 0;
        }
        if (lp == 0 && HIWORD(wp) == 0) {
            if (LOWORD(wp) >= MenuCommandBase)
                RtRaise(MenuChosen, number, (int32_t)(LOWORD(wp) - MenuCommandBase));
        } else if (lp != 0) {
            int32_t control = RtControlNumber((HWND)lp);
            if (control >= 0)
                RtRaise(ControlActivated, control, HIWORD(wp));
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush = RtTextBrush(RtControlNumber((HWND)lp), (HDC)wp))
            return (LRESULT)brush;
        break;
    case DM_GETDEFID: {
        // Lets Enter press the default button through the dialog keys.
        int32_t d = number >= 0 ? RtDefaultControl(number) : -1;
        if (d >= 0 && RtControl(d) != 0)
            return MAKELRESULT(d, DC_HASDEFID);
        return 0;
    }
    case WM_NOTIFY: {
        const NMHDR* h = (const NMHDR*)lp;
        int32_t control = RtControlNumber(h->hwndFrom);
        if (control >= 0 && (h->code == DTN_DATETIMECHANGE))
            RtRaise(ControlActivated, control, (int32_t)h->code);
        break;
    }
    case TrayCallback:
        switch (LOWORD(lp)) {
        case WM_LBUTTONDOWN: RtRaise(TrayClicked, number, 0); break;
        case WM_RBUTTONDOWN: RtRaise(TrayClicked, number, 1); break;
        case WM_LBUTTONDBLCLK: RtRaise(TrayClicked, number, 2); break;
        case WM_RBUTTONDBLCLK: RtRaise(TrayClicked, number, 3); break;
        }
        return 0;
    default:
        // The notification area was made anew (the shell restarted): without
        // the icon the user could reach neither Options nor Quit.
        if (msg == W.taskbarCreated && W.taskbarCreated != 0 && RtTrayRecreated(number))
            return 0;
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Notes which call handles the message the poll dispatches, as against the
// messages sent to our windows while the poll takes it or while it is
// handled (activation, above all), whose events go before it.
static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    W.procDepth++;
    bool polled = W.polled != 0 && W.polledDepth == 0 && hwnd == W.polled->hwnd && msg == W.polled->message;
    if (polled)
        W.polledDepth = W.procDepth;
    LRESULT result = HandleMessage(hwnd, msg, wp, lp);
    if (polled)
        W.polledDepth = 0;
    W.procDepth--;
    return result;
}

void RtStartWindows() {
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = RtInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    // Both sizes at a scale a display can have, which is the system's own
    // (SM_CXICON, SM_CXSMICON) on every display there is. A window manager
    // under Wine is handed their pixels whole, and icons for a scale no
    // display has are more than it takes.
    int32_t dpi = RtDisplayDpi(0), big = ScaleBy(32, dpi), small = ScaleBy(16, dpi);
    wc.hIcon = (HICON)LoadImageA(RtInstance(), MAKEINTRESOURCEA(1), IMAGE_ICON, big, big, LR_DEFAULTCOLOR);
    wc.hIconSm = (HICON)LoadImageA(RtInstance(), MAKEINTRESOURCEA(1), IMAGE_ICON, small, small, LR_DEFAULTCOLOR);
    wc.lpszClassName = WindowClassName;
    RegisterClassExA(&wc);
    W.taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
}

void RtStopWindows() {
    for (int32_t i = 0; i < WindowCount; i++)
        SysCloseWindow(i);
}

WindowRef SysOpenWindow(int32_t number, const char* title, int32_t x, int32_t y, int32_t clientW,
                        int32_t clientH, uint32_t flags, int32_t owner) {
    if (number < 0 || number >= WindowCount)
        return 0;
    if (W.windows[number] != 0)
        SysCloseWindow(number);
    DWORD style = (flags & WindowCaption) ? (WS_CAPTION | WS_SYSMENU) : WS_POPUP;
    DWORD exStyle = (flags & WindowTool) ? WS_EX_TOOLWINDOW : 0;
    // A scaled window takes the scale of the display it opens on: the
    // primary's when centred there.
    int32_t dpi = 0;
    if (flags & WindowScaled) {
        POINT at = {x, y};
        dpi = (flags & WindowCentred) ? RtDisplayDpi(0)
                                      : RtDisplayDpi(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST));
        W.layoutSize[number] = SIZE{clientW, clientH};
        clientW = ScaleBy(clientW, dpi);
        clientH = ScaleBy(clientH, dpi);
    }
    RECT r = {0, 0, clientW, clientH};
    if (dpi > 0)
        AdjustForDpi(&r, style, exStyle, dpi);
    else
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (flags & WindowCentred) {
        SizeI screen = SysPrimaryDisplaySize();
        x = (screen.w - w) / 2;
        y = (screen.h - h) / 2;
    }
    HWND ownerWindow = RtWindow(owner);
    HWND hwnd = CreateWindowExA(exStyle, WindowClassName, title ? title : "", style, x, y, w, h,
                                ownerWindow, 0, RtInstance(), 0);
    W.windows[number] = hwnd;
    W.windowDpi[number] = dpi;
    if (hwnd != 0 && dpi > 0)
        FitClient(hwnd, clientW, clientH, (flags & WindowCentred) != 0);
    if (hwnd != 0)
        KeepOnDisplay(hwnd);
    if (hwnd != 0 && (flags & WindowTool))
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return (WindowRef)hwnd;
}

void SysCloseWindow(int32_t number) {
    if (number < 0 || number >= WindowCount || W.windows[number] == 0)
        return;
    RtTrayWindowClosing(number);
    // Owned windows go with their owner, and so do their controls.
    for (int32_t i = 0; i < WindowCount; i++)
        if (i != number && W.windows[i] != 0 && GetWindow(W.windows[i], GW_OWNER) == W.windows[number])
            SysCloseWindow(i);
    HWND hwnd = W.windows[number];
    W.windows[number] = 0;
    RtForgetControls(number);
    W.windowDpi[number] = 0;
    DestroyWindow(hwnd);
}

void SysLayerWindow(int32_t window) {
    HWND w = RtWindow(window);
    SetWindowLongPtrA(w, GWL_EXSTYLE, GetWindowLongPtrA(w, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    // Into the band only: her window, still hidden, must not take the
    // foreground here, from a fullscreen program least of all; the show
    // that follows decides that.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

WindowRef SysWindowHandle(int32_t window) { return (WindowRef)RtWindow(window); }

// Windows never makes the desktop window itself the foreground window: with
// no window active it reports none ("The foreground window can be NULL in
// certain circumstances, such as when a window is losing activation",
// GetForegroundWindow on Microsoft Learn), and a click on the desktop
// activates the shell's own window. Wine makes it the foreground when a
// window of another program loses the X focus to a window that is not
// that program's, and on a loaded machine it does so even after the
// window has been given the foreground back: it reads the X focus's
// leaving late. That is Wine's word for no window in front.
WindowRef SysForegroundWindow() {
    HWND w = GetForegroundWindow();
    return (WindowRef)(w == GetDesktopWindow() ? 0 : w);
}

int32_t SysIsDesktopWindow(WindowRef window) {
    HWND h = (HWND)window;
    if (h == 0)
        return 0;
    if (h == GetShellWindow() || h == GetDesktopWindow())
        return 1;
    // Behind the icons of a desktop with a moving wallpaper the shell keeps
    // a window of another class, which takes the foreground just the same.
    char cls[32] = "";
    GetClassNameA(h, cls, sizeof cls);
    return strcmp(cls, "Progman") == 0 || strcmp(cls, "WorkerW") == 0 ? 1 : 0;
}

int32_t SysWindowHasCaption(WindowRef window) {
    LONG style = GetWindowLongA((HWND)window, GWL_STYLE);
    return (style & WS_CAPTION) == WS_CAPTION ? 1 : 0;
}

int32_t SysWindowShown(WindowRef window) {
    HWND h = (HWND)window;
    return h != 0 && IsWindow(h) && IsWindowVisible(h) && !IsIconic(h) ? 1 : 0;
}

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

void SysShowWindow(int32_t window) {
    RtNoteActivation(ActivationShow, RtWindow(window));
    ShowWindow(RtWindow(window), SW_SHOW);
}

void SysShowWindowInactive(int32_t window) { ShowWindow(RtWindow(window), SW_SHOWNA); }

void SysHideWindow(int32_t window) { ShowWindow(RtWindow(window), SW_HIDE); }

void SysActivateWindow(int32_t window) {
    RtNoteActivation(ActivationForeground, RtWindow(window));
    SetForegroundWindow(RtWindow(window));
}

// A message taken from the queue is never lost. The events raised while it
// was taken or handled (a press on her activates her first) go before it,
// and it follows them on a later poll, with its own number unless its own
// handling turned it into an event of ours.
static int32_t PollEvent(int32_t* source, int32_t* arg, int32_t* inputTime) {
    *source = 0;
    *arg = 0;
    *inputTime = 0;
    if (W.raised.empty()) {
        MSG msg;
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            return 0;
        W.polled = &msg;
        W.polledRaised = 0;
        // A press, a release or a key: input that the system gave her. The
        // record alone needs it.
        if (ActivationsKept() != 0 && ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                                       (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MOUSELAST) ||
                                       (msg.message >= WM_NCLBUTTONDOWN && msg.message <= WM_NCXBUTTONDBLCLK))) {
            W.inputTakenAt = GetTickCount();
            W.inputTakenAt += W.inputTakenAt == 0;
        }
        // Tab, Enter and Escape work in the dialogs as in any dialog of the
        // system.
        HWND dialog = msg.hwnd != 0 ? GetAncestor(msg.hwnd, GA_ROOT) : 0;
        bool handled = false;
        if (dialog != 0 && RtWindowNumber(dialog) >= 0 &&
            (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            handled = IsDialogMessageA(dialog, &msg) != 0;
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        W.polled = 0;
        int32_t number = RtWindowNumber(msg.hwnd);
        if (W.raised.empty()) {
            *source = number;
            *inputTime = (int32_t)msg.time;
            return (int32_t)msg.message;
        }
        if (W.polledRaised == 0)
            W.raised.push_back(RaisedEvent{(int32_t)msg.message, number, 0, msg.time});
    }
    RaisedEvent e = W.raised.front();
    W.raised.erase(W.raised.begin());
    *source = e.source;
    *arg = e.arg;
    *inputTime = (int32_t)e.time;
    return e.code;
}

int32_t SysPollEvent(int32_t* source, int32_t* arg, int32_t* inputTime) {
    int32_t code = PollEvent(source, arg, inputTime);
    W.answeringPress = ((code == LeftButtonDown || code == RightButtonDown) && *source == MascotWindow) ||
                       (code == TrayClicked && (*arg == 0 || *arg == 1));
    return code;
}

// Asking the queue's own key state as well would cost every idle pass a
// round trip; the pass itself counts the press it has in hand.
int32_t SysSecondaryButtonDown() {
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0 ? 1 : 0;
}

WindowRef SysWindowUnderPointer() {
    POINT p;
    if (!GetCursorPos(&p))
        return 0;
    HWND w = WindowFromPoint(p);
    return (WindowRef)(w != 0 ? GetAncestor(w, GA_ROOT) : 0);
}

int32_t SysPointerPos(PointI* at) {
    POINT p;
    if (!GetCursorPos(&p))
        return 0;
    *at = PointI{p.x, p.y};
    return 1;
}

WindowRef SysWindowAt(PointI at) {
    POINT p = {at.x, at.y};
    return (WindowRef)WindowFromPoint(p);
}

// The button as it is now, or as it was when the message just taken was
// made: an asynchronous read alone can lag behind a press whose message is
// already in hand, and a drag would then miss it.
static bool ButtonDown(int key) {
    return ((GetAsyncKeyState(key) | GetKeyState(key)) & 0x8000) != 0;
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

// The system's move loop is the primary button's: Microsoft's documentation
// has it entered by a click on the title bar (WM_NCLBUTTONDOWN, "the user
// presses the left mouse button") and names no other button for it, and
// Wine's own loop, like ReactOS's, ends on the left button's release, on
// Enter or on Escape only. A press of the secondary button handed to it
// would leave her on the pointer after its release until the next click
// (measured under Wine: tests/wine/drag_test.cpp). So that press is followed
// here, until its own button comes up: her place is the press's offset from
// the pointer; Escape puts her back as the system's loop does.
static void FollowSecondaryPress(HWND w) {
    // GetAsyncKeyState reads the physical buttons; with the buttons swapped
    // the secondary is the physical left.
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    RECT start;
    POINT from;
    if (!GetWindowRect(w, &start) || !GetCursorPos(&from))
        return;
    SetCapture(w);
    for (;;) {
        MSG m;
        bool over = false;
        while (!over && PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage((int)m.wParam);
                over = true;
            } else if (m.message == WM_RBUTTONUP) {
                over = true;
            } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
                SetWindowPos(w, 0, start.left, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                over = true;
            } else {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        // A release that brought no message (the capture taken by another
        // window meanwhile) ends it all the same.
        if (over || GetCapture() != w || (GetAsyncKeyState(key) & 0x8000) == 0)
            break;
        POINT p;
        RECT now;
        if (GetCursorPos(&p) && GetWindowRect(w, &now)) {
            LONG x = start.left + (p.x - from.x), y = start.top + (p.y - from.y);
            if (x != now.left || y != now.top)
                SetWindowPos(w, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        MsgWaitForMultipleObjectsEx(0, 0, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void SysDragMascot(int32_t button) {
    HWND w = RtWindow(MascotWindow);
    // A press that is already over (a short click, or her menu took the
    // release of a right press) has nothing left to drag: started then, a
    // move loop would make her follow the pointer until the next click.
    // Under an X window manager the system's move is the manager's, told
    // which button to follow from the queue's key state, and it would wait
    // for a release that has already happened.
    if (!PressOver() && (ButtonDown(VK_LBUTTON) || ButtonDown(VK_RBUTTON))) {
        if (button == 1)
            FollowSecondaryPress(w);
        else
            SendMessageA(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    ReleaseCapture();
}

// The window that had the keyboard before a press made her the active
// window; the press once answered forgets it.
void SysReturnKeyboard() {
    HWND owner = W.keyboardOwner;
    W.keyboardOwner = 0;
    if (owner != 0 && GetForegroundWindow() == RtWindow(MascotWindow) && IsWindow(owner) &&
        IsWindowVisible(owner) && !Cloaked(owner)) {
        RtNoteActivation(ActivationForeground, owner);
        SetForegroundWindow(owner);
    }
}
