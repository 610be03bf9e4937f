// The main loop: one pass every 5 ms, and what each event and menu item does.
#include "app/app.h"

#include "app/rest.h"
#include "base/state.h"
#include "base/tick.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/sys.h"
#include "ui/ui.h"

// One pass: take at most one event, let every step look at the clock in the
// order in which they depend on each other, act on the event, draw if a step
// asked for it, rest.
void RunPass() {
    S.Event = SysPollEvent(&S.EventSource, &S.EventArg, &S.EventTime);  // at most one a pass
    StepClock();                   // the hour and midnight, which presence and speech read
    if (S.Snap == 1)
        StepPlacement();           // follow the foreground window before anything speaks
    StepFullscreen();              // hides her behind a fullscreen program, where placement put her
    StepPresence();                // new input may schedule a greeting for speech below
    StepAlarm();                   // the alarm overrides the pause before speech looks
    StepMenus();                   // the alarm's end shows in the menus before one opens
    StepTrayIcon();                // the tray icon again while the shell has not taken it
    StepSpeech();                  // starts or ends a clip; alone calls PlayClip
    StepLipSync();                 // mouth toggles of the clip that speech just started
    StepBlink();                   // after speech, so a new eye hold acts on this pass
    StepMascotMenu();              // her short menu while the secondary button is held
    DispatchEvent();               // the event taken at the top of the pass
    StepDragEnd();                 // a drag the window manager ended late, saved where it ended
    StepPlaceWatch();              // just shown, she stays where she was put, whoever moved her
    StepSaveSettings();            // a save another program held up, tried again without waiting
    StepSoundDevice();             // the sound device open only ahead of, during and just after a clip
    if (S.Redraw == 1 && S.Hidden == 0) {  // at most one frame, only when asked and seen
        ComposeFrame(S.EyeFrame, S.MouthFrame);
        S.Redraw = 0;
    }
    Rest(5);                       // keeps an idle mascot nearly free, and a pass 5 ms long
}

void RunMainLoop() {
    do
        RunPass();
    while (S.Quit != 1);
}

static void ChooseItem(int32_t item);

// Notes when it opened: a press made before then has had its answer. The
// choice is acted on as the menu closes, before any step looks at the clock
// again: a clip that fell due while the user was in the menu must not start
// ahead of the "Stop Alert" or "Mute Nopi" she chose.
static void ShowMenu(int32_t menu, int32_t owner) {
    S.MenuShownAt = (int32_t)(uint32_t)SysTick();
    S.MenuShown = 1;
    OpenSoundAhead();
    int32_t item = SysShowMenu(menu, owner);
    if (item >= 0)
        ChooseItem(item);
}

// The secondary button as it is now, or as it was when the press this pass
// took was made: the read of the button can lag behind a press whose
// message is already in hand, and her menu would then miss it. A press that
// waited behind her activation may already have had its menu, though.
// Held now counts only once its press has been taken: the read can also be
// ahead of the press's message, and a menu opened then would meet the press
// in its own loop, where a press that does not lie on the menu ends it.
static bool SecondaryHeld() {
    bool down = SysSecondaryButtonDown() == 1;
    if (S.Event == RightButtonDown)
        S.SecondaryPressTaken = 1;
    else if (!down)
        S.SecondaryPressTaken = 0;
    if (down && S.SecondaryPressTaken == 1)
        return true;
    if (S.Event != RightButtonDown)
        return false;
    bool answered = S.MenuShown == 1 && S.EventTime != 0 &&
                    (int32_t)((uint32_t)S.EventTime - (uint32_t)S.MenuShownAt) <= 0;
    return !answered;
}

// Her short menu belongs to a press on her: while she is the foreground
// window, a right press on the tray icon or on a window that takes no
// activation must still open what was pressed, not her menu.
void StepMascotMenu() {
    WindowRef her = SysWindowHandle(MascotWindow);
    if (SecondaryHeld() && SysForegroundWindow() == her && SysWindowUnderPointer() == her) {
        ShowMenu(MascotMenu, MascotWindow);
        SysReturnKeyboard();   // her menu may have taken the press itself
    }
}

// Both toggles decide by the check mark in the tray menu, which RebuildMenus
// keeps equal to the flag, and switch both menus together.
static int32_t ToggleItem(int32_t item) {
    int32_t on = SysMenuChecked(TrayMenu, item) == 1 ? 0 : 1;
    SysSetMenuCheck(TrayMenu, item, on);
    SysSetMenuCheck(MascotMenu, item, on);
    return on;
}

static void ChooseItem(int32_t item) {
    switch (item) {
    case ItemMute:
        if (ToggleItem(ItemMute) == 1) {
            S.Muted = 1;
            FallSilent();
        } else {
            S.Muted = 0;
        }
        break;
    case ItemFight:
        S.FightMode = ToggleItem(ItemFight);
        break;
    case ItemAlert:
        // "Stop Alert" cancels: an alarm that has not rung yet must not ring
        // once on its way out, muted or not.
        if (S.AlertAt > 0)
            ClearAlert();
        else
            RunAlertDialog();
        break;
    case ItemAlertTime:
        RunAlertDialog();
        break;
    case ItemOptions:
        if (S.Snap == 1)
            SysHideWindow(MascotWindow);
        RunOptionsDialog();
        break;
    case ItemAbout:
        SysShowWindow(AboutWindow);
        break;
    case ItemQuit:
        S.Quit = 1;
        break;
    default:
        break;
    }
}

// The system's move loop ends when the button comes up. Under an X window
// manager the move is the manager's, and her window's place reaches us only
// with the manager's last word on it, which on a loaded machine comes after
// the loop has seen the button up and the drag's save was written: the file
// would keep where she stood before the drag. So for a while after a drag,
// while she stands at home, a window that her anchor does not account for
// is the drag ending late: it is saved again, and the watch goes on from
// there. Nothing else moves her at home without moving the anchor too, and
// on Windows the loop itself leaves her where she was dropped.
constexpr int64_t DragWatchMs = 2000;

// A drag that moved her gives her home; a press that did not gives nothing.
static void DragAndSave() {
    if (StandsAtAnchor()) {
        OpenSoundAhead();
        PointI was = SysWindowPos(MascotWindow);
        SysDragMascot(S.Event == RightButtonDown ? 1 : 0);
        PointI at = SysWindowPos(MascotWindow);
        if (at.x != was.x || at.y != was.y)
            S.SettingsGiven |= GivenAnchor;
        SaveSettings();
        StandAtHome();   // where that home keeps her window, should the drop hang off a display
        S.DragWatchUntil = TickAdd(SysTick(), DragWatchMs);
    }
}

void StepDragEnd() {
    if (TickDue(SysTick(), S.DragWatchUntil) || !StandsAtAnchor())
        return;
    PointI at = SysWindowPos(MascotWindow);
    PointI home = HomePos();
    if (at.x == home.x && at.y == home.y)
        return;
    S.SettingsGiven |= GivenAnchor;
    SaveSettings();
    StandAtHome();
    S.DragWatchUntil = TickAdd(SysTick(), DragWatchMs);
}

void DispatchEvent() {
    switch (S.Event) {
    case CloseRequested:
        SysHideWindow(AboutWindow);     // no window of hers ever closes this way
        break;
    case TrayClicked:
        if (S.EventArg == 0 || S.EventArg == 1)
            ShowMenu(TrayMenu, AboutWindow);
        break;
    case MenuChosen:
        ChooseItem(S.EventArg);
        break;
    case LeftButtonDown:
    case RightButtonDown:
        DragAndSave();
        SysReturnKeyboard();       // the press is answered, her menu included
        break;
    case DpiChanged:
        if (S.EventSource == MascotWindow)
            RescaleTo(S.EventArg);
        break;
    default:
        break;
    }
}
