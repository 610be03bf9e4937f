// Her two popup menus, built from the alarm and the two toggles.
#include "ui/ui.h"

#include "base/convert.h"
#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

std::string AlertItemText(int64_t alertAt) { return FormatDate("> %hh:%ii %dd.%mm.%yy", alertAt); }

void RebuildMenus() {
    S.MenusStale = 0;
    std::string alertTime = AlertItemText(S.AlertAt);
    MenuEntry tray[9];
    int32_t n = 0;
    tray[n++] = MenuEntry{ItemMute, "Mute Nopi", S.Muted == 1};
    tray[n++] = MenuEntry{ItemFight, "Fight Mode", S.FightMode == 1};
    tray[n++] = MenuEntry{-1, "", 0};
    if (S.AlertAt > 0) {
        tray[n++] = MenuEntry{ItemAlert, "Stop Alert", 0};
        tray[n++] = MenuEntry{ItemAlertTime, alertTime.c_str(), 0};
    } else {
        tray[n++] = MenuEntry{ItemAlert, "Set Alert", 0};
    }
    tray[n++] = MenuEntry{ItemOptions, "Options", 0};
    tray[n++] = MenuEntry{ItemAbout, "About", 0};
    tray[n++] = MenuEntry{-1, "", 0};
    tray[n++] = MenuEntry{ItemQuit, "Quit", 0};
    SysBuildMenu(TrayMenu, tray, n);
    MenuEntry mascot[2] = {{ItemMute, "Mute Nopi", S.Muted == 1},
                           {ItemFight, "Fight Mode", S.FightMode == 1}};
    SysBuildMenu(MascotMenu, mascot, 2);
}

void StepMenus() {
    if (S.MenusStale == 1)
        RebuildMenus();
}

// Without the tray icon Options, Alert, About and Quit are out of reach, and
// a first add that the shell did not take (started at logon, before the
// shell is ready or while it is too busy to answer) is never followed by
// the shell's word that it made its notification area. So the icon is
// tried again until the shell holds it, soon at first and then less often:
// a shell too busy to answer keeps a try waiting for seconds, and she does
// nothing else meanwhile.
constexpr int32_t TrayRetryFirstMs = 1000;
constexpr int32_t TrayRetryMostMs = 16000;

void AddTrayIcon() {
    if (SysAddTrayIcon(AboutWindow, TrayIconImage, "Nopi") == 1)
        S.TrayRetryMs = 0;
    else
        S.TrayRetryMs = S.TrayRetryMs == 0 ? TrayRetryFirstMs
                        : S.TrayRetryMs >= TrayRetryMostMs / 2 ? TrayRetryMostMs
                                                               : 2 * S.TrayRetryMs;
    S.NextTrayAddAt = TickAdd(SysTick(), S.TrayRetryMs);
}

void StepTrayIcon() {
    if (SysTrayIconShown() == 0 && TickDue(SysTick(), S.NextTrayAddAt))
        AddTrayIcon();
}
