/* The probe's hook DLL. Installed as a global WH_CALLWNDPROC hook, Wine loads
 * it into every process that receives a sent message; when the message is
 * the probe's registered query, it reads the menu or control that the probe
 * asked about from inside that process, where those objects live, and
 * leaves the answer in the shared block. Any other message passes by. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <stdio.h>
#include <string.h>

#include "probe_shared.h"

static char *buf;
static size_t len, cap;

static void put(const char *s) {
    size_t n = strlen(s);
    if (len + n + 1 > cap)
        return;  /* an answer too long is cut short, never overrun */
    memcpy(buf + len, s, n);
    len += n;
    buf[len] = 0;
}

static void putJsonW(const wchar_t *w) {
    char u[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, u, sizeof u, 0, 0);
    if (n <= 0)
        u[0] = 0;
    put("\"");
    for (const unsigned char *p = (const unsigned char *)u; *p; p++) {
        char e[8];
        if (*p == '"' || *p == '\\') {
            e[0] = '\\';
            e[1] = (char)*p;
            e[2] = 0;
        } else if (*p < 0x20) {
            snprintf(e, sizeof e, "\\u%04x", *p);
        } else {
            e[0] = (char)*p;
            e[1] = 0;
        }
        put(e);
    }
    put("\"");
}

static void putMenuItems(HMENU menu, HWND popup) {
    char t[256];
    snprintf(t, sizeof t, "\"menu\":%lu,\"items\":[", (unsigned long)(ULONG_PTR)menu);
    put(t);
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; i++) {
        wchar_t text[512] = L"";
        MENUITEMINFOW mi;
        memset(&mi, 0, sizeof mi);
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        mi.dwTypeData = text;
        mi.cch = 511;
        if (!GetMenuItemInfoW(menu, (UINT)i, TRUE, &mi))
            continue;
        RECT r = {0, 0, 0, 0};
        if (popup)
            GetMenuItemRect(0, menu, (UINT)i, &r);
        snprintf(t, sizeof t,
                 "%s{\"index\":%d,\"id\":%u,\"separator\":%d,\"checked\":%d,\"disabled\":%d,"
                 "\"highlighted\":%d,\"submenu\":%lu,\"rect\":[%ld,%ld,%ld,%ld],\"text\":",
                 i ? "," : "", i, mi.wID, (mi.fType & MFT_SEPARATOR) ? 1 : 0, (mi.fState & MFS_CHECKED) ? 1 : 0,
                 (mi.fState & MFS_DISABLED) ? 1 : 0, (mi.fState & MFS_HILITE) ? 1 : 0,
                 (unsigned long)(ULONG_PTR)mi.hSubMenu, (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
        put(t);
        putJsonW((mi.fType & MFT_SEPARATOR) ? L"" : text);
        put("}");
    }
    put("]");
}

/* What the process holds, counted from inside it: Wine answers
 * GetGuiResources with 0. Handle values whose high word is 0 stand for any
 * generation of their slot, in Wine's GDI and USER handle tables alike, so
 * asking about every low word finds every live object of a kind. */
static int countWindows;

static BOOL CALLBACK countChild(HWND h, LPARAM lp) {
    (void)h;
    (void)lp;
    countWindows++;
    return TRUE;
}

static BOOL CALLBACK countTopLevel(HWND h, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == (DWORD)lp) {
        countWindows++;
        EnumChildWindows(h, countChild, 0);
    }
    return TRUE;
}

static void putResources(void) {
    static const char *names[] = {"", "pen", "brush", "dc", "metadc", "palette", "font", "bitmap",
                                  "region", "metafile", "memdc", "extpen", "enhmetadc", "enhmetafile",
                                  "colorspace"};
    int byType[15] = {0};
    int gdi = 0;
    for (unsigned v = 1; v < 0x10000; v++) {
        DWORD t = GetObjectType((HGDIOBJ)(ULONG_PTR)v);
        if (t > 0 && t < 15) {
            byType[t]++;
            gdi++;
        }
    }
    int menus = 0;
    for (unsigned v = 1; v < 0x10000; v++)
        if (IsMenu((HMENU)(ULONG_PTR)v))
            menus++;
    countWindows = 0;
    EnumWindows(countTopLevel, (LPARAM)GetCurrentProcessId());
    PROCESS_MEMORY_COUNTERS pm;
    memset(&pm, 0, sizeof pm);
    pm.cb = sizeof pm;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &pm, sizeof pm);
    char t[256];
    snprintf(t, sizeof t, "\"gdi\":%d,\"windows\":%d,\"menus\":%d,\"workingset\":%lu,"
             "\"pagefile\":%lu,\"gdi_types\":{", gdi, countWindows, menus,
             (unsigned long)pm.WorkingSetSize, (unsigned long)pm.PagefileUsage);
    put(t);
    int first = 1;
    for (int i = 1; i < 15; i++) {
        if (byType[i] == 0)
            continue;
        snprintf(t, sizeof t, "%s\"%s\":%d", first ? "" : ",", names[i], byType[i]);
        put(t);
        first = 0;
    }
    put("}");
}

static void answer(ProbeShared *s) {
    buf = s->answer;
    len = 0;
    cap = sizeof s->answer;
    buf[0] = 0;
    HWND subject = (HWND)(ULONG_PTR)s->subject;
    char t[256];
    switch (s->kind) {
    case ProbeAskMenu: {
        HMENU menu = (HMENU)SendMessageW(subject, MN_GETHMENU, 0, 0);
        if (menu == 0 || !IsMenu(menu)) {
            put("\"menu\":0,\"items\":[]");
            break;
        }
        putMenuItems(menu, subject);
        break;
    }
    case ProbeAskMenuHandle:
        if (!IsMenu((HMENU)subject)) {
            put("\"menu\":0,\"items\":[]");
            break;
        }
        putMenuItems((HMENU)subject, 0);
        break;
    case ProbeAskDateTime: {
        SYSTEMTIME st;
        memset(&st, 0, sizeof st);
        LRESULT r = SendMessageW(subject, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
        wchar_t text[256] = L"";
        GetWindowTextW(subject, text, 256);
        snprintf(t, sizeof t, "\"valid\":%d,\"time\":[%u,%u,%u,%u,%u,%u],\"text\":", r == GDT_VALID ? 1 : 0,
                 st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
        put(t);
        putJsonW(text);
        break;
    }
    case ProbeAskResources:
        putResources();
        break;
    default:
        put("\"unknown\":1");
        break;
    }
}

static UINT queryMessage;

__declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const CWPSTRUCT *cwp = (const CWPSTRUCT *)lp;
        if (queryMessage == 0)
            queryMessage = RegisterWindowMessageW(ProbeQueryMessageName);
        if (cwp->message == queryMessage) {
            HANDLE map = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, ProbeSharedName);
            if (map) {
                ProbeShared *s = (ProbeShared *)MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ProbeShared));
                if (s) {
                    answer(s);
                    InterlockedExchange(&s->answered, 1);
                    UnmapViewOfFile(s);
                }
                CloseHandle(map);
            }
        }
    }
    return CallNextHookEx(0, code, wp, lp);
}

BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, void *reserved) {
    (void)inst;
    (void)reason;
    (void)reserved;
    return TRUE;
}
