// The program's entry: one instance only, everything loaded and opened in
// the order each piece needs the ones before it, then the main loop, then a
// quiet exit. Nothing is ever shown as a message and nothing is saved here.
#include <string.h>

#include "app/app.h"
#include "app/state.h"
#include "assets/assets.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/ogg_decode.h"
#include "runtime/random.h"
#include "runtime/sys.h"
#include "runtime/tick.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

// The shape of every embedded clip: stereo at 44100 samples a second.
enum { ClipChannels = 2, ClipRate = 44100 };

// Decoding the clips is the longest step before her first frame and needs
// nothing that the windows do, so it runs beside the steps that follow it.
// The sound buffers are made here, on the thread that owns the sound device,
// their size known from the catalogue, and lent to the worker, which decodes
// each clip straight into its own: the device is never called from the
// worker, and only one decoded clip is ever held outside the buffers.
struct ClipSlot {
    int32_t sound;
    void* memory;    // the sound buffer's, lent out; 0 when none could be made
    size_t bytes;
    int32_t filled;  // 1 once the clip is in it
    PcmClip other;   // a clip of another shape than the catalogue's, for this thread to load
};
static ClipSlot ClipSlots[12];

static DWORD WINAPI DecodeClips(void*) {
    for (ClipSlot& slot : ClipSlots) {
        if (slot.memory == 0)
            continue;   // no sound device: nothing to decode for
        Blob b = ClipData(slot.sound);
        PcmClip clip;
        // A clip that can't be decoded stays silent; her mouth still moves.
        if (DecodeOggVorbis(b.data, b.size, &clip) != 1)
            continue;
        size_t bytes = clip.samples.size() * sizeof(int16_t);
        if (clip.channels == ClipChannels && clip.rate == ClipRate && bytes == slot.bytes) {
            memcpy(slot.memory, clip.samples.data(), bytes);
            slot.filled = 1;
        } else {
            slot.other = std::move(clip);
        }
    }
    return 0;
}

static HANDLE StartLoadingClips() {
    for (size_t i = 0; i < 12; i++) {
        const ClipInfo& c = ClipCatalogue[i];
        FillClipRow(c.sound);
        ClipSlot& slot = ClipSlots[i];
        slot.sound = c.sound;
        slot.bytes = (size_t)c.samples * ClipChannels * sizeof(int16_t);
        slot.memory = RtOpenSound(c.sound, ClipChannels, ClipRate, slot.bytes);
    }
    HANDLE worker = CreateThread(0, 0, DecodeClips, 0, 0, 0);
    if (worker == 0)
        DecodeClips(0);
    return worker;
}

// Nothing plays a clip before the main loop, which is the first to.
static void FinishLoadingClips(HANDLE worker) {
    if (worker != 0) {
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }
    for (ClipSlot& slot : ClipSlots) {
        RtCloseSound(slot.sound, slot.filled);
        if (slot.filled == 0 && !slot.other.samples.empty())
            RtLoadSound(slot.sound, slot.other);
        slot.other = PcmClip();
    }
}

static void OpenMascotWindow() {
    S.StartAnchor = S.Anchor;
    int32_t left, top;
    if (S.StartAnchor.x == NoAnchor && S.StartAnchor.y == NoAnchor) {
        SIZE screen = RtPrimaryDisplaySize();
        left = (screen.cx - S.WindowWidth) / 2;
        top = (screen.cy - S.WindowHeight) / 2;
    } else {
        left = S.StartAnchor.x - S.AnchorOffset.x;
        top = S.StartAnchor.y - S.WindowHeight + S.AnchorOffset.y;
    }
    HWND w = RtOpenWindow(MascotWindow, "", left, top, S.WindowWidth, S.WindowHeight, WindowPopup, -1);
    SetWindowLongPtrA(w, GWL_EXSTYLE,
                      GetWindowLongPtrA(w, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: never from the exe's folder or the
    // current directory, only from the system's own.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");

    memset(&S, 0, sizeof S);                                   // 1
    RtStart(instance);
    strcpy(S.AppName, "Nopi");                                 // 2

    HANDLE single = CreateSemaphoreA(0, 0, 1, S.AppName);      // 3
    if (single != 0 && GetLastError() == ERROR_ALREADY_EXISTS) {
        RtShutdown();
        ExitProcess(0);
    }

    RtStartSound(0);                                           // 4
    S.GdiplusToken = StartGdiplus(1, 0, 0, 0);                 // 5

    std::string version = ReadVersionInfo(RtModulePathW().c_str(), 64, 0);  // 6
    strncpy(S.AppVersion, ReplaceDot20(version).c_str(), sizeof S.AppVersion - 1);

    LoadSettings();                                            // 7

    S.LayerBlend = BlendSpec{0, 0, 255, 1};                    // 8 (the arrays live in S)

    Blob about = AboutBitmapData(), tray = TrayIconData(), palette = PaletteBitmapData();  // 9
    RtCatchImage(AboutImage, about.data, about.size);
    RtCatchImage(TrayIconImage, tray.data, tray.size);
    RtCatchImage(PaletteImage, palette.data, palette.size);

    HANDLE clips = StartLoadingClips();                        // 10
    LoadModel(S.Model);                                        // 11
    // With her picture known: an anchor at which too little of her would
    // show to see and take hold of counts as none, so step 14 centres her.
    ForgetAnchorOffDisplays();
    OpenAboutWindow();                                         // 12

    RtAddTrayIcon(AboutWindow, TrayIconImage, "Nopi");         // 13
    RebuildMenus();

    OpenMascotWindow();                                        // 14, 15

    SetClothTint(S.ClothColor);                                // 16
    ComposeFrame(0, 0);
    ShowWindow(RtWindow(MascotWindow), SW_SHOW);

    int64_t tick = SysTick();                                  // 17
    S.NextBlinkAt = TickAdd(tick, Random(3000) + 1000);
    S.NextTalkAt = TickAdd(tick, 1000);
    S.LastActiveAt = tick;
    S.InputInfo.size = sizeof(LASTINPUTINFO);

    SIZE screen = RtPrimaryDisplaySize();                      // 18
    S.ScreenWidth = screen.cx;
    S.ScreenHeight = screen.cy;

    S.TalkInterval = TalkIntervalFor(S.VoiceDist);             // 19

    if (S.Anchor.x == NoAnchor && S.Anchor.y == NoAnchor) {    // 20
        S.Anchor.x = S.ScreenWidth / 2 - S.WindowWidth / 2;
        S.Anchor.y = S.ScreenHeight / 2 + S.WindowHeight / 2;
    }

    if (S.Snap == 1)                                           // 21
        S.OnTaskbar = 1;

    S.TaskbarWindow = (WindowRef)FindWindowA("Shell_TrayWnd", 0);  // 22

    FinishLoadingClips(clips);
    RunMainLoop();                                             // 23

    FinishSavingSettings();
    StopGdiplus(S.GdiplusToken);
    RtShutdown();
    ExitProcess(0);
}
