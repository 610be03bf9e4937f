/* The test probe: a console program that looks at real Win32 state and acts
 * as a user would, for the e2e tests. It runs inside the test's Wine prefix,
 * beside the program under test, so everything it reports is what Wine's
 * window manager, menus and input queue really hold.
 *
 *   probe.exe COMMAND ARG...   one command, one line of JSON on stdout
 *   probe.exe serve            commands from stdin, one per line, fields
 *                              separated by tabs; one JSON line per command
 *
 * Every answer is one line of JSON: {"ok":true,...} or {"ok":false,"error":..}.
 * Window handles are decimal numbers; coordinates are screen pixels; a
 * window is {hwnd,pid,tid,class,title,rect:[l,t,r,b],client:[w,h],visible,
 * enabled,iconic,zoomed,style,exstyle,owner,parent}.
 *
 *   windows                    top-level windows, topmost first
 *   window HWND                one window
 *   controls HWND              its child windows, with id, text, check (buttons),
 *                              selected and items (combo and list boxes)
 *   menus                      the open popup menus: hwnd, rect, menu, items
 *                              [{index,id,text,separator,checked,disabled,
 *                              highlighted,submenu,rect}], read inside the owner
 *   menu-of HWND HMENU         a menu by handle, read inside HWND's process
 *   datetime HWND              a date and time picker: valid, time, text
 *   resources HWND             what HWND's process holds, counted inside it:
 *                              gdi (and gdi_types), windows, menus,
 *                              workingset, pagefile (bytes)
 *   modules PID                the modules loaded in process PID, each its
 *                              full path, the exe first
 *   hold PATH SHARE [lock] | release
 *                              opens a file for reading and keeps it open, as
 *                              readers and scanners do, sharing it for what
 *                              SHARE names ("", "r", "rw", "rwd"); with lock,
 *                              also locks all of it as sync clients do (on
 *                              Windows a read of it then fails); closes it again
 *   move X Y | down X Y [BUTTON] | up X Y [BUTTON] | click X Y [BUTTON] |
 *   dblclick X Y [BUTTON] | drag X1 Y1 X2 Y2 [BUTTON [STEPS [STEP_MS]]]
 *                              mouse input through SendInput; BUTTON is left,
 *                              right or middle; each answers the pointer
 *   keys NAME...               keys pressed and released in turn (enter, escape,
 *                              tab, up, down, left, right, space, f4, a..z, 0..9,
 *                              a virtual-key number; "alt+f4" holds the first)
 *   keydown NAME | keyup NAME  one key's half
 *   type TEXT                  characters as typed
 *   pointer | foreground | screen | idle
 *                              the pointer; the foreground window; the screen,
 *                              work area and monitors; tick and last input
 *   pixel X Y                  {rgb:[r,g,b]} of the screen
 *   grab X Y W H               {width,height,rgb:"rrggbb..."} of a screen
 *                              rectangle, row by row, in one BitBlt
 *   open X Y W H [TITLE]       a plain overlapped window of the probe's, shown
 *                              and made foreground (one-shot: lives until closed)
 *   latemove X Y W H TITLE MS  the same, and a press in it hands the window to
 *                              the system's move loop MS ms late (one-shot)
 *   fullscreen X Y [topmost]   a borderless window of the probe's covering the
 *                              whole monitor that holds (X, Y), as a game, a
 *                              video or a slide show makes it, shown and made
 *                              foreground; topmost puts it in the topmost band
 *                              (one-shot: lives until closed, and with it the
 *                              process, as a game's does)
 *   tray                       an icon in the notification area, of a hidden
 *                              window "Probe tray" (one-shot: lives until that
 *                              window is closed, and takes its icon with it)
 *   monitors                   each monitor: rect, work, primary, dpi (as
 *                              GetDpiForMonitor answers; 0 when it can't)
 *   place HWND X Y [W H] | show HWND max|min|restore|hide|show|normal|noactivate |
 *   front HWND | close HWND    move, size, show, raise or close any window
 *   send HWND MSG [WP [LP]] | post HWND MSG [WP [LP]]
 *   tone MS                    a 440 Hz tone on the default sound device
 *   sleep MS | ping | quit
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <mmsystem.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "probe_shared.h"
#include "../../runtime/win32/activations.h"

/* ---- output: a growing buffer of UTF-8 JSON ----------------------------- */

static char *out;
static size_t outLen, outCap;

static void put(const char *s, size_t n) {
    if (outLen + n + 1 > outCap) {
        size_t cap = outCap ? outCap * 2 : 4096;
        while (cap < outLen + n + 1)
            cap *= 2;
        out = (char *)realloc(out, cap);
        outCap = cap;
    }
    memcpy(out + outLen, s, n);
    outLen += n;
    out[outLen] = 0;
}

static void puts_(const char *s) { put(s, strlen(s)); }

static void putf(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0)
        put(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

static void putJsonUtf8(const char *s) {
    put("\"", 1);
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (*p == '"' || *p == '\\') {
            char e[2] = {'\\', (char)*p};
            put(e, 2);
        } else if (*p < 0x20) {
            putf("\\u%04x", *p);
        } else {
            put((const char *)p, 1);
        }
    }
    put("\"", 1);
}

static void putJsonW(const wchar_t *w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, 0, 0, 0, 0);
    char *s = (char *)malloc(n > 0 ? (size_t)n : 1);
    s[0] = 0;
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, s, n, 0, 0);
    putJsonUtf8(s);
    free(s);
}

static void putHwnd(const char *key, HWND h) { putf("\"%s\":%lu", key, (unsigned long)(ULONG_PTR)h); }

static void putRect(const char *key, RECT r) {
    putf("\"%s\":[%ld,%ld,%ld,%ld]", key, (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
}

static void writeAll(HANDLE h, const char *s, size_t n) {
    while (n > 0) {
        DWORD done = 0;
        if (!WriteFile(h, s, (DWORD)n, &done, 0) || done == 0)
            return;
        s += done;
        n -= done;
    }
}

static void flushAnswer(void) {
    put("\n", 1);
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), out, outLen);
    outLen = 0;
}

static int failf(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    outLen = 0;
    puts_("{\"ok\":false,\"error\":");
    putJsonUtf8(buf);
    puts_("}");
    return 1;
}

/* ---- arguments ------------------------------------------------------------ */

/* A window by number, or "desktop" for the desktop window. */
static HWND argHwnd(const char *s) {
    if (strcmp(s, "desktop") == 0)
        return GetDesktopWindow();
    return (HWND)(ULONG_PTR)strtoull(s, 0, 0);
}
static long argLong(const char *s) { return strtol(s, 0, 0); }

/* ---- windows -------------------------------------------------------------- */

static void putWindowFields(HWND h) {
    wchar_t cls[256] = L"", title[1024] = L"";
    DWORD pid = 0, tid = GetWindowThreadProcessId(h, &pid);
    RECT r = {0}, c = {0};
    GetClassNameW(h, cls, 256);
    /* InternalGetWindowText never sends a message, so a hung window can't
     * hang the probe. */
    InternalGetWindowText(h, title, 1024);
    GetWindowRect(h, &r);
    GetClientRect(h, &c);
    LONG style = GetWindowLongW(h, GWL_STYLE), ex = GetWindowLongW(h, GWL_EXSTYLE);
    putHwnd("hwnd", h);
    putf(",\"pid\":%lu,\"tid\":%lu,\"class\":", (unsigned long)pid, (unsigned long)tid);
    putJsonW(cls);
    puts_(",\"title\":");
    putJsonW(title);
    puts_(",");
    putRect("rect", r);
    putf(",\"client\":[%ld,%ld]", (long)c.right, (long)c.bottom);
    putf(",\"visible\":%d,\"enabled\":%d,\"iconic\":%d,\"zoomed\":%d",
         IsWindowVisible(h) ? 1 : 0, IsWindowEnabled(h) ? 1 : 0, IsIconic(h) ? 1 : 0,
         IsZoomed(h) ? 1 : 0);
    putf(",\"style\":%lu,\"exstyle\":%lu", (unsigned long)(DWORD)style, (unsigned long)(DWORD)ex);
    puts_(",");
    putHwnd("owner", GetWindow(h, GW_OWNER));
    puts_(",");
    putHwnd("parent", GetAncestor(h, GA_PARENT));
}

static int firstItem;

static BOOL CALLBACK listTopLevel(HWND h, LPARAM lp) {
    (void)lp;
    puts_(firstItem ? "{" : ",{");
    firstItem = 0;
    putWindowFields(h);
    puts_("}");
    return TRUE;
}

static int cmdWindows(void) {
    /* EnumWindows goes from the top of the z-order down. */
    puts_("{\"ok\":true,\"windows\":[");
    firstItem = 1;
    EnumWindows(listTopLevel, 0);
    puts_("]}");
    return 0;
}

static int cmdWindow(HWND h) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    puts_("{\"ok\":true,\"window\":{");
    putWindowFields(h);
    puts_("}}");
    return 0;
}

/* ---- controls ------------------------------------------------------------- */

static void putListItems(HWND h, UINT countMsg, UINT lenMsg, UINT textMsg) {
    LRESULT n = SendMessageW(h, countMsg, 0, 0);
    puts_(",\"items\":[");
    for (LRESULT i = 0; i < n && i < 1000; i++) {
        LRESULT len = SendMessageW(h, lenMsg, (WPARAM)i, 0);
        wchar_t *t = (wchar_t *)calloc((size_t)(len > 0 ? len : 0) + 2, sizeof(wchar_t));
        if (len > 0)
            SendMessageW(h, textMsg, (WPARAM)i, (LPARAM)t);
        if (i > 0)
            puts_(",");
        putJsonW(t);
        free(t);
    }
    puts_("]");
}

static BOOL CALLBACK listChild(HWND h, LPARAM lp) {
    (void)lp;
    wchar_t cls[256] = L"";
    GetClassNameW(h, cls, 256);
    puts_(firstItem ? "{" : ",{");
    firstItem = 0;
    putWindowFields(h);
    putf(",\"id\":%ld", (long)GetDlgCtrlID(h));
    /* The full text through WM_GETTEXT, which Wine marshals across
     * processes for the standard controls. */
    wchar_t text[2048] = L"";
    DWORD_PTR got = 0;
    if (SendMessageTimeoutW(h, WM_GETTEXT, 2048, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &got))
        text[2047] = 0;
    puts_(",\"text\":");
    putJsonW(text);
    if (_wcsicmp(cls, L"Button") == 0) {
        putf(",\"check\":%ld", (long)SendMessageW(h, BM_GETCHECK, 0, 0));
    } else if (_wcsicmp(cls, L"ComboBox") == 0) {
        putf(",\"selected\":%ld", (long)SendMessageW(h, CB_GETCURSEL, 0, 0));
        putListItems(h, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        putf(",\"dropped\":%ld", (long)SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0));
    } else if (_wcsicmp(cls, L"ListBox") == 0 || _wcsicmp(cls, L"ComboLBox") == 0) {
        putf(",\"selected\":%ld", (long)SendMessageW(h, LB_GETCURSEL, 0, 0));
        putListItems(h, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
    }
    puts_("}");
    return TRUE;
}

static int cmdControls(HWND h) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    puts_("{\"ok\":true,\"controls\":[");
    firstItem = 1;
    EnumChildWindows(h, listChild, 0);
    puts_("]}");
    return 0;
}

/* ---- in-process questions through the hook DLL ---------------------------
 * Wine keeps menus and the common controls' data in the owning process; no
 * call from here can read another process's menu. probehook.dll is installed
 * as a global WH_CALLWNDPROC hook: Wine loads it into the process that owns
 * the window we send our registered message to, and there it answers the
 * question from inside, through a named shared memory block. */

static HANDLE sharedMap;
static ProbeShared *shared;
static HHOOK hook;
static UINT queryMessage;

static int ensureHook(void) {
    if (hook != 0)
        return 1;
    if (sharedMap == 0) {
        sharedMap = CreateFileMappingW(INVALID_HANDLE_VALUE, 0, PAGE_READWRITE, 0, sizeof(ProbeShared),
                                       ProbeSharedName);
        if (sharedMap == 0)
            return 0;
        shared = (ProbeShared *)MapViewOfFile(sharedMap, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ProbeShared));
        if (shared == 0)
            return 0;
    }
    static HMODULE dll;
    static HOOKPROC proc;
    if (dll == 0) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(0, path, MAX_PATH);
        while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/')
            n--;
        path[n] = 0;
        wcscat(path, L"probehook.dll");
        dll = LoadLibraryW(path);
        if (dll == 0)
            return 0;
        proc = (HOOKPROC)(void *)GetProcAddress(dll, "ProbeCallWndProc");
    }
    if (proc == 0)
        return 0;
    hook = SetWindowsHookExW(WH_CALLWNDPROC, proc, dll, 0);
    queryMessage = RegisterWindowMessageW(ProbeQueryMessageName);
    return hook != 0;
}

/* Asks the process that owns `target` the question; the answer is a JSON
 * fragment that the hook wrote there. Returns 0, or an error text. */
static const char *askInside(HWND target, int kind, HWND subject, long arg, const char **answer) {
    if (!ensureHook())
        return "the probe's hook DLL can't be installed";
    shared->kind = kind;
    shared->subject = (unsigned long long)(ULONG_PTR)subject;
    shared->arg = arg;
    shared->answered = 0;
    shared->answer[0] = 0;
    DWORD_PTR r = 0;
    BOOL sent = SendMessageTimeoutW(target, queryMessage, 0, 0, SMTO_ABORTIFHUNG, 3000, &r);
    /* No hook stays in between questions: the program under test runs as it
     * would without the probe. */
    UnhookWindowsHookEx(hook);
    hook = 0;
    if (!sent)
        return "the window did not answer";
    if (!shared->answered)
        return "the hook did not run in the window's process";
    shared->answer[sizeof shared->answer - 1] = 0;
    *answer = shared->answer;
    return 0;
}

static HWND openMenus[16];
static int openMenuCount;

static BOOL CALLBACK findMenuWindow(HWND h, LPARAM lp) {
    (void)lp;
    wchar_t cls[64] = L"";
    GetClassNameW(h, cls, 64);
    if (wcscmp(cls, L"#32768") == 0 && IsWindowVisible(h) && openMenuCount < 16)
        openMenus[openMenuCount++] = h;
    return TRUE;
}

/* The open popup menus, topmost (the deepest submenu) first. */
static int cmdMenus(void) {
    openMenuCount = 0;
    EnumWindows(findMenuWindow, 0);
    char *answers[16];
    for (int i = 0; i < openMenuCount; i++) {
        const char *answer = 0;
        const char *err = askInside(openMenus[i], ProbeAskMenu, openMenus[i], 0, &answer);
        if (err && !IsWindowVisible(openMenus[i])) {
            /* It closed while we asked: it is simply no longer open. */
            answers[i] = 0;
            continue;
        }
        if (err) {
            for (int j = 0; j < i; j++)
                free(answers[j]);
            return failf("menu %lu: %s", (unsigned long)(ULONG_PTR)openMenus[i], err);
        }
        answers[i] = _strdup(answer);
    }
    puts_("{\"ok\":true,\"menus\":[");
    int listed = 0;
    for (int i = 0; i < openMenuCount; i++) {
        if (answers[i] == 0)
            continue;
        RECT r;
        GetWindowRect(openMenus[i], &r);
        puts_(listed++ ? ",{" : "{");
        putHwnd("hwnd", openMenus[i]);
        puts_(",");
        putRect("rect", r);
        puts_(",");
        puts_(answers[i]);
        puts_("}");
        free(answers[i]);
    }
    puts_("]}");
    return 0;
}

static int answerInside(HWND target, int kind, HWND subject) {
    const char *answer = 0;
    const char *err = askInside(target, kind, subject, 0, &answer);
    if (err)
        return failf("%s", err);
    puts_("{\"ok\":true,");
    puts_(answer);
    puts_("}");
    return 0;
}

/* A menu by handle, read inside the process of the window that owns it. */
static int cmdMenuOf(HWND owner, HMENU menu) { return answerInside(owner, ProbeAskMenuHandle, (HWND)menu); }

static int cmdDateTime(HWND control) { return answerInside(control, ProbeAskDateTime, control); }

static int cmdResources(HWND h) { return answerInside(h, ProbeAskResources, h); }

/* A file held open as another program would hold it. */
static HANDLE heldFile = INVALID_HANDLE_VALUE;

static int cmdHold(const char *path, const char *share, int lock) {
    if (heldFile != INVALID_HANDLE_VALUE)
        return failf("a file is held already");
    DWORD mode = 0;
    for (const char *c = share; *c; c++)
        mode |= *c == 'r' ? FILE_SHARE_READ : *c == 'w' ? FILE_SHARE_WRITE : *c == 'd' ? FILE_SHARE_DELETE : 0;
    WCHAR w[MAX_PATH * 2];
    MultiByteToWideChar(CP_UTF8, 0, path, -1, w, MAX_PATH * 2);
    heldFile = CreateFileW(w, GENERIC_READ, mode, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (heldFile == INVALID_HANDLE_VALUE)
        return failf("can't open %s: error %lu", path, GetLastError());
    OVERLAPPED whole = {0};
    if (lock && !LockFileEx(heldFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                            &whole)) {
        DWORD e = GetLastError();
        CloseHandle(heldFile);
        heldFile = INVALID_HANDLE_VALUE;
        return failf("can't lock %s: error %lu", path, e);
    }
    puts_("{\"ok\":true}");
    return 0;
}

static int cmdRelease(void) {
    if (heldFile != INVALID_HANDLE_VALUE)
        CloseHandle(heldFile);
    heldFile = INVALID_HANDLE_VALUE;
    puts_("{\"ok\":true}");
    return 0;
}

/* What a process has loaded, as the system's own module list holds it: the
 * DLLs a planted copy could stand in for. */
static int cmdModules(DWORD pid) {
    HANDLE snap = INVALID_HANDLE_VALUE;
    /* A process that is still starting can't be looked at for a moment. */
    for (int i = 0; i < 50 && snap == INVALID_HANDLE_VALUE; i++) {
        snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        if (snap == INVALID_HANDLE_VALUE)
            Sleep(20);
    }
    if (snap == INVALID_HANDLE_VALUE)
        return failf("no module list of process %lu: error %lu", (unsigned long)pid, GetLastError());
    MODULEENTRY32W m;
    m.dwSize = sizeof m;
    puts_("{\"ok\":true,\"modules\":[");
    int n = 0;
    for (BOOL more = Module32FirstW(snap, &m); more; more = Module32NextW(snap, &m)) {
        if (n++)
            puts_(",");
        putJsonW(m.szExePath);
    }
    puts_("]}");
    CloseHandle(snap);
    return 0;
}

/* ---- input ---------------------------------------------------------------- */

/* SendInput goes through Wine's input queue as hardware input would, so the
 * last-input time moves, the button state is seen by GetAsyncKeyState and
 * the press reaches whichever window is under the pointer. */
static void sendMouse(DWORD flags, long x, long y, DWORD data) {
    INPUT in;
    memset(&in, 0, sizeof in);
    in.type = INPUT_MOUSE;
    int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    if (w <= 1) w = GetSystemMetrics(SM_CXSCREEN);
    if (h <= 1) h = GetSystemMetrics(SM_CYSCREEN);
    /* Absolute coordinates run 0..65535 over the virtual screen; the
     * rounding lands on the pixel's own centre. */
    in.mi.dx = (LONG)(((x - vx) * 65536LL + 32768) / w);
    in.mi.dy = (LONG)(((y - vy) * 65536LL + 32768) / h);
    in.mi.mouseData = data;
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
}

static DWORD buttonFlag(const char *b, int down) {
    if (b && strcmp(b, "right") == 0)
        return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    if (b && strcmp(b, "middle") == 0)
        return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
}

static void pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        long left = (long)(end - GetTickCount());
        if (left <= 0)
            break;
        MsgWaitForMultipleObjects(0, 0, FALSE, (DWORD)left, QS_ALLINPUT);
    }
}

static int cmdPointer(void) {
    POINT p;
    GetCursorPos(&p);
    putf("{\"ok\":true,\"x\":%ld,\"y\":%ld}", (long)p.x, (long)p.y);
    return 0;
}

static int cmdMove(long x, long y) {
    sendMouse(0, x, y, 0);
    pump(20);
    return cmdPointer();
}

static int cmdButton(long x, long y, const char *button, int down) {
    sendMouse(0, x, y, 0);
    pump(20);
    sendMouse(buttonFlag(button, down), x, y, 0);
    pump(20);
    return cmdPointer();
}

/* A double click goes into the queue in one piece: pressed and released
 * one call at a time, a loaded machine could part the two clicks by more
 * than the double-click time, and the window would get two single clicks. */
static int cmdClick(long x, long y, const char *button, int times) {
    sendMouse(0, x, y, 0);
    pump(20);
    if (times == 2) {
        INPUT in[4];
        for (int i = 0; i < 4; i++) {
            memset(&in[i], 0, sizeof in[i]);
            in[i].type = INPUT_MOUSE;
            in[i].mi.dwFlags = buttonFlag(button, i % 2 == 0);
        }
        SendInput(4, in, sizeof in[0]);
        pump(20);
        return cmdPointer();
    }
    for (int i = 0; i < times; i++) {
        sendMouse(buttonFlag(button, 1), x, y, 0);
        pump(10);
        sendMouse(buttonFlag(button, 0), x, y, 0);
        pump(10);
    }
    return cmdPointer();
}

/* Press at the start, hold, move in steps, release at the end. The hold
 * lets the program start its move loop before the pointer leaves, as a
 * user's hand would; a loop that starts late measures from where the
 * pointer is by then. */
static int cmdDrag(long x1, long y1, long x2, long y2, const char *button, long steps, long stepMs) {
    if (steps < 1)
        steps = 1;
    sendMouse(0, x1, y1, 0);
    pump(20);
    sendMouse(buttonFlag(button, 1), x1, y1, 0);
    pump((DWORD)(stepMs > 150 ? stepMs : 150));
    for (long i = 1; i <= steps; i++) {
        sendMouse(0, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, 0);
        pump((DWORD)stepMs);
    }
    sendMouse(buttonFlag(button, 0), x2, y2, 0);
    pump(20);
    return cmdPointer();
}

static void sendKey(WORD vk, int up) {
    INPUT in;
    memset(&in, 0, sizeof in);
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

static const struct { const char *name; WORD vk; } KeyNames[] = {
    {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"tab", VK_TAB}, {"space", VK_SPACE}, {"up", VK_UP}, {"down", VK_DOWN}, {"left", VK_LEFT},
    {"right", VK_RIGHT}, {"home", VK_HOME}, {"end", VK_END}, {"backspace", VK_BACK},
    {"delete", VK_DELETE}, {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"control", VK_CONTROL},
    {"alt", VK_MENU}, {"f4", VK_F4}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT},
};

static int keyCode(const char *s) {
    for (size_t i = 0; i < sizeof KeyNames / sizeof KeyNames[0]; i++)
        if (_stricmp(s, KeyNames[i].name) == 0)
            return KeyNames[i].vk;
    if (strlen(s) == 1 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')))
        return (s[0] & ~0x20);
    if (strlen(s) == 1 && s[0] >= '0' && s[0] <= '9')
        return s[0];
    return (int)strtol(s, 0, 0);
}

/* keys NAME...: each name pressed and released in turn; "alt+f4" holds the
 * first while pressing the second. */
static int cmdKeys(int argc, char **argv) {
    for (int i = 0; i < argc; i++) {
        char buf[64];
        strncpy(buf, argv[i], sizeof buf - 1);
        buf[sizeof buf - 1] = 0;
        char *plus = strchr(buf, '+');
        if (plus) {
            *plus = 0;
            int a = keyCode(buf), b = keyCode(plus + 1);
            sendKey((WORD)a, 0);
            sendKey((WORD)b, 0);
            sendKey((WORD)b, 1);
            sendKey((WORD)a, 1);
        } else {
            int k = keyCode(buf);
            if (k <= 0)
                return failf("unknown key %s", buf);
            sendKey((WORD)k, 0);
            sendKey((WORD)k, 1);
        }
        pump(20);
    }
    puts_("{\"ok\":true}");
    return 0;
}

static int cmdKeyState(const char *name, int up) {
    int k = keyCode(name);
    if (k <= 0)
        return failf("unknown key %s", name);
    sendKey((WORD)k, up);
    pump(20);
    puts_("{\"ok\":true}");
    return 0;
}

/* Text as typed characters, whatever the keyboard layout. */
static int cmdType(const char *utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, 0, 0);
    wchar_t *w = (wchar_t *)calloc((size_t)n + 1, sizeof(wchar_t));
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w, n);
    for (int i = 0; w[i]; i++) {
        INPUT in[2];
        memset(in, 0, sizeof in);
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = w[i];
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof in[0]);
        pump(10);
    }
    free(w);
    puts_("{\"ok\":true}");
    return 0;
}

/* ---- facts ---------------------------------------------------------------- */

static int cmdPixel(long x, long y) {
    HDC dc = GetDC(0);
    COLORREF c = GetPixel(dc, (int)x, (int)y);
    ReleaseDC(0, dc);
    if (c == CLR_INVALID)
        return failf("no pixel at %ld,%ld", x, y);
    putf("{\"ok\":true,\"rgb\":[%d,%d,%d]}", GetRValue(c), GetGValue(c), GetBValue(c));
    return 0;
}

/* A rectangle of the screen in one copy, so that a test can follow her face
 * many times a second, which one screenshot a time can't. */
static int cmdGrab(long x, long y, long w, long h) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return failf("bad size %ldx%ld", w, h);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = (LONG)w;
    bi.bmiHeader.biHeight = -(LONG)h;   /* top-down rows */
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = 0;
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    if (dib == 0 || bits == 0) {
        if (dib)
            DeleteObject(dib);
        DeleteDC(mem);
        ReleaseDC(0, screen);
        return failf("no bitmap");
    }
    HGDIOBJ old = SelectObject(mem, dib);
    BOOL copied = BitBlt(mem, 0, 0, (int)w, (int)h, screen, (int)x, (int)y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    if (!copied) {
        DeleteObject(dib);
        return failf("the screen can't be read");
    }
    putf("{\"ok\":true,\"width\":%ld,\"height\":%ld,\"rgb\":\"", w, h);
    static const char hex[] = "0123456789abcdef";
    const unsigned char *px = (const unsigned char *)bits;
    char row[3 * 2 * 256];
    for (long i = 0; i < w * h;) {
        int n = 0;
        for (; i < w * h && n < 256; i++, n++) {
            const unsigned char *p = px + i * 4;   /* B, G, R, unused */
            unsigned char rgb[3] = {p[2], p[1], p[0]};
            for (int k = 0; k < 3; k++) {
                row[n * 6 + k * 2] = hex[rgb[k] >> 4];
                row[n * 6 + k * 2 + 1] = hex[rgb[k] & 15];
            }
        }
        put(row, (size_t)n * 6);
    }
    puts_("\"}");
    DeleteObject(dib);
    return 0;
}

static int cmdScreen(void) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    putf("{\"ok\":true,\"width\":%d,\"height\":%d,", GetSystemMetrics(SM_CXSCREEN),
         GetSystemMetrics(SM_CYSCREEN));
    putRect("work", work);
    putf(",\"virtual\":[%d,%d,%d,%d],\"monitors\":%d,\"swap\":%d}",
         GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
         GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
         GetSystemMetrics(SM_CMONITORS), GetSystemMetrics(SM_SWAPBUTTON));
    return 0;
}

static int cmdIdle(void) {
    LASTINPUTINFO li = {sizeof li, 0};
    GetLastInputInfo(&li);
    putf("{\"ok\":true,\"tick\":%lu,\"lastinput\":%lu}", (unsigned long)GetTickCount(),
         (unsigned long)li.dwTime);
    return 0;
}

/* Her record of the calls by which she took the foreground or activated a
 * window (runtime/win32/activations.h): the probe makes the block at its
 * start, before she runs, and holds it for the session, so that it outlives
 * every start of hers. */
static ActivationRecord *activations;

static void keepActivations(void) {
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, 0, PAGE_READWRITE, 0, sizeof(ActivationRecord),
                                  ActivationRecordName);
    if (m)
        activations = (ActivationRecord *)MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ActivationRecord));
}

static int cmdActivations(void) {
    if (!activations)
        return failf("no activation record");
    LONG n = activations->count;
    putf("{\"ok\":true,\"count\":%ld,\"entries\":[", (long)n);
    for (LONG i = 0; i < n && i < ActivationRecordEntries; i++) {
        const ActivationEntry *e = &activations->entries[i];
        putf("%s{\"process\":%lu,\"tick\":%lu,\"call\":%ld,\"window\":%ld,\"front\":%ld,"
             "\"answering\":%ld,\"input\":%ld,\"first\":%ld}", i ? "," : "", (unsigned long)e->process,
             (unsigned long)e->tick, (long)e->call, (long)e->window, (long)e->front, (long)e->answering,
             (long)e->input, (long)e->first);
    }
    puts_("]}");
    return 0;
}

static int cmdForeground(void) {
    puts_("{\"ok\":true,");
    putHwnd("hwnd", GetForegroundWindow());
    puts_("}");
    return 0;
}

/* ---- other windows: the probe's own test windows and any window ---------- */

/* `latemove`: a press on the window's client area hands it to the system's
 * move loop this many ms late, as a program does that is slow to take a
 * press; 0 for none. */
static DWORD lateMoveMs;

static LRESULT CALLBACK testWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN && lateMoveMs > 0) {
        Sleep(lateMoveMs);
        SendMessageW(h, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    }
    if (msg == WM_DESTROY) {
        /* One-shot `open`, `fullscreen` and `tray` end with their window,
         * and a tray icon of the window with them. */
        NOTIFYICONDATAW icon;
        memset(&icon, 0, sizeof icon);
        icon.cbSize = sizeof icon;
        icon.hWnd = h;
        icon.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &icon);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

static void registerTestWindow(void) {
    static int registered;
    if (!registered) {
        WNDCLASSW wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = testWindowProc;
        wc.hInstance = GetModuleHandleW(0);
        wc.hCursor = LoadCursorW(0, (LPCWSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = L"ProbeTestWindow";
        RegisterClassW(&wc);
        registered = 1;
    }
}

static HWND openTestWindow(long x, long y, long w, long h, const char *title) {
    registerTestWindow();
    wchar_t wt[256];
    MultiByteToWideChar(CP_UTF8, 0, title ? title : "Probe window", -1, wt, 256);
    HWND win = CreateWindowExW(0, L"ProbeTestWindow", wt, WS_OVERLAPPEDWINDOW, (int)x, (int)y, (int)w,
                               (int)h, 0, 0, GetModuleHandleW(0), 0);
    if (win) {
        ShowWindow(win, SW_SHOWNORMAL);
        SetForegroundWindow(win);
        UpdateWindow(win);
        pump(50);
    }
    return win;
}

static int cmdOpen(long x, long y, long w, long h, const char *title) {
    HWND win = openTestWindow(x, y, w, h, title);
    if (!win)
        return failf("can't open a window (error %lu)", (unsigned long)GetLastError());
    puts_("{\"ok\":true,\"window\":{");
    putWindowFields(win);
    puts_("}}");
    return 0;
}

/* What a fullscreen program puts up: a popup without a frame exactly as large
 * as its monitor, in front. */
static int cmdFullscreen(long x, long y, int topmost) {
    POINT p = {(LONG)x, (LONG)y};
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTOPRIMARY), &mi))
        return failf("no monitor at %ld, %ld", x, y);
    registerTestWindow();
    RECT r = mi.rcMonitor;
    HWND win = CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"ProbeTestWindow", L"Fullscreen", WS_POPUP,
                               r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0,
                               GetModuleHandleW(0), 0);
    if (!win)
        return failf("can't open a window (error %lu)", (unsigned long)GetLastError());
    ShowWindow(win, SW_SHOWNORMAL);
    SetForegroundWindow(win);
    UpdateWindow(win);
    pump(50);
    puts_("{\"ok\":true,\"window\":{");
    putWindowFields(win);
    puts_("}}");
    return 0;
}

static int cmdTray(void) {
    registerTestWindow();
    HWND win = CreateWindowExW(0, L"ProbeTestWindow", L"Probe tray", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0,
                               GetModuleHandleW(0), 0);
    if (!win)
        return failf("can't open a window (error %lu)", (unsigned long)GetLastError());
    NOTIFYICONDATAW icon;
    memset(&icon, 0, sizeof icon);
    icon.cbSize = sizeof icon;
    icon.hWnd = win;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP;
    icon.hIcon = LoadIconW(0, (LPCWSTR)IDI_APPLICATION);
    wcscpy(icon.szTip, L"Probe");
    if (!Shell_NotifyIconW(NIM_ADD, &icon))
        return failf("no tray icon");
    puts_("{\"ok\":true,\"window\":{");
    putWindowFields(win);
    puts_("}}");
    return 0;
}

typedef HRESULT(WINAPI *GetDpiForMonitorFn)(HMONITOR, int, UINT *, UINT *);

static BOOL CALLBACK listMonitor(HMONITOR m, HDC dc, LPRECT r, LPARAM lp) {
    (void)dc;
    (void)r;
    GetDpiForMonitorFn dpiOf = (GetDpiForMonitorFn)lp;
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(m, &mi);
    UINT dx = 0, dy = 0;
    if (dpiOf == 0 || dpiOf(m, 0 /* MDT_EFFECTIVE_DPI */, &dx, &dy) != S_OK)
        dx = 0;
    puts_(firstItem ? "{" : ",{");
    firstItem = 0;
    putRect("rect", mi.rcMonitor);
    puts_(",");
    putRect("work", mi.rcWork);
    putf(",\"primary\":%d,\"dpi\":%u}", (mi.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0, dx);
    return TRUE;
}

static int cmdMonitors(void) {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    GetDpiForMonitorFn dpiOf = shcore ? (GetDpiForMonitorFn)(void *)GetProcAddress(shcore, "GetDpiForMonitor") : 0;
    puts_("{\"ok\":true,\"monitors\":[");
    firstItem = 1;
    EnumDisplayMonitors(0, 0, listMonitor, (LPARAM)dpiOf);
    puts_("]}");
    return 0;
}

static int cmdPlace(HWND h, long x, long y, long w, long hh) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (w <= 0 || hh <= 0)
        flags |= SWP_NOSIZE;
    SetWindowPos(h, 0, (int)x, (int)y, (int)w, (int)hh, flags);
    pump(30);
    return cmdWindow(h);
}

static int cmdShow(HWND h, const char *how) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    int cmd = SW_SHOW;
    if (strcmp(how, "max") == 0) cmd = SW_MAXIMIZE;
    else if (strcmp(how, "min") == 0) cmd = SW_MINIMIZE;
    else if (strcmp(how, "restore") == 0) cmd = SW_RESTORE;
    else if (strcmp(how, "hide") == 0) cmd = SW_HIDE;
    else if (strcmp(how, "normal") == 0) cmd = SW_SHOWNORMAL;
    else if (strcmp(how, "noactivate") == 0) cmd = SW_SHOWNOACTIVATE;
    else if (strcmp(how, "show") != 0) return failf("unknown show %s", how);
    /* ShowWindowAsync for another thread's window, so a busy owner can't
     * block the probe. */
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId())
        ShowWindow(h, cmd);
    else
        ShowWindowAsync(h, cmd);
    pump(50);
    return cmdWindow(h);
}

static int cmdFront(HWND h) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(h);
    pump(30);
    return cmdForeground();
}

static int cmdClose(HWND h) {
    if (!IsWindow(h))
        return failf("no window %lu", (unsigned long)(ULONG_PTR)h);
    PostMessageW(h, WM_CLOSE, 0, 0);
    pump(30);
    puts_("{\"ok\":true}");
    return 0;
}

static int cmdSend(HWND h, UINT msg, WPARAM wp, LPARAM lp, int post) {
    if (post) {
        BOOL ok = PostMessageW(h, msg, wp, lp);
        putf("{\"ok\":%s}", ok ? "true" : "false");
        return ok ? 0 : 1;
    }
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 3000, &r))
        return failf("no answer");
    putf("{\"ok\":true,\"result\":%lld}", (long long)(LONG_PTR)r);
    return 0;
}

/* A plain tone through the default sound device, so a test can show that
 * sound from a Wine program reaches the test's sound file. */
static int cmdTone(long ms) {
    WAVEFORMATEX f;
    memset(&f, 0, sizeof f);
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 44100;
    HWAVEOUT wo;
    if (waveOutOpen(&wo, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return failf("no sound device");
    long n = 22050 * ms / 1000;
    short *pcm = (short *)malloc((size_t)n * 2);
    for (long i = 0; i < n; i++)
        pcm[i] = (short)(12000 * sin(i * 2 * 3.14159265 * 440 / 22050));
    WAVEHDR hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.lpData = (LPSTR)pcm;
    hdr.dwBufferLength = (DWORD)n * 2;
    waveOutPrepareHeader(wo, &hdr, sizeof hdr);
    waveOutWrite(wo, &hdr, sizeof hdr);
    DWORD end = GetTickCount() + (DWORD)ms + 3000;
    while (!(hdr.dwFlags & WHDR_DONE) && (long)(end - GetTickCount()) > 0)
        pump(10);
    waveOutUnprepareHeader(wo, &hdr, sizeof hdr);
    waveOutClose(wo);
    free(pcm);
    putf("{\"ok\":true,\"done\":%d}", (hdr.dwFlags & WHDR_DONE) ? 1 : 0);
    return 0;
}

/* ---- dispatch ------------------------------------------------------------- */

#define NEED(n) do { if (argc < (n)) return failf("%s needs %d arguments", argv[0], (n) - 1); } while (0)
#define OPT(i, d) (argc > (i) ? argv[i] : (d))

static int dispatch(int argc, char **argv) {
    const char *c = argv[0];
    if (strcmp(c, "windows") == 0) return cmdWindows();
    if (strcmp(c, "window") == 0) { NEED(2); return cmdWindow(argHwnd(argv[1])); }
    if (strcmp(c, "controls") == 0) { NEED(2); return cmdControls(argHwnd(argv[1])); }
    if (strcmp(c, "menus") == 0) return cmdMenus();
    if (strcmp(c, "menu-of") == 0) {
        NEED(3);
        return cmdMenuOf(argHwnd(argv[1]), (HMENU)(ULONG_PTR)strtoull(argv[2], 0, 0));
    }
    if (strcmp(c, "datetime") == 0) { NEED(2); return cmdDateTime(argHwnd(argv[1])); }
    if (strcmp(c, "resources") == 0) { NEED(2); return cmdResources(argHwnd(argv[1])); }
    if (strcmp(c, "modules") == 0) { NEED(2); return cmdModules((DWORD)strtoul(argv[1], 0, 0)); }
    if (strcmp(c, "hold") == 0) {
        NEED(3);
        return cmdHold(argv[1], argv[2], argc > 3 && strcmp(argv[3], "lock") == 0);
    }
    if (strcmp(c, "release") == 0) return cmdRelease();
    if (strcmp(c, "pointer") == 0) return cmdPointer();
    if (strcmp(c, "move") == 0) { NEED(3); return cmdMove(argLong(argv[1]), argLong(argv[2])); }
    if (strcmp(c, "down") == 0 || strcmp(c, "up") == 0) {
        NEED(3);
        return cmdButton(argLong(argv[1]), argLong(argv[2]), OPT(3, "left"), c[0] == 'd');
    }
    if (strcmp(c, "click") == 0) { NEED(3); return cmdClick(argLong(argv[1]), argLong(argv[2]), OPT(3, "left"), 1); }
    if (strcmp(c, "dblclick") == 0) { NEED(3); return cmdClick(argLong(argv[1]), argLong(argv[2]), OPT(3, "left"), 2); }
    if (strcmp(c, "drag") == 0) {
        NEED(5);
        return cmdDrag(argLong(argv[1]), argLong(argv[2]), argLong(argv[3]), argLong(argv[4]), OPT(5, "left"),
                       argLong(OPT(6, "10")), argLong(OPT(7, "20")));
    }
    if (strcmp(c, "keys") == 0) return cmdKeys(argc - 1, argv + 1);
    if (strcmp(c, "keydown") == 0) { NEED(2); return cmdKeyState(argv[1], 0); }
    if (strcmp(c, "keyup") == 0) { NEED(2); return cmdKeyState(argv[1], 1); }
    if (strcmp(c, "type") == 0) { NEED(2); return cmdType(argv[1]); }
    if (strcmp(c, "pixel") == 0) { NEED(3); return cmdPixel(argLong(argv[1]), argLong(argv[2])); }
    if (strcmp(c, "grab") == 0) {
        NEED(5);
        return cmdGrab(argLong(argv[1]), argLong(argv[2]), argLong(argv[3]), argLong(argv[4]));
    }
    if (strcmp(c, "screen") == 0) return cmdScreen();
    if (strcmp(c, "idle") == 0) return cmdIdle();
    if (strcmp(c, "foreground") == 0) return cmdForeground();
    if (strcmp(c, "activations") == 0) return cmdActivations();
    if (strcmp(c, "open") == 0) {
        NEED(5);
        return cmdOpen(argLong(argv[1]), argLong(argv[2]), argLong(argv[3]), argLong(argv[4]), OPT(5, 0));
    }
    if (strcmp(c, "latemove") == 0) {
        NEED(7);
        lateMoveMs = (DWORD)argLong(argv[6]);
        return cmdOpen(argLong(argv[1]), argLong(argv[2]), argLong(argv[3]), argLong(argv[4]), argv[5]);
    }
    if (strcmp(c, "fullscreen") == 0) {
        NEED(3);
        return cmdFullscreen(argLong(argv[1]), argLong(argv[2]), strcmp(OPT(3, ""), "topmost") == 0);
    }
    if (strcmp(c, "monitors") == 0) return cmdMonitors();
    if (strcmp(c, "tray") == 0) return cmdTray();
    if (strcmp(c, "place") == 0) {
        NEED(4);
        return cmdPlace(argHwnd(argv[1]), argLong(argv[2]), argLong(argv[3]), argLong(OPT(4, "0")),
                        argLong(OPT(5, "0")));
    }
    if (strcmp(c, "show") == 0) { NEED(3); return cmdShow(argHwnd(argv[1]), argv[2]); }
    if (strcmp(c, "front") == 0) { NEED(2); return cmdFront(argHwnd(argv[1])); }
    if (strcmp(c, "close") == 0) { NEED(2); return cmdClose(argHwnd(argv[1])); }
    if (strcmp(c, "send") == 0 || strcmp(c, "post") == 0) {
        NEED(3);
        return cmdSend(argHwnd(argv[1]), (UINT)strtoul(argv[2], 0, 0), (WPARAM)strtoull(OPT(3, "0"), 0, 0),
                       (LPARAM)strtoll(OPT(4, "0"), 0, 0), c[0] == 'p');
    }
    if (strcmp(c, "sleep") == 0) {
        NEED(2);
        pump((DWORD)argLong(argv[1]));
        puts_("{\"ok\":true}");
        return 0;
    }
    if (strcmp(c, "tone") == 0) { NEED(2); return cmdTone(argLong(argv[1])); }
    if (strcmp(c, "ping") == 0) {
        putf("{\"ok\":true,\"pid\":%lu}", (unsigned long)GetCurrentProcessId());
        return 0;
    }
    return failf("unknown command %s", c);
}

/* ---- serve: a reader thread hands over lines, the main thread pumps the
 * messages of the probe's own windows while it waits for the next one. ---- */

static char lineBuf[65536];
static HANDLE lineReady, lineTaken;
static volatile LONG inputEnded;

static DWORD WINAPI readerThread(void *p) {
    (void)p;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    static char pending[65536];
    size_t have = 0;
    for (;;) {
        char *nl = (char *)memchr(pending, '\n', have);
        if (nl == 0) {
            DWORD got = 0;
            if (have >= sizeof pending - 1 || !ReadFile(in, pending + have, (DWORD)(sizeof pending - 1 - have), &got, 0) ||
                got == 0) {
                InterlockedExchange(&inputEnded, 1);
                SetEvent(lineReady);
                return 0;
            }
            have += got;
            continue;
        }
        size_t n = (size_t)(nl - pending);
        memcpy(lineBuf, pending, n);
        lineBuf[n] = 0;
        if (n > 0 && lineBuf[n - 1] == '\r')
            lineBuf[n - 1] = 0;
        memmove(pending, nl + 1, have - n - 1);
        have -= n + 1;
        SetEvent(lineReady);
        WaitForSingleObject(lineTaken, INFINITE);
    }
}

static int serve(void) {
    keepActivations();
    lineReady = CreateEventW(0, FALSE, FALSE, 0);
    lineTaken = CreateEventW(0, FALSE, FALSE, 0);
    CreateThread(0, 0, readerThread, 0, 0, 0);
    for (;;) {
        DWORD w = MsgWaitForMultipleObjects(1, &lineReady, FALSE, INFINITE, QS_ALLINPUT);
        if (w == WAIT_OBJECT_0 + 1) {
            MSG m;
            while (PeekMessageW(&m, 0, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT)
                    continue;  /* a closed test window doesn't end the server */
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            continue;
        }
        if (inputEnded)
            break;
        char *argv[64];
        int argc = 0;
        for (char *p = lineBuf; p && argc < 64;) {
            argv[argc++] = p;
            char *tab = strchr(p, '\t');
            if (tab)
                *tab++ = 0;
            p = tab;
        }
        int quit = argc > 0 && strcmp(argv[0], "quit") == 0;
        if (quit)
            puts_("{\"ok\":true}");
        else if (argc == 0 || argv[0][0] == 0)
            failf("empty command");
        else
            dispatch(argc, argv);
        flushAnswer();
        SetEvent(lineTaken);
        if (quit)
            break;
    }
    if (hook)
        UnhookWindowsHookEx(hook);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        failf("usage: probe COMMAND ARG... | probe serve");
        flushAnswer();
        return 2;
    }
    if (strcmp(argv[1], "serve") == 0)
        return serve();
    int rc = dispatch(argc - 1, argv + 1);
    flushAnswer();
    if (rc == 0 && (strcmp(argv[1], "open") == 0 || strcmp(argv[1], "latemove") == 0 ||
                    strcmp(argv[1], "fullscreen") == 0 || strcmp(argv[1], "tray") == 0)) {
        /* A one-shot window lives until it is closed. */
        MSG m;
        while (GetMessageW(&m, 0, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (hook)
        UnhookWindowsHookEx(hook);
    return rc;
}
