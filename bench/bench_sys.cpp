#include "bench/bench_sys.h"

#include <algorithm>
#include <vector>

#include "runtime/sys.h"

BenchSystem Bench;

int64_t SysTick() { return Bench.tick; }
int32_t SysLastInputTick(InputInfoRecord*) { return Bench.lastInput; }
int64_t SysLocalTime() {
    return Bench.startLocalTime + (Bench.tick - Bench.startTick) / 1000;
}
void SysSleep(int32_t) { Bench.tick += Bench.tickStep; }

// Every sleep ends on time, so the rest stays the plain sleep.
int64_t SysClockUs() { return Bench.tick * 1000; }
int32_t SysWaitPrecise(int32_t) { return 0; }

void SysStart() {}
void SysStartUpDone() {}
void SysOnSessionEnd(void (*)()) {}
void SysShutdown() {}
int32_t SysAnotherInstance(const char*) { return 0; }
WorkerRef SysStartWorker(void (*)(void*), void*) { return 0; }
void SysFinishWorker(WorkerRef) {}
std::string SysModulePath() { return std::string(); }
SizeI SysPrimaryDisplaySize() { return SizeI{1280, 1024}; }
int32_t SysDisplayRects(RectI* rects, int32_t max) {
    if (max < 1)
        return 0;
    rects[0] = RectI{0, 0, 1280, 1024};
    return 1;
}
WindowRef SysFindTaskbar() { return 108; }

WindowRef SysOpenWindow(int32_t number, const char*, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) {
    if (number < 0 || number >= WindowCount)
        return 0;
    Bench.handles[number] = 100 + number;
    return Bench.handles[number];
}
void SysCloseWindow(int32_t window) { Bench.handles[window] = 0; }
void SysLayerWindow(int32_t) {}
DisplayFacts SysDisplayOf(RectI) { return DisplayFacts{RectI{0, 0, 1280, 1024}, 96}; }
int32_t SysUserNotificationState() { return 5; }
int32_t SysWindowDpi(int32_t) { return 96; }
int32_t SysLayoutDpi(int32_t) { return 96; }
int32_t SysIsDesktopWindow(WindowRef) { return 0; }
int32_t SysWindowHasCaption(WindowRef) { return 1; }
int32_t SysWindowShown(WindowRef window) { return window != 0 ? 1 : 0; }
WindowRef SysWindowHandle(int32_t window) {
    return window >= 0 && window < WindowCount ? Bench.handles[window] : 0;
}
WindowRef SysForegroundWindow() { return Bench.foreground; }
RectI SysWindowRect(WindowRef) { return RectI{0, 0, 0, 0}; }
RectI SysWindowFrame(WindowRef) { return RectI{0, 0, 0, 0}; }
int32_t SysIsShellWindow(WindowRef) { return 0; }
int32_t SysIsCloaked(WindowRef) { return 0; }
// The system tells of no window: placement asks on every pass, its dearer way.
void SysWatchWindows(int32_t) {}
int32_t SysFrontChanged() { return -1; }
int32_t SysWindowMoved(WindowRef) { return -1; }
PointI SysWindowPos(int32_t) { return PointI{0, 0}; }
void SysMoveWindow(int32_t, int32_t, int32_t) {}
void SysMoveSizeWindow(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void SysShowWindow(int32_t) {}
void SysShowWindowInactive(int32_t) {}
void SysHideWindow(int32_t) {}
void SysActivateWindow(int32_t) {}

int32_t SysPollEvent(int32_t* source, int32_t* arg, int32_t* time) {
    *source = 0;
    *arg = 0;
    *time = 0;
    return 0;
}
int32_t SysSecondaryButtonDown() { return 0; }
WindowRef SysWindowUnderPointer() { return 0; }
int32_t SysPointerPos(PointI*) { return 0; }
WindowRef SysWindowAt(PointI) { return 0; }
void SysDragMascot(int32_t) {}
void SysReturnKeyboard() {}

void SysBuildMenu(int32_t, const MenuEntry*, int32_t) {}
int32_t SysMenuChecked(int32_t, int32_t) { return 0; }
void SysSetMenuCheck(int32_t, int32_t, int32_t) {}
int32_t SysShowMenu(int32_t, int32_t) { return -1; }
int32_t SysAddTrayIcon(int32_t, int32_t, const char*) { return 1; }
int32_t SysTrayIconShown() { return 1; }

WindowRef SysCreateControl(int32_t, const ControlRow&) { return 0; }
WindowRef SysControlHandle(int32_t) { return 0; }
std::string SysControlText(int32_t) { return std::string(); }
void SysSetControlText(int32_t, const char*) {}
int32_t SysChecked(int32_t) { return 0; }
void SysSetChecked(int32_t, int32_t) {}
int32_t SysListSelection(int32_t) { return -1; }
void SysSetListSelection(int32_t, int32_t) {}
void SysSetPicture(int32_t, int32_t) {}
void SysSetTextBackground(int32_t, int32_t) {}
void SysSetPickerFormat(int32_t, const char*) {}
void SysSetPickerRange(int32_t, int64_t, int64_t) {}
void SysSetPickerTime(int32_t, int64_t) {}
int64_t SysPickerTime(int32_t) { return 0; }

// Images and drawing cost nothing here: the frame itself is GDI+'s work on
// the Win32 side, and a composing pass shows the steps' share of it. The
// canvas has pixels, so that keeping and showing her faces is counted.
static std::vector<uint32_t> CanvasPixels;
static int32_t CanvasWidth;
int32_t SysCatchImage(int32_t, const unsigned char*, size_t) { return 1; }
int32_t SysCreateImage(int32_t, int32_t w, int32_t h) {
    CanvasPixels.assign((size_t)w * (size_t)h, 0);
    CanvasWidth = w;
    return 1;
}
int32_t SysImageExists(int32_t) { return 1; }
void SysFreeImage(int32_t) {}
void SysClearImage(int32_t) { std::fill(CanvasPixels.begin(), CanvasPixels.end(), 0u); }
uint32_t* SysImagePixels(int32_t, int32_t* stride) {
    *stride = CanvasWidth;
    return CanvasPixels.empty() ? 0 : CanvasPixels.data();
}
void SysFillImage(int32_t, int32_t) {}
ContextRef SysStartDrawing(int32_t) { return (ContextRef)&Bench; }
void SysStopDrawing(int32_t) {}
ContextRef SysScreenContext() { return 0; }
void SysReleaseScreenContext(ContextRef) {}
int32_t SysContextPixel(ContextRef, int32_t, int32_t) { return -1; }

uintptr_t SysStartGraphics(uint32_t, void*, int32_t, int32_t) { return 1; }
void SysStopGraphics(uintptr_t) {}
// The size a PNG file's header gives, at 16 and 20, big-endian.
PictureRef SysPictureFromPng(const unsigned char* data, size_t size) {
    if (data == 0 || size < 24 || Bench.pictures >= 16)
        return 0;
    auto be = [&](size_t i) {
        return (int32_t)((uint32_t)data[i] << 24 | (uint32_t)data[i + 1] << 16 | (uint32_t)data[i + 2] << 8 | data[i + 3]);
    };
    Bench.pictureSize[Bench.pictures++] = SizeI{be(16), be(20)};
    return (PictureRef)(uintptr_t)Bench.pictures;
}
void SysFreePicture(PictureRef) {}
SizeI SysPictureSize(PictureRef picture) {
    uintptr_t n = (uintptr_t)picture;
    return n >= 1 && n <= (uintptr_t)Bench.pictures ? Bench.pictureSize[n - 1] : SizeI{0, 0};
}
void SysPictureAlpha(PictureRef, std::vector<uint8_t>* alpha) { alpha->clear(); }
PictureRef SysCreatePicture(int32_t, int32_t) { return 0; }
GraphicsRef SysPictureGraphics(PictureRef) { return 0; }
void SysDrawPictureSmooth(GraphicsRef, PictureRef, int32_t, int32_t, int32_t, int32_t) {}
GraphicsRef SysCreateGraphics(ContextRef context) { return context; }
GraphicsRef SysImageGraphics(int32_t image) { return (GraphicsRef)(uintptr_t)(image + 1); }
void SysDeleteGraphics(GraphicsRef) {}
void SysDrawPicture(GraphicsRef, PictureRef, int32_t, int32_t, int32_t, int32_t) {}
void SysDrawTinted(GraphicsRef, PictureRef, int32_t, int32_t, int32_t, int32_t, const float*) {}
void SysPushFrame(int32_t, ContextRef, int32_t, int32_t, BlendSpec, const PointI*) { Bench.composed++; }
void SysPushFramePart(int32_t, ContextRef, int32_t, int32_t, BlendSpec, RectI) { Bench.composed++; }

void SysStartSound() {}
void* SysOpenSound(int32_t, int32_t, int32_t, size_t) { return 0; }
void SysCloseSound(int32_t, int32_t) {}
void SysLoadSound(int32_t, int32_t, int32_t, const int16_t*, size_t) {}
void SysSoundVolume(int32_t, int32_t) {}
void SysSoundPan(int32_t, int32_t) {}
void SysSoundPlay(int32_t) { Bench.played++; }
void SysSoundDevice(int32_t) {}

int32_t SysReadSettingsFile(std::string*) { return 0; }
int32_t SysReplaceSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRewriteSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRemoveSettingsTemp() { return FileDone; }

int32_t SysRunEntryExists() { return 0; }
void SysSetRunEntry(int32_t) {}

int32_t SysOpenVersion(const char*) { return 0; }
int32_t SysVersionTranslation(int32_t*, int32_t*) { return 0; }
int32_t SysVersionValue(const char*, std::string*) { return 0; }
int32_t SysLanguageName(int32_t, std::string*) { return 0; }
void SysCloseVersion() {}
