#include "runtime/win32/rt.h"

#include <commctrl.h>
#include <shellapi.h>
#include <string.h>

#include <vector>

#include "runtime/sys.h"

// Menu commands carry the item number plus this, because a command of 0
// can't be told from a dismissed menu.
static const UINT MenuCommandBase = 100;
static const UINT TrayCallback = WM_APP + 1;
static const char WindowClassName[] = "NopiWindow";

struct RaisedEvent {
    int32_t code, source, arg;
    DWORD time;   // a message's input time; 0 for the events of ours
};

static struct {
    HINSTANCE instance;
    HWND windows[WindowCount];
    HWND controls[ControlCount];
    int32_t controlWindow[ControlCount];
    int32_t controlKind[ControlCount];
    int32_t defaultControl[WindowCount];   // the window's default push button, -1 = none
    int32_t textBackground[ControlCount];  // 1 = the text lies on a band of one colour
    COLORREF textColour[ControlCount];
    HBRUSH textBrush[ControlCount];
    HFONT font;                        // the system's message face at the layout's size
    HMENU menus[MenuCount];
    HANDLE images[ImageCount];
    int32_t imageIsIcon[ImageCount];
    HDC imageDC[ImageCount];
    HGDIOBJ imageOldBitmap[ImageCount];
    std::vector<RaisedEvent> raised;   // oldest first
    // While the poll dispatches the message it took: that message, how deep
    // the window procedure's calls are nested, the depth of the call that
    // handles that message itself (0 = none), and 1 once that call raised
    // the event that stands for it.
    const MSG* polled;
    int32_t procDepth;
    int32_t polledDepth;
    int32_t polledRaised;
    DWORD eventTime;        // input time of the message the last poll returned, 0 = an event of ours
    DWORD menuShownAt;      // tick at which a popup menu last opened
    int32_t menuShown;      // 1 once one has
    HWND keyboardOwner;     // the window in front before a press activated her
    int32_t trayWindow;                // window that hosts the tray icon, -1 = none
    int32_t trayImage;
    char trayTip[64];
    UINT taskbarCreated;               // the shell's message after it restarts
} R;

HINSTANCE RtInstance() { return R.instance; }

void RtRaise(int32_t code, int32_t source, int32_t arg) {
    if (R.polledDepth != 0 && R.procDepth == R.polledDepth)
        R.polledRaised = 1;
    // During the system's move loop every step of the pointer moves the
    // window and activation can come and go, while no pass runs. Repeats of
    // what a waiting event already says would be drained one a pass long
    // after the user let go, and her next click would wait behind them.
    if (code == WindowMoved || code == WindowActivated)
        for (const RaisedEvent& e : R.raised)
            if (e.code == code && e.source == source && e.arg == arg)
                return;
    // Nor may anything else grow without bound while no loop polls.
    if (R.raised.size() < 4096)
        R.raised.push_back(RaisedEvent{code, source, arg, 0});
}

int32_t RtWindowNumber(HWND window) {
    for (int32_t i = 0; i < WindowCount; i++)
        if (window != 0 && R.windows[i] == window)
            return i;
    return -1;
}

static int32_t ControlNumberOf(HWND control) {
    for (int32_t i = 0; i < ControlCount; i++)
        if (control != 0 && R.controls[i] == control)
            return i;
    return -1;
}

static BOOL CALLBACK TakeFirstOther(HWND w, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
    if (process != GetCurrentProcessId() && IsWindowVisible(w) && !IsIconic(w) && GetWindow(w, GW_OWNER) == 0 &&
        (ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) == 0) {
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

// Adds the icon, with its picture, tooltip and callback, or removes it.
static void NotifyTray(DWORD action) {
    if (R.trayWindow < 0 || R.windows[R.trayWindow] == 0)
        return;
    NOTIFYICONDATAA nid;
    memset(&nid, 0, sizeof nid);
    nid.cbSize = sizeof nid;
    nid.hWnd = R.windows[R.trayWindow];
    nid.uID = TrayIcon;
    if (action == NIM_ADD) {
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = TrayCallback;
        nid.hIcon = (HICON)RtImage(R.trayImage);
        lstrcpynA(nid.szTip, R.trayTip, sizeof nid.szTip);
    }
    RtShellNotifyIcon(action, &nid);
}

static void AddTrayIconNow() { NotifyTray(NIM_ADD); }
static void RemoveTrayIcon() { NotifyTray(NIM_DELETE); }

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
    case WM_MOUSEACTIVATE:
        // Sent before a press activates her, while the window the user was
        // in still has the keyboard.
        if (number == MascotWindow) {
            HWND front = GetForegroundWindow();
            if (front != 0 && RtWindowNumber(front) < 0 && IsWindowVisible(front))
                R.keyboardOwner = front;
        }
        break;
    case WM_ACTIVATEAPP:
        // Under an X window manager the manager activates her on the press,
        // before the press itself arrives, and Wine names no thread the
        // keyboard came from: the window it came from is then the uppermost
        // of another program's. Going to another program forgets it, as the
        // user has taken the keyboard elsewhere.
        if (wp == 0)
            R.keyboardOwner = 0;
        else if (R.keyboardOwner == 0)
            R.keyboardOwner = UppermostOtherWindow();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE)
            RtRaise(WindowActivated, number, 0);
        break;
    case WM_COMMAND:
        if (lp == 0 && HIWORD(wp) == 0) {
            if (LOWORD(wp) >= MenuCommandBase)
                RtRaise(MenuChosen, number, (int32_t)(LOWORD(wp) - MenuCommandBase));
        } else if (lp != 0) {
            int32_t control = ControlNumberOf((HWND)lp);
            if (control >= 0)
                RtRaise(ControlActivated, control, HIWORD(wp));
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        int32_t control = ControlNumberOf((HWND)lp);
        if (control >= 0 && R.textBackground[control] == 1) {
            SetBkColor((HDC)wp, R.textColour[control]);
            return (LRESULT)R.textBrush[control];
        }
        break;
    }
    case DM_GETDEFID:
        // Lets Enter press the default button through the dialog keys.
        if (number >= 0 && R.defaultControl[number] >= 0 && R.controls[R.defaultControl[number]] != 0)
            return MAKELRESULT(R.defaultControl[number], DC_HASDEFID);
        return 0;
    case WM_NOTIFY: {
        const NMHDR* h = (const NMHDR*)lp;
        int32_t control = ControlNumberOf(h->hwndFrom);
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
        if (msg == R.taskbarCreated && R.taskbarCreated != 0 && number == R.trayWindow) {
            AddTrayIconNow();
            return 0;
        }
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Notes which call handles the message the poll dispatches, as against the
// messages sent to our windows while the poll takes it or while it is
// handled (activation, above all), whose events go before it.
static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    R.procDepth++;
    bool polled = R.polled != 0 && R.polledDepth == 0 && hwnd == R.polled->hwnd && msg == R.polled->message;
    if (polled)
        R.polledDepth = R.procDepth;
    LRESULT result = HandleMessage(hwnd, msg, wp, lp);
    if (polled)
        R.polledDepth = 0;
    R.procDepth--;
    return result;
}

void RtStart(HINSTANCE instance) {
    R.instance = instance;
    R.trayWindow = -1;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.lpszClassName = WindowClassName;
    RegisterClassExA(&wc);
    R.taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    for (int32_t i = 0; i < WindowCount; i++)
        R.defaultControl[i] = -1;
    // The layout is in fixed pixels, so the face follows the system while
    // the size stays the one the dialogs were laid out for.
    NONCLIENTMETRICSA ncm;
    memset(&ncm, 0, sizeof ncm);
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        ncm.lfMessageFont.lfHeight = -11;
        ncm.lfMessageFont.lfWidth = 0;
        R.font = CreateFontIndirectA(&ncm.lfMessageFont);
    }
}

HWND RtOpenWindow(int32_t number, const char* title, int32_t x, int32_t y, int32_t clientW,
                  int32_t clientH, uint32_t flags, int32_t owner) {
    if (number < 0 || number >= WindowCount)
        return 0;
    if (R.windows[number] != 0)
        RtCloseWindow(number);
    DWORD style = (flags & WindowCaption) ? (WS_CAPTION | WS_SYSMENU) : WS_POPUP;
    DWORD exStyle = (flags & WindowTool) ? WS_EX_TOOLWINDOW : 0;
    RECT r = {0, 0, clientW, clientH};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (flags & WindowCentred) {
        SIZE screen = RtPrimaryDisplaySize();
        x = (screen.cx - w) / 2;
        y = (screen.cy - h) / 2;
    }
    HWND ownerWindow = owner >= 0 && owner < WindowCount ? R.windows[owner] : 0;
    HWND hwnd = CreateWindowExA(exStyle, WindowClassName, title ? title : "", style, x, y, w, h,
                                ownerWindow, 0, R.instance, 0);
    R.windows[number] = hwnd;
    if (hwnd != 0 && (flags & WindowTool))
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return hwnd;
}

// The current common controls keep a copy of a 32-bit picture with alpha
// and hand it back when the picture changes or is taken away; it is theirs
// to make and ours to release. One of our own images is never a copy.
static void ReleasePictureCopy(HANDLE old) {
    if (old == 0)
        return;
    for (int32_t i = 0; i < ImageCount; i++)
        if (R.images[i] == old)
            return;
    DeleteObject(old);
}

static bool IsPictureKind(int32_t kind) {
    return kind == ControlPicture || kind == ControlPictureFramed;
}

void RtCloseWindow(int32_t number) {
    if (number < 0 || number >= WindowCount || R.windows[number] == 0)
        return;
    if (number == R.trayWindow)
        RemoveTrayIcon();
    // Owned windows go with their owner, and so do their controls.
    for (int32_t i = 0; i < WindowCount; i++)
        if (i != number && R.windows[i] != 0 && GetWindow(R.windows[i], GW_OWNER) == R.windows[number])
            RtCloseWindow(i);
    HWND hwnd = R.windows[number];
    R.windows[number] = 0;
    R.defaultControl[number] = -1;
    for (int32_t c = 0; c < ControlCount; c++)
        if (R.controls[c] != 0 && R.controlWindow[c] == number) {
            if (IsPictureKind(R.controlKind[c]))
                ReleasePictureCopy((HANDLE)SendMessageA(R.controls[c], STM_SETIMAGE, IMAGE_BITMAP, 0));
            R.controls[c] = 0;
        }
    DestroyWindow(hwnd);
}

HWND RtWindow(int32_t number) {
    return number >= 0 && number < WindowCount ? R.windows[number] : 0;
}

static bool IsStaticKind(int32_t kind) {
    return kind == ControlText || kind == ControlTextCentred || kind == ControlPicture ||
           kind == ControlPictureFramed;
}

// Labels and pictures may reach under the control beside them, and a text
// may lie on a picture. Every control clips its siblings, so the stacking
// decides what shows: the working controls on top in the order they were
// made (which keeps the tab order), then the labels and pictures, each new
// one above the older ones.
static void StackControl(int32_t window, HWND control) {
    HWND above = HWND_TOP;   // below the lowest working control, or on top
    for (HWND w = GetWindow(RtWindow(window), GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
        int32_t n = ControlNumberOf(w);
        if (w != control && n >= 0 && !IsStaticKind(R.controlKind[n]))
            above = w;
    }
    SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND RtCreateControl(int32_t window, const ControlSpec& row) {
    HWND parent = RtWindow(window);
    if (parent == 0 || row.number < 0 || row.number >= ControlCount)
        return 0;
    const char* cls = "STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    const char* text = row.text ? row.text : "";
    switch (row.kind) {
    case ControlText: style |= SS_LEFTNOWORDWRAP; break;   // one line, never wrapped out of sight
    case ControlTextCentred: style |= SS_CENTER; break;
    case ControlPicture: style |= SS_BITMAP | SS_NOTIFY; text = ""; break;
    case ControlPictureFramed:
        // A sunken edge of two pixels on every side.
        style |= SS_BITMAP | SS_NOTIFY;
        exStyle = WS_EX_CLIENTEDGE;
        text = "";
        break;
    case ControlPush: cls = "BUTTON"; style |= WS_TABSTOP | BS_PUSHBUTTON; break;
    case ControlDefaultPush: cls = "BUTTON"; style |= WS_TABSTOP | BS_DEFPUSHBUTTON; break;
    case ControlToggle: cls = "BUTTON"; style |= WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE; break;
    case ControlDropList: cls = WC_COMBOBOXA; style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST; break;
    case ControlDigits:
        cls = "EDIT";
        style |= WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlCheck: cls = "BUTTON"; style |= WS_TABSTOP | BS_AUTOCHECKBOX; break;
    case ControlDatePicker:
        cls = DATETIMEPICK_CLASSA;
        style |= WS_TABSTOP | DTS_SHORTDATEFORMAT;
        exStyle = WS_EX_CLIENTEDGE;
        text = "";
        break;
    }
    HWND c = CreateWindowExA(exStyle, cls, row.kind == ControlDropList ? "" : text, style, row.x,
                             row.y, row.w, row.h, parent, (HMENU)(INT_PTR)row.number, R.instance, 0);
    if (c == 0)
        return 0;
    SendMessageA(c, WM_SETFONT, (WPARAM)(R.font ? R.font : GetStockObject(DEFAULT_GUI_FONT)), 0);
    if (row.kind == ControlDefaultPush)
        R.defaultControl[window] = row.number;
    if (row.kind == ControlDropList) {
        for (const char* p = text; *p;) {
            const char* e = strchr(p, '\n');
            std::string item = e ? std::string(p, e) : std::string(p);
            SendMessageA(c, CB_ADDSTRING, 0, (LPARAM)item.c_str());
            p = e ? e + 1 : p + item.size();
        }
    }
    R.controls[row.number] = c;
    R.controlWindow[row.number] = window;
    R.controlKind[row.number] = row.kind;
    StackControl(window, c);
    return c;
}

HWND RtControl(int32_t number) {
    return number >= 0 && number < ControlCount ? R.controls[number] : 0;
}

std::string RtControlText(int32_t number) {
    HWND c = RtControl(number);
    if (c == 0)
        return std::string();
    int32_t n = GetWindowTextLengthA(c);
    std::string text((size_t)n + 1, '\0');
    n = GetWindowTextA(c, &text[0], n + 1);
    text.resize(n > 0 ? (size_t)n : 0);
    return text;
}

void RtSetControlText(int32_t number, const char* text) {
    if (HWND c = RtControl(number))
        SetWindowTextA(c, text);
}

int32_t RtChecked(int32_t number) {
    HWND c = RtControl(number);
    return c != 0 && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void RtSetChecked(int32_t number, int32_t checked) {
    if (HWND c = RtControl(number))
        SendMessageA(c, BM_SETCHECK, checked == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

int32_t RtListSelection(int32_t number) {
    HWND c = RtControl(number);
    if (c == 0)
        return -1;
    LRESULT i = SendMessageA(c, CB_GETCURSEL, 0, 0);
    return i == CB_ERR ? -1 : (int32_t)i;
}

void RtSetListSelection(int32_t number, int32_t index) {
    if (HWND c = RtControl(number))
        SendMessageA(c, CB_SETCURSEL, (WPARAM)index, 0);
}

void RtSetPicture(int32_t control, int32_t image) {
    HWND c = RtControl(control);
    HANDLE img = RtImage(image);
    if (c == 0 || img == 0)
        return;
    ReleasePictureCopy((HANDLE)SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)img));
    // A picture control takes the picture's size plus its border, however
    // large it was asked to be.
    BITMAP bm;
    if (GetObjectA(img, sizeof bm, &bm)) {
        RECT r = {0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight};
        AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(c, GWL_STYLE), FALSE,
                           (DWORD)GetWindowLongPtrA(c, GWL_EXSTYLE));
        SetWindowPos(c, 0, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(c, 0, TRUE);
}

void RtSetTextBackground(int32_t control, COLORREF colour) {
    if (control < 0 || control >= ControlCount)
        return;
    if (R.textBrush[control] != 0)
        DeleteObject(R.textBrush[control]);
    R.textBackground[control] = 1;
    R.textColour[control] = colour & 0x00FFFFFF;
    R.textBrush[control] = CreateSolidBrush(R.textColour[control]);
    if (HWND c = RtControl(control))
        InvalidateRect(c, 0, TRUE);
}

// A message taken from the queue is never lost. The events raised while it
// was taken or handled (a press on her activates her first) go before it,
// and it follows them on a later poll, with its own number unless its own
// handling turned it into an event of ours.
int32_t RtPoll(int32_t* source, int32_t* arg) {
    *source = 0;
    *arg = 0;
    if (R.raised.empty()) {
        MSG msg;
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            return 0;
        R.polled = &msg;
        R.polledRaised = 0;
        // Tab and Enter work in the dialogs as in any dialog of the system.
        HWND dialog = msg.hwnd != 0 ? GetAncestor(msg.hwnd, GA_ROOT) : 0;
        bool handled = false;
        if (dialog != 0 && RtWindowNumber(dialog) >= 0 &&
            (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            handled = IsDialogMessageA(dialog, &msg) != 0;
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        R.polled = 0;
        int32_t number = RtWindowNumber(msg.hwnd);
        if (R.raised.empty()) {
            *source = number;
            R.eventTime = msg.time;
            return (int32_t)msg.message;
        }
        if (R.polledRaised == 0)
            R.raised.push_back(RaisedEvent{(int32_t)msg.message, number, 0, msg.time});
    }
    RaisedEvent e = R.raised.front();
    R.raised.erase(R.raised.begin());
    *source = e.source;
    *arg = e.arg;
    R.eventTime = e.time;
    return e.code;
}

HWND RtTakeKeyboardOwner() {
    HWND owner = R.keyboardOwner;
    R.keyboardOwner = 0;
    return owner;
}

bool RtEventBeforeLastMenu() {
    return R.menuShown == 1 && R.eventTime != 0 && (int32_t)(R.eventTime - R.menuShownAt) <= 0;
}

HMENU RtMenu(int32_t number) {
    return number >= 0 && number < MenuCount ? R.menus[number] : 0;
}

void RtAddTrayIcon(int32_t window, int32_t image, const char* tip) {
    R.trayWindow = window;
    R.trayImage = image;
    lstrcpynA(R.trayTip, tip, sizeof R.trayTip);
    AddTrayIconNow();
}

// --- images -------------------------------------------------------------

static void StoreImage(int32_t number, HANDLE handle, int32_t isIcon) {
    RtFreeImage(number);
    R.images[number] = handle;
    R.imageIsIcon[number] = isIcon;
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

HANDLE RtCatchImage(int32_t number, const unsigned char* data, size_t size) {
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
    return h;
}

HBITMAP RtCreateImage(int32_t number, int32_t w, int32_t h) {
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
    return bmp;
}

HANDLE RtImage(int32_t number) {
    return number >= 0 && number < ImageCount ? R.images[number] : 0;
}

void RtFreeImage(int32_t number) {
    if (number < 0 || number >= ImageCount || R.images[number] == 0)
        return;
    RtStopDrawing(number);
    if (R.imageIsIcon[number])
        DestroyIcon((HICON)R.images[number]);
    else
        DeleteObject(R.images[number]);
    R.images[number] = 0;
}

HDC RtStartDrawing(int32_t image) {
    HANDLE img = RtImage(image);
    if (img == 0 || R.imageIsIcon[image])
        return 0;
    if (R.imageDC[image] != 0)
        return R.imageDC[image];
    HDC dc = CreateCompatibleDC(0);
    if (dc == 0)
        return 0;
    R.imageOldBitmap[image] = SelectObject(dc, img);
    R.imageDC[image] = dc;
    return dc;
}

void RtStopDrawing(int32_t image) {
    if (image < 0 || image >= ImageCount || R.imageDC[image] == 0)
        return;
    SelectObject(R.imageDC[image], R.imageOldBitmap[image]);
    DeleteDC(R.imageDC[image]);
    R.imageDC[image] = 0;
}

void RtFillImage(int32_t image, COLORREF colour) {
    HANDLE img = RtImage(image);
    if (img == 0 || R.imageIsIcon[image])
        return;
    BITMAP bm;
    if (!GetObjectA(img, sizeof bm, &bm))
        return;
    int32_t wasDrawing = R.imageDC[image] != 0;
    HDC dc = RtStartDrawing(image);
    if (dc == 0)
        return;
    HBRUSH brush = CreateSolidBrush(colour & 0x00FFFFFF);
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
        RtStopDrawing(image);
}

// --- facts of the system ------------------------------------------------

std::wstring RtModulePathW() {
    std::wstring path(260, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(0, &path[0], (DWORD)path.size());
        if (n == 0)
            return std::wstring();
        if (n < path.size() - 1) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
        if (path.size() > 65536)
            return std::wstring();
    }
}

std::string RtModulePathA() {
    std::wstring w = RtModulePathW();
    if (w.empty())
        return std::string();
    int32_t n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), 0, 0, 0, 0);
    std::string a((size_t)n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), &a[0], n, 0, 0);
    return a;
}

SIZE RtPrimaryDisplaySize() {
    SIZE s = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return s;
}


// --- shutdown -----------------------------------------------------------

void RtShutdown() {
    RemoveTrayIcon();
    R.trayWindow = -1;
    for (int32_t i = 0; i < WindowCount; i++)
        RtCloseWindow(i);
    for (int32_t i = 0; i < MenuCount; i++)
        if (R.menus[i] != 0) {
            DestroyMenu(R.menus[i]);
            R.menus[i] = 0;
        }
    for (int32_t i = 0; i < ImageCount; i++)
        RtFreeImage(i);
    for (int32_t c = 0; c < ControlCount; c++)
        if (R.textBrush[c] != 0) {
            DeleteObject(R.textBrush[c]);
            R.textBrush[c] = 0;
            R.textBackground[c] = 0;
        }
    if (R.font != 0) {
        DeleteObject(R.font);
        R.font = 0;
    }
    RtStopSound();
}

// --- the seam's menu calls live here beside the menus they touch ---------

void SysBuildMenu(int32_t menu, const MenuEntry* entries, int32_t count) {
    if (menu < 0 || menu >= MenuCount)
        return;
    if (R.menus[menu] != 0)
        DestroyMenu(R.menus[menu]);
    HMENU m = CreatePopupMenu();
    R.menus[menu] = m;
    if (m == 0)
        return;
    for (int32_t i = 0; i < count; i++) {
        if (entries[i].item < 0)
            AppendMenuA(m, MF_SEPARATOR, 0, 0);
        else
            AppendMenuA(m, MF_STRING | (entries[i].checked == 1 ? MF_CHECKED : MF_UNCHECKED),
                        MenuCommandBase + (UINT)entries[i].item, entries[i].text);
    }
}

int32_t SysMenuChecked(int32_t menu, int32_t item) {
    HMENU m = RtMenu(menu);
    if (m == 0)
        return 0;
    UINT state = GetMenuState(m, MenuCommandBase + (UINT)item, MF_BYCOMMAND);
    return state != (UINT)-1 && (state & MF_CHECKED) ? 1 : 0;
}

void SysSetMenuCheck(int32_t menu, int32_t item, int32_t checked) {
    if (HMENU m = RtMenu(menu))
        CheckMenuItem(m, MenuCommandBase + (UINT)item,
                      MF_BYCOMMAND | (checked == 1 ? MF_CHECKED : MF_UNCHECKED));
}

void SysShowMenu(int32_t menu, int32_t ownerWindow) {
    HMENU m = RtMenu(menu);
    HWND owner = RtWindow(ownerWindow);
    if (m == 0 || owner == 0)
        return;
    POINT p;
    GetCursorPos(&p);
    SetForegroundWindow(owner);
    R.menuShownAt = GetTickCount();
    R.menuShown = 1;
    TrackPopupMenu(m, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, p.x - 1, p.y - 1, 0, owner, 0);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageA(owner, WM_NULL, 0, 0);
}
