// Start-up and shutdown, the portable part of the program's entry: one
// instance only, everything loaded and opened in the order each piece needs
// the ones before it, and a quiet exit. Nothing is ever shown as a message,
// and nothing is saved here but a save another program held up, which gets
// its last try at shutdown. The comments name the steps of start-up that
// app/app.h lists.
#include "app/app.h"

#include <string.h>

#include <string>

#include "assets/assets.h"
#include "base/random.h"
#include "base/state.h"
#include "base/tick.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/sys.h"
#include "ui/ui.h"

// Centred on the primary screen when no anchor is stored, with her
// window's bottom-left corner on the anchor that start-up then takes from
// the screen; else standing at it, however little of her that shows; then
// layered, a tool window, topmost.
static void OpenMascotWindow() {
    S.StartAnchor = S.Anchor;
    PointI at;
    if (NoAnchorStored(S.StartAnchor)) {
        PointI corner = CentredAnchor(SysPrimaryDisplaySize());
        at = PointI{corner.x, corner.y - S.WindowHeight};
    } else {
        at = HomePos();   // for Anchor, which StartAnchor is
    }
    SysOpenWindow(MascotWindow, "", at.x, at.y, S.WindowWidth, S.WindowHeight, WindowPopup, -1);
    S.PlacedAt = at;
    SysLayerWindow(MascotWindow);
}

int32_t StartUp() {
    memset(&S, 0, sizeof S);                                   // Record
    SysStart();
    strcpy(S.AppName, "Nopi");                                 // Name

    if (SysAnotherInstance(S.AppName) == 1)                    // Instance
        return 0;

    SysStartSound();                                           // Sound
    S.GdiplusToken = StartGdiplus(1, 0, 0, 0);                 // Graphics

    std::string version = ReadVersionInfo(SysModulePath().c_str(), 64, 0);   // Version
    strncpy(S.AppVersion, ReplaceDot20(version).c_str(), sizeof S.AppVersion - 1);

    LoadSettings();                                            // Settings
    // A logoff ends her as Quit never does: a save still held up gets the
    // same last try there, and nothing else is saved.
    SysOnSessionEnd(FinishSavingSettings);

    S.LayerBlend = BlendSpec{0, 0, 255, 1};                    // Blend (the arrays live in S)

    Blob about = AboutBitmapData(), tray = TrayIconData(), palette = PaletteBitmapData();  // Pictures
    SysCatchImage(AboutImage, about.data, about.size);
    SysCatchImage(TrayIconImage, tray.data, tray.size);
    SysCatchImage(PaletteImage, palette.data, palette.size);

    StartLoadingClips();                                       // Clips, decoded meanwhile
    S.Dpi = DpiAtAnchor();   // the scale of the display she will stand on
    StartLoadingModel(S.Model);                                // Model, decoded meanwhile
    OpenAboutWindow();                                         // About

    AddTrayIcon();                                             // Tray, tried again until the shell takes it
    RebuildMenus();

    FinishLoadingModel();   // her window takes the size of her picture
    // With her picture known: an anchor at which too little of her would
    // show to see and take hold of counts as none, so she is centred, on
    // the primary display and at its scale.
    ForgetAnchorOffDisplays();
    LoadModelAtAnchorScale();
    OpenMascotWindow();                                        // Window

    SetClothTint(S.ClothColor);                                // Frame
    ComposeFrame(0, 0);
    // Started at logon behind a slide show or a game, she neither shows
    // over it nor takes the keyboard from it; she comes once it is gone.
    if (StartHidden() == 0)
        ShowHer(1);

    int64_t tick = SysTick();                                  // Timers
    RandomSeedOnce((uint64_t)tick);   // the first draw of the run is the next
    S.NextBlinkAt = TickAdd(tick, Random(3000) + 1000);
    S.NextTalkAt = TickAdd(tick, 1000);
    S.LastActiveAt = tick;
    S.InputInfo.size = sizeof(InputInfoRecord);

    SizeI screen = SysPrimaryDisplaySize();                    // Display
    S.ScreenWidth = screen.w;
    S.ScreenHeight = screen.h;

    S.TalkInterval = TalkIntervalFor(S.VoiceDist);             // Interval

    if (NoAnchorStored(S.Anchor))                              // Anchor
        S.Anchor = CentredAnchor(SizeI{S.ScreenWidth, S.ScreenHeight});

    if (S.Snap == 1)                                           // Snap
        S.OnTaskbar = 1;

    // A window that straddles two displays has the scale of the one that
    // holds most of it, which the system decides.
    RescaleTo(SysWindowDpi(MascotWindow));                     // Scale

    S.TaskbarWindow = SysFindTaskbar();                        // Taskbar

    FinishLoadingClips();                                      // Ready: the first pass may play one
    return 1;
}

// A save that another program still holds up gets its last try; the
// pictures go while the graphics library still runs.
void ShutDown() {
    FinishSavingSettings();
    StopGdiplus(S.GdiplusToken);
}

void NopiMain() {
    if (StartUp() == 1) {
        SysStartUpDone();
        RunMainLoop();
        ShutDown();
    }
    SysShutdown();   // a second instance too
}
