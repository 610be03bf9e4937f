// Her two popup menus, built from the alarm and the two toggles.
#include "ui/ui.h"

#include "base/state.h"
#include "runtime/convert.h"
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
