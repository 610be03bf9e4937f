// The tray icon comes back when the notification area is made anew.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string.h>

#include "base/state.h"
#include "assets/assets.h"
#include "runtime/win32/rt.h"

// Asks the shell to change the icon: it agrees only for an icon it holds.
static bool IconPresent(HWND host) {
    NOTIFYICONDATAA nid;
    memset(&nid, 0, sizeof nid);
    nid.cbSize = sizeof nid;
    nid.hWnd = host;
    nid.uID = TrayIcon;
    nid.uFlags = NIF_TIP;
    strcpy(nid.szTip, "Nopi");
    return Shell_NotifyIconA(NIM_MODIFY, &nid) != 0;
}

static void Forget(HWND host) {
    NOTIFYICONDATAA nid;
    memset(&nid, 0, sizeof nid);
    nid.cbSize = sizeof nid;
    nid.hWnd = host;
    nid.uID = TrayIcon;
    Shell_NotifyIconA(NIM_DELETE, &nid);
}

TEST(TrayIcon, AddedAgainWhenTheTaskbarIsCreated) {
    SysStart();
    Blob icon = TrayIconData();
    ASSERT_EQ(SysCatchImage(TrayIconImage, icon.data, icon.size), 1);
    HWND about = (HWND)SysOpenWindow(AboutWindow, "About Nopi", 0, 0, 265, 102, WindowCaption | WindowTool, -1);
    HWND other = (HWND)SysOpenWindow(AlertWindow, "Nopi Alert", 0, 0, 200, 66, WindowCaption | WindowTool, -1);
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(SysAddTrayIcon(AboutWindow, TrayIconImage, "Nopi"), 1);
    ASSERT_TRUE(IconPresent(about));
    EXPECT_EQ(SysTrayIconShown(), 1);
    // A shell that answered an add too late holds the icon all the same,
    // and refuses a second add of it: that counts as taken.
    EXPECT_EQ(SysAddTrayIcon(AboutWindow, TrayIconImage, "Nopi"), 1);

    // The shell restarted: its new notification area knows no icon.
    Forget(about);
    ASSERT_FALSE(IconPresent(about));
    UINT created = RegisterWindowMessageA("TaskbarCreated");
    SendMessageA(other, created, 0, 0);
    EXPECT_FALSE(IconPresent(about)) << "only the host adds it";
    SendMessageA(about, created, 0, 0);
    EXPECT_TRUE(IconPresent(about));
    EXPECT_EQ(SysTrayIconShown(), 1);

    // Once the host is gone, nothing comes back.
    SysShutdown();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(SysTrayIconShown(), 0);
}
