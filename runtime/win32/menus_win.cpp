// Popup menus by number and the tray icon.
#include "runtime/win32/rt.h"

#include <shellapi.h>
#include <string.h>

#include "runtime/win32/activations.h"

static struct {
    HMENU menus[MenuCount];
    int32_t trayWindow;     // window that hosts the tray icon, -1 = none
    int32_t trayImage;
    char trayTip[64];
    int32_t trayShown;      // 1 while the shell holds the icon, as far as we know
} M = {{}, -1, 0, "", 0};

HMENU RtMenu(int32_t number) { return RtByNumber(M.menus, number); }

void SysBuildMenu(int32_t menu, const MenuEntry* entries, int32_t count) {
    if (menu < 0 || menu >= MenuCount)
        return;
    if (M.menus[menu] != 0)
        DestroyMenu(M.menus[menu]);
    HMENU m = CreatePopupMenu();
    M.menus[menu] = m;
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

// The choice comes back from the call itself rather than as a posted
// WM_COMMAND: events raised while the menu was open would be polled before
// that message, a pass each, and a clip that fell due meanwhile would start
// before a "Stop Alert" or "Mute Nopi" the user had already chosen.
int32_t SysShowMenu(int32_t menu, int32_t ownerWindow) {
    HMENU m = RtMenu(menu);
    HWND owner = RtWindow(ownerWindow);
    if (m == 0 || owner == 0)
        return -1;
    POINT p;
    GetCursorPos(&p);
    RtNoteActivation(ActivationForeground, owner);
    SetForegroundWindow(owner);
    UINT chosen = (UINT)TrackPopupMenu(m, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                       p.x - 1, p.y - 1, 0, owner, 0);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageA(owner, WM_NULL, 0, 0);
    return chosen >= MenuCommandBase ? (int32_t)(chosen - MenuCommandBase) : -1;
}

typedef BOOL(WINAPI* ShellNotifyIconFn)(DWORD, NOTIFYICONDATAA*);

// The exe imports no shell32: an import is resolved before WinMain can set
// where DLLs may come from, and shell32's own imports would then be looked
// for beside the exe.
static BOOL ShellNotifyIcon(DWORD action, NOTIFYICONDATAA* data) {
    static ShellNotifyIconFn notify = 0;
    static int32_t tried = 0;
    if (!tried) {
        tried = 1;
        HMODULE m = RtLoadSystemLibrary(L"shell32.dll");
        if (m != 0)
            notify = (ShellNotifyIconFn)(void*)GetProcAddress(m, "Shell_NotifyIconA");
    }
    return notify != 0 ? notify(action, data) : FALSE;
}

// Adds the icon, with its picture, tooltip and callback, or removes it.
static BOOL NotifyTray(DWORD action) {
    HWND host = RtWindow(M.trayWindow);
    if (host == 0)
        return FALSE;
    NOTIFYICONDATAA nid;
    memset(&nid, 0, sizeof nid);
    nid.cbSize = sizeof nid;
    nid.hWnd = host;
    nid.uID = TrayIcon;
    if (action == NIM_ADD || action == NIM_MODIFY) {
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = TrayCallback;
        nid.hIcon = (HICON)RtImage(M.trayImage);
        lstrcpynA(nid.szTip, M.trayTip, sizeof nid.szTip);
    }
    return ShellNotifyIcon(action, &nid);
}

// Shell_NotifyIcon returns FALSE when the shell did not answer in time as
// well as when it refused (Microsoft's documentation of the function says
// only "TRUE if successful, or FALSE otherwise"), and a shell that answered
// late may hold the icon all the same: an add then fails for good, as the
// icon is there. The change of an icon succeeds only for one the shell
// holds, which tells the two apart.
static void AddIcon() {
    M.trayShown = NotifyTray(NIM_ADD) || NotifyTray(NIM_MODIFY) ? 1 : 0;
}

int32_t SysAddTrayIcon(int32_t window, int32_t image, const char* tip) {
    M.trayWindow = window;
    M.trayImage = image;
    lstrcpynA(M.trayTip, tip, sizeof M.trayTip);
    AddIcon();
    return M.trayShown;
}

int32_t SysTrayIconShown() { return M.trayShown; }

bool RtTrayRecreated(int32_t window) {
    if (window < 0 || window != M.trayWindow)
        return false;
    AddIcon();
    return true;
}

void RtTrayWindowClosing(int32_t window) {
    if (window >= 0 && window == M.trayWindow) {
        NotifyTray(NIM_DELETE);
        M.trayShown = 0;
    }
}

void RtStopMenus() {
    NotifyTray(NIM_DELETE);
    M.trayWindow = -1;
    M.trayShown = 0;
    for (int32_t i = 0; i < MenuCount; i++)
        if (M.menus[i] != 0) {
            DestroyMenu(M.menus[i]);
            M.menus[i] = 0;
        }
}
