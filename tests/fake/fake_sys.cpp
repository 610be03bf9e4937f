#include "tests/fake/fake_sys.h"

#include <string.h>

#include "app/rest.h"
#include "assets/assets.h"
#include "render/render.h"

FakeSystem Fake;

void FakeReset() {
    memset(&S, 0, sizeof S);
    Fake = FakeSystem();
    Fake.tick = 1000000;
    RestReset();
    Fake.handles[MascotWindow] = 100;
    Fake.handles[AboutWindow] = 104;
    Fake.settingsExists = 0;
    Fake.displays = {RectI{0, 0, 1280, 1024}};
    Fake.modulePath = "C:\\Nopi\\Nopi.exe";
    Fake.taskbar = 200;
    Fake.screenColour = -1;
    Fake.menuChoice = -1;
    Fake.trayShown = 1;   // as start-up leaves it where the shell took the icon
    Fake.version = {{"\\\\StringFileInfo\\\\000004E4\\\\ProductVersion", "V1.6d (2009-02-21)"}};
    for (int32_t& s : Fake.listSelection)
        s = -1;
    for (int32_t& d : Fake.windowDpi)
        d = 96;
}

int32_t FakeCalls(const std::string& prefix) {
    int32_t n = 0;
    for (auto& l : Fake.log)
        if (l.compare(0, prefix.size(), prefix) == 0)
            n++;
    return n;
}

void FakePostEvent(int32_t code, int32_t source, int32_t arg, int32_t time) {
    Fake.events.push_back(FakeEvent{code, source, arg, time});
}

static void Log(const std::string& s) { Fake.log.push_back(s); }
static std::string N(int64_t v) { return std::to_string(v); }
static bool IsWindow(int32_t w) { return w >= 0 && w < WindowCount; }
static bool IsControl(int32_t c) { return c >= 0 && c < ControlCount; }
static bool IsImage(int32_t i) { return i >= 0 && i < ImageCount; }

// --- clocks, start and stop, facts ----------------------------------------

int64_t SysTick() { return Fake.tick; }
int32_t SysLastInputTick(InputInfoRecord* info) {
    info->tick = (uint32_t)Fake.lastInput;
    return Fake.lastInput;
}
int64_t SysLocalTime() { return Fake.localTime; }
void SysSleep(int32_t ms) {
    Log("sleep " + N(ms));
    Fake.tick += Fake.tickStep;
    std::vector<int32_t>& takes = Fake.sleepTakesUs;
    Fake.clockUs += takes.empty() ? (int64_t)ms * 1000 : takes.front();
    if (takes.size() > 1)
        takes.erase(takes.begin());
}
int64_t SysClockUs() { return Fake.clockUs; }
int32_t SysWaitPrecise(int32_t ms) {
    if (Fake.preciseTimer != 1)
        return 0;
    Log("wait precisely " + N(ms));
    Fake.tick += Fake.tickStep;
    Fake.clockUs += (int64_t)ms * 1000;
    return 1;
}

void SysStartUpDone() {}
void SysStart() { Log("start"); }
void SysOnSessionEnd(void (*lastTry)()) { Fake.sessionEnd = lastTry; }
void SysShutdown() { Log("shutdown"); }
int32_t SysAnotherInstance(const char*) { return Fake.anotherInstance; }
// No thread: the caller does the job itself.
WorkerRef SysStartWorker(void (*)(void*), void*) { return 0; }
void SysFinishWorker(WorkerRef) {}
std::string SysModulePath() { return Fake.modulePath; }
SizeI SysPrimaryDisplaySize() {
    if (Fake.displays.empty())
        return SizeI{0, 0};
    const RectI& d = Fake.displays[0];
    return SizeI{d.right - d.left, d.bottom - d.top};
}
int32_t SysDisplayRects(RectI* rects, int32_t max) {
    int32_t n = 0;
    for (auto& d : Fake.displays)
        if (n < max)
            rects[n++] = d;
    return n;
}
// The display with the largest overlap, else the nearest, as the system's
// MonitorFromRect with MONITOR_DEFAULTTONEAREST.
DisplayFacts SysDisplayOf(RectI r) {
    if (Fake.displays.empty())
        return DisplayFacts{RectI{0, 0, 1280, 1024}, 96};
    int64_t bestArea = 0, bestGap = INT64_MAX;
    size_t best = 0;
    for (size_t i = 0; i < Fake.displays.size(); i++) {
        const RectI& d = Fake.displays[i];
        int64_t w = (int64_t)std::min(r.right, d.right) - std::max(r.left, d.left);
        int64_t h = (int64_t)std::min(r.bottom, d.bottom) - std::max(r.top, d.top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
        int64_t gx = std::max<int64_t>({0, (int64_t)d.left - r.right, (int64_t)r.left - d.right});
        int64_t gy = std::max<int64_t>({0, (int64_t)d.top - r.bottom, (int64_t)r.top - d.bottom});
        if (bestArea == 0 && gx * gx + gy * gy < bestGap) {
            bestGap = gx * gx + gy * gy;
            best = i;
        }
    }
    return DisplayFacts{Fake.displays[best], best < Fake.displayDpi.size() ? Fake.displayDpi[best] : 96};
}
int32_t SysUserNotificationState() { return Fake.shellState; }
WindowRef SysFindTaskbar() { return Fake.taskbar; }

// --- windows ------------------------------------------------------------------

static const char* const WindowNames[WindowCount] = {"mascot", "alert", "options", "palette", "about"};

// Outer size equals client size: the fake draws no frames.
WindowRef SysOpenWindow(int32_t number, const char* title, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t flags, int32_t) {
    if (!IsWindow(number))
        return 0;
    if (flags & WindowCentred) {
        SizeI screen = SysPrimaryDisplaySize();
        x = (screen.w - w) / 2;
        y = (screen.h - h) / 2;
    }
    Fake.handles[number] = 100 + number;
    Fake.titles[number] = title ? title : "";
    // The runtime scales a WindowScaled window itself: its layout here stays
    // the one it was asked for, and only says at what scale it opened.
    RectI at = (flags & WindowCentred) ? RectI{0, 0, 1, 1} : RectI{x, y, x + 1, y + 1};
    Fake.layoutDpi[number] = (flags & WindowScaled) ? SysDisplayOf(at).dpi : 0;
    Fake.windowPos[number] = PointI{x, y};
    Fake.windowSize[number] = SizeI{w, h};
    Fake.visible[number] = 0;
    Log(std::string(WindowNames[number]) + " opened " + N(x) + " " + N(y) + " " + N(w) + " " + N(h));
    return Fake.handles[number];
}
void SysCloseWindow(int32_t window) {
    if (!IsWindow(window) || Fake.handles[window] == 0)
        return;
    if (window == OptionsWindow)
        SysCloseWindow(PaletteWindow);   // it owns the palette
    Fake.handles[window] = 0;
    Fake.visible[window] = 0;
    Log("close " + N(window));
}
void SysLayerWindow(int32_t window) {
    Fake.layered[window] = 1;
    Log("layer " + N(window));
}
WindowRef SysWindowHandle(int32_t window) { return IsWindow(window) ? Fake.handles[window] : 0; }
WindowRef SysForegroundWindow() {
    Fake.frontAsked++;
    return Fake.foreground;
}
RectI SysWindowRect(WindowRef window) {
    for (auto& r : Fake.rects)
        if (r.first == window)
            return r.second;
    for (int32_t i = 0; i < WindowCount; i++)
        if (Fake.handles[i] != 0 && Fake.handles[i] == window)
            return RectI{Fake.windowPos[i].x, Fake.windowPos[i].y,
                         Fake.windowPos[i].x + Fake.windowSize[i].w,
                         Fake.windowPos[i].y + Fake.windowSize[i].h};
    return RectI{0, 0, 0, 0};
}
RectI SysWindowFrame(WindowRef window) {
    Fake.frameAsked++;
    for (auto& f : Fake.frames)
        if (f.first == window)
            return f.second;
    return SysWindowRect(window);
}
static bool Listed(const std::vector<WindowRef>& list, WindowRef w) {
    return w != 0 && std::find(list.begin(), list.end(), w) != list.end();
}
int32_t SysIsShellWindow(WindowRef window) { return Listed(Fake.shellWindows, window) ? 1 : 0; }
int32_t SysIsCloaked(WindowRef window) { return Listed(Fake.cloaked, window) ? 1 : 0; }
PointI SysWindowPos(int32_t window) { return Fake.windowPos[window]; }
// Told of every change a test makes, as Windows tells of every change.
void SysWatchWindows(int32_t on) { Fake.watching = on; }
int32_t SysFrontChanged() {
    if (Fake.watching != 1 || (Fake.windowEvents & FakeTellsFronts) == 0)
        return -1;
    int32_t changed = Fake.foreground != Fake.toldFront ? 1 : 0;
    Fake.toldFront = Fake.foreground;
    return changed;
}
static const RectI* Of(const std::vector<std::pair<WindowRef, RectI>>& list, WindowRef w) {
    for (auto& r : list)
        if (r.first == w)
            return &r.second;
    return nullptr;
}
static bool Same(const RectI* a, const RectI* b) {
    return a == b || (a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
                      a->bottom == b->bottom);
}
int32_t SysWindowMoved(WindowRef window) {
    if (Fake.watching != 1 || (Fake.windowEvents & FakeTellsMoves) == 0)
        return -1;
    bool moved = !Same(Of(Fake.rects, window), Of(Fake.toldRects, window)) ||
                 !Same(Of(Fake.frames, window), Of(Fake.toldFrames, window));
    Fake.toldRects = Fake.rects;
    Fake.toldFrames = Fake.frames;
    return moved ? 1 : 0;
}

// As a per-monitor-aware window is told: a move onto a display of another
// dpi changes the window's, and a DpiChanged event follows.
static void NoteDisplayOf(int32_t window) {
    PointI p = Fake.windowPos[window];
    SizeI s = Fake.windowSize[window];
    int32_t dpi = SysDisplayOf(RectI{p.x, p.y, p.x + s.w, p.y + s.h}).dpi;
    if (dpi != Fake.windowDpi[window]) {
        Fake.windowDpi[window] = dpi;
        FakePostEvent(DpiChanged, window, dpi);
    }
}
void SysMoveWindow(int32_t window, int32_t left, int32_t top) {
    Fake.windowPos[window] = PointI{left, top};
    Log("move " + N(window) + " " + N(left) + " " + N(top));
    NoteDisplayOf(window);
}
void SysMoveSizeWindow(int32_t window, int32_t left, int32_t top, int32_t w, int32_t h) {
    Fake.windowPos[window] = PointI{left, top};
    Fake.windowSize[window] = SizeI{w, h};
    Log("movesize " + N(window) + " " + N(left) + " " + N(top) + " " + N(w) + " " + N(h));
    NoteDisplayOf(window);
}
int32_t SysWindowDpi(int32_t window) { return IsWindow(window) ? Fake.windowDpi[window] : 96; }
int32_t SysLayoutDpi(int32_t window) {
    return IsWindow(window) && Fake.layoutDpi[window] > 0 ? Fake.layoutDpi[window] : 96;
}
// Another program's window is shown while it has a rectangle; a test
// closes, hides or minimises it by taking that away.
int32_t SysWindowShown(WindowRef window) {
    for (auto& r : Fake.rects)
        if (r.first == window)
            return 1;
    return 0;
}
int32_t SysIsDesktopWindow(WindowRef window) { return window != 0 && window == Fake.desktop ? 1 : 0; }
int32_t SysWindowHasCaption(WindowRef window) {
    return std::find(Fake.captioned.begin(), Fake.captioned.end(), window) != Fake.captioned.end() ? 1 : 0;
}
// A normal show activates the window, as the foreground does, unless the
// system refuses her the foreground.
void SysShowWindow(int32_t window) {
    Fake.visible[window] = 1;
    if (Fake.foregroundRefused == 0)
        Fake.foreground = Fake.handles[window];
    Log("show " + N(window));
}
void SysShowWindowInactive(int32_t window) {
    Fake.visible[window] = 1;
    Log("showinactive " + N(window));
}
void SysHideWindow(int32_t window) {
    Fake.visible[window] = 0;
    Log("hide " + N(window));
}
void SysActivateWindow(int32_t window) {
    if (Fake.foregroundRefused == 0)
        Fake.foreground = Fake.handles[window];
    Log("activate " + N(window));
}

// --- input --------------------------------------------------------------------

int32_t SysPollEvent(int32_t* source, int32_t* arg, int32_t* time) {
    *source = 0;
    *arg = 0;
    *time = 0;
    if (Fake.events.empty()) {
        if (Fake.handles[AlertWindow] != 0) {
            *source = AlertWindow;
            return CloseRequested;
        }
        if (Fake.handles[OptionsWindow] != 0) {
            *source = OptionsWindow;
            return CloseRequested;
        }
        return 0;
    }
    FakeEvent e = Fake.events.front();
    Fake.events.erase(Fake.events.begin());
    *source = e.source;
    *arg = e.arg;
    *time = e.time;
    return e.code;
}
int32_t SysSecondaryButtonDown() { return Fake.secondaryButton; }
WindowRef SysWindowUnderPointer() { return Fake.underPointer; }
int32_t SysPointerPos(PointI* at) {
    *at = Fake.pointer;
    return 1;
}
WindowRef SysWindowAt(PointI) { return Fake.atPointer; }
void SysDragMascot(int32_t button) {
    Log(button == 1 ? "drag secondary" : "drag");
    Fake.windowPos[MascotWindow].x += Fake.dragBy.x;
    Fake.windowPos[MascotWindow].y += Fake.dragBy.y;
}
void SysReturnKeyboard() { Log("returnkeyboard"); }

// --- menus and the tray icon ----------------------------------------------------

void SysBuildMenu(int32_t menu, const MenuEntry* entries, int32_t count) {
    FakeMenu& m = Fake.menus[menu];
    m.entries.assign(entries, entries + count);
    m.texts.clear();
    for (int32_t i = 0; i < count; i++)
        m.texts.push_back(entries[i].text ? entries[i].text : "");
    for (int32_t i = 0; i < count; i++)
        m.entries[i].text = m.texts[i].c_str();
    Log("buildmenu " + N(menu));
}
int32_t SysMenuChecked(int32_t menu, int32_t item) {
    for (auto& e : Fake.menus[menu].entries)
        if (e.item == item)
            return e.checked;
    return 0;
}
void SysSetMenuCheck(int32_t menu, int32_t item, int32_t checked) {
    for (auto& e : Fake.menus[menu].entries)
        if (e.item == item)
            e.checked = checked;
    Log("check " + N(menu) + " " + N(item) + " " + N(checked));
}
int32_t SysShowMenu(int32_t menu, int32_t ownerWindow) {
    Log("showmenu " + N(menu) + " " + N(ownerWindow));
    Fake.tick += Fake.menuHeldMs;
    Fake.localTime += Fake.menuHeldMs / 1000;
    int32_t item = Fake.menuChoice;
    Fake.menuChoice = -1;
    return item;
}
int32_t SysAddTrayIcon(int32_t window, int32_t image, const char* tip) {
    Log("trayicon " + N(window) + " " + N(image) + " " + tip);
    Fake.trayShown = Fake.trayRefusals > 0 ? 0 : 1;
    if (Fake.trayRefusals > 0)
        Fake.trayRefusals--;
    return Fake.trayShown;
}
int32_t SysTrayIconShown() { return Fake.trayShown; }

// --- controls ---------------------------------------------------------------------

WindowRef SysCreateControl(int32_t window, const ControlRow& row) {
    if (!IsControl(row.number) || Fake.handles[window] == 0)
        return 0;
    Fake.controls[row.number] = 1000 + row.number;
    Fake.controlText[row.number] = row.text ? row.text : "";
    Log("control " + N(row.number));
    return Fake.controls[row.number];
}
WindowRef SysControlHandle(int32_t control) { return IsControl(control) ? Fake.controls[control] : 0; }
std::string SysControlText(int32_t control) { return IsControl(control) ? Fake.controlText[control] : ""; }
void SysSetControlText(int32_t control, const char* text) { Fake.controlText[control] = text; }
int32_t SysChecked(int32_t control) { return Fake.checked[control]; }
void SysSetChecked(int32_t control, int32_t checked) { Fake.checked[control] = checked; }
int32_t SysListSelection(int32_t control) { return Fake.listSelection[control]; }
void SysSetListSelection(int32_t control, int32_t index) { Fake.listSelection[control] = index; }
void SysSetPicture(int32_t control, int32_t image) { Log("picture " + N(control) + " " + N(image)); }
void SysSetTextBackground(int32_t control, int32_t colour) {
    Log("textbackground " + N(control) + " " + N(colour));
}
void SysSetPickerFormat(int32_t, const char*) {}
void SysSetPickerRange(int32_t, int64_t, int64_t) {}
void SysSetPickerTime(int32_t control, int64_t timestamp) {
    int64_t s = timestamp % 60;
    Fake.pickerTime[control] = timestamp - (s < 0 ? s + 60 : s);
}
int64_t SysPickerTime(int32_t control) { return Fake.pickerTime[control]; }

// --- images -----------------------------------------------------------------------

// Every image asked for is made, whatever its size.
int32_t SysCatchImage(int32_t image, const unsigned char*, size_t size) {
    Fake.images[image] = size > 0 ? 1 : 0;
    Log("catch " + N(image));
    return Fake.images[image];
}
int32_t SysCreateImage(int32_t image, int32_t, int32_t) {
    Fake.images[image] = 1;
    return 1;
}
int32_t SysImageExists(int32_t image) { return IsImage(image) ? Fake.images[image] : 0; }
void SysFreeImage(int32_t image) { Fake.images[image] = 0; }
void SysClearImage(int32_t) {}
// No pixels: the fake draws nothing, so every frame is composed, and the
// log says which face each frame showed.
uint32_t* SysImagePixels(int32_t, int32_t*) { return 0; }
void SysFillImage(int32_t image, int32_t colour) { Log("fill " + N(image) + " " + N(colour)); }
ContextRef SysStartDrawing(int32_t image) {
    return IsImage(image) && Fake.images[image] ? (ContextRef)(uintptr_t)(0x1000 + image) : 0;
}
void SysStopDrawing(int32_t) {}
ContextRef SysScreenContext() { return (ContextRef)(uintptr_t)0x2000; }
void SysReleaseScreenContext(ContextRef) {}
int32_t SysContextPixel(ContextRef context, int32_t, int32_t) {
    return context == (ContextRef)(uintptr_t)0x2000 ? Fake.screenColour : -1;
}

// --- the graphics library -------------------------------------------------------------

uintptr_t SysStartGraphics(uint32_t, void*, int32_t, int32_t) { return 77; }
void SysStopGraphics(uintptr_t token) { Log("stopgraphics " + N((int64_t)token)); }

// The size a PNG file's header gives: its width and height big-endian at 16.
PictureRef SysPictureFromPng(const unsigned char* data, size_t size) {
    if (data == 0 || size < 24)
        return 0;
    auto at = [&](size_t i) {
        return (int32_t)((uint32_t)data[i] << 24 | (uint32_t)data[i + 1] << 16 | (uint32_t)data[i + 2] << 8 | data[i + 3]);
    };
    Fake.pictures.push_back(SizeI{at(16), at(20)});
    Fake.pictureParts.resize(Fake.pictures.size(), -1);
    for (int32_t model = 0; model < ModelCount; model++)
        for (int32_t set = 0; set < PictureSets; set++)
            for (int32_t part = 0; part < PicturesPerModel; part++)
                if (ModelPictureData(model, part, set).data == data)
                    Fake.pictureParts.back() = part;
    return (PictureRef)(uintptr_t)Fake.pictures.size();
}
void SysFreePicture(PictureRef) {}
SizeI SysPictureSize(PictureRef picture) {
    size_t n = (size_t)(uintptr_t)picture;
    return n >= 1 && n <= Fake.pictures.size() ? Fake.pictures[n - 1] : SizeI{0, 0};
}
void SysPictureAlpha(PictureRef, std::vector<uint8_t>* alpha) { *alpha = Fake.bodyAlpha; }
// A frame composed in a set's pixels: a picture of its own, and drawing on
// it adds to what the frame shows.
PictureRef SysCreatePicture(int32_t w, int32_t h) {
    Fake.pictures.push_back(SizeI{w, h});
    return (PictureRef)(uintptr_t)Fake.pictures.size();
}
GraphicsRef SysPictureGraphics(PictureRef picture) { return picture != 0 ? (GraphicsRef)(uintptr_t)0x3001 : 0; }
void SysDrawPictureSmooth(GraphicsRef, PictureRef picture, int32_t, int32_t, int32_t w, int32_t h) {
    Fake.drawn.push_back(picture);
    Log("smooth " + N(w) + " " + N(h));
}
GraphicsRef SysCreateGraphics(ContextRef context) {
    Fake.drawn.clear();
    return context != 0 ? (GraphicsRef)(uintptr_t)0x3000 : 0;
}
GraphicsRef SysImageGraphics(int32_t image) {
    Fake.drawn.clear();
    return IsImage(image) && Fake.images[image] ? (GraphicsRef)(uintptr_t)0x3002 : 0;
}
void SysDeleteGraphics(GraphicsRef) {}
void SysDrawPicture(GraphicsRef, PictureRef picture, int32_t, int32_t, int32_t, int32_t) {
    Fake.drawn.push_back(picture);
}
void SysDrawTinted(GraphicsRef, PictureRef picture, int32_t, int32_t, int32_t, int32_t, const float*) {
    Fake.drawn.push_back(picture);
}

// A frame that reaches her window is logged by the eye and mouth pictures
// it showed, as their frame numbers: "compose 2 1" for closed eyes and an
// open mouth. With no model loaded every slot is empty, and an empty one
// reads as frame 0; a picture of anything else reads as -1.
static int32_t FrameOf(PictureRef p, int32_t firstPart, int32_t count) {
    size_t n = (size_t)(uintptr_t)p;
    if (n == 0)
        return 0;
    int32_t part = n <= Fake.pictureParts.size() ? Fake.pictureParts[n - 1] : -1;
    return part >= firstPart && part < firstPart + count ? part - firstPart : -1;
}
void SysPushFrame(int32_t window, ContextRef, int32_t w, int32_t h, BlendSpec, const PointI* at) {
    if (at)
        Fake.windowPos[window] = *at;
    Fake.pushed.push_back(RectI{Fake.windowPos[window].x, Fake.windowPos[window].y,
                                Fake.windowPos[window].x + w, Fake.windowPos[window].y + h});
    int32_t eye = Fake.drawn.size() > 1 ? FrameOf(Fake.drawn[1], PictureEye0, 3) : -1;
    int32_t mouth = Fake.drawn.size() > 2 ? FrameOf(Fake.drawn[2], PictureMouth0, 2) : -1;
    Log("compose " + N(eye) + " " + N(mouth));
}
// Never called here: without pixels every frame is composed whole.
void SysPushFramePart(int32_t window, ContextRef canvas, int32_t w, int32_t h, BlendSpec blend, RectI) {
    SysPushFrame(window, canvas, w, h, blend, nullptr);
}

// --- sounds -------------------------------------------------------------------------

// No sound device: every clip is silent, as the program allows.
void SysStartSound() {}
void* SysOpenSound(int32_t, int32_t, int32_t, size_t) { return 0; }
void SysCloseSound(int32_t, int32_t) {}
void SysLoadSound(int32_t, int32_t, int32_t, const int16_t*, size_t) {}
void SysSoundVolume(int32_t sound, int32_t volume) { Fake.soundVolume[sound] = volume; }
void SysSoundPan(int32_t sound, int32_t pan) { Fake.soundPan[sound] = pan; }
void SysSoundPlay(int32_t sound) {
    Fake.played.push_back(sound);
    Log("play " + N(sound));
}
void SysSoundDevice(int32_t open) {
    Fake.soundDevice = open;
    Log(open == 1 ? "sound device open" : "sound device closed");
}

// --- the settings file -------------------------------------------------------------

int32_t SysReadSettingsFile(std::string* text) {
    text->clear();
    if (!Fake.settingsExists)
        return ReadMissing;
    if (Fake.readHeld > 0) {
        Fake.readHeld--;
        Fake.readsHeld++;
        return ReadHeld;
    }
    *text = Fake.settingsFile;
    return ReadDone;
}
static int32_t FakeWrite(const char* data, size_t size) {
    Fake.settingsFile.assign(data, size);
    Fake.settingsExists = 1;
    Fake.settingsWrites++;
    Log("writesettings");
    return FileDone;
}
int32_t SysReplaceSettingsFile(const char* data, size_t size) {
    Log("replace " + N(Fake.tick));
    if (Fake.replaceRefused)
        return FileRefused;
    if (Fake.replaceHeld > 0) {
        Fake.replaceHeld--;
        Fake.tempExists = 1;
        return FileHeld;
    }
    Fake.tempExists = 0;
    return FakeWrite(data, size);
}
int32_t SysRewriteSettingsFile(const char* data, size_t size) {
    Log("rewrite " + N(Fake.tick));
    if (Fake.rewriteRefused)
        return FileRefused;
    if (Fake.rewriteHeld > 0) {
        Fake.rewriteHeld--;
        return FileHeld;
    }
    return FakeWrite(data, size);
}
int32_t SysRemoveSettingsTemp() {
    Log("removetemp " + N(Fake.tick));
    if (Fake.tempExists && Fake.tempHeld > 0) {
        Fake.tempHeld--;
        return FileHeld;
    }
    Fake.tempExists = 0;
    return FileDone;
}

// --- start with Windows, version resources -------------------------------------------

int32_t SysRunEntryExists() { return Fake.runEntry; }
void SysSetRunEntry(int32_t on) {
    Fake.runEntry = on;
    Log("runentry " + N(on));
}

// Every path names the same file; the translation is language 0, code page 1252.
int32_t SysOpenVersion(const char* path) { return path != 0 && *path && !Fake.version.empty() ? 1 : 0; }
int32_t SysVersionTranslation(int32_t* language, int32_t* codePage) {
    *language = 0;
    *codePage = 1252;
    return 1;
}
int32_t SysVersionValue(const char* query, std::string* text) {
    for (auto& v : Fake.version)
        if (v.first == query) {
            *text = v.second;
            return 1;
        }
    return 0;
}
int32_t SysLanguageName(int32_t, std::string* name) {
    *name = "Language Neutral";
    return 1;
}
void SysCloseVersion() {}
