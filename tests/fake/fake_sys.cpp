#include "tests/fake/fake_sys.h"

#include <string.h>

#include "render/render.h"
#include "ui/ui.h"

FakeSystem Fake;

void FakeReset() {
    memset(&S, 0, sizeof S);
    Fake = FakeSystem();
    Fake.tick = 1000000;
    Fake.handles[MascotWindow] = 100;
    Fake.handles[AboutWindow] = 104;
    Fake.settingsExists = 0;
    Fake.displays = {RectI{0, 0, 1280, 1024}};
}

int32_t FakeCalls(const std::string& prefix) {
    int32_t n = 0;
    for (auto& l : Fake.log)
        if (l.compare(0, prefix.size(), prefix) == 0)
            n++;
    return n;
}

void FakePostEvent(int32_t code, int32_t source, int32_t arg) {
    Fake.events.push_back(code);
    Fake.eventDetails.push_back({source, arg});
}

static void Log(const std::string& s) { Fake.log.push_back(s); }
static std::string N(int64_t v) { return std::to_string(v); }

int64_t SysTick() { return Fake.tick; }
int32_t SysLastInputTick() { return Fake.lastInput; }
int64_t SysLocalTime() { return Fake.localTime; }
void SysSleep(int32_t ms) {
    Log("sleep " + N(ms));
    Fake.tick += Fake.tickStep;
}

WindowRef SysWindowHandle(int32_t window) {
    return window >= 0 && window < WindowCount ? Fake.handles[window] : 0;
}
WindowRef SysForegroundWindow() { return Fake.foreground; }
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
PointI SysWindowPos(int32_t window) { return Fake.windowPos[window]; }
void SysMoveWindow(int32_t window, int32_t left, int32_t top) {
    Fake.windowPos[window] = PointI{left, top};
    Log("move " + N(window) + " " + N(left) + " " + N(top));
}
void SysMoveSizeWindow(int32_t window, int32_t left, int32_t top, int32_t w, int32_t h) {
    Fake.windowPos[window] = PointI{left, top};
    Fake.windowSize[window] = SizeI{w, h};
    Log("movesize " + N(window) + " " + N(left) + " " + N(top) + " " + N(w) + " " + N(h));
}
void SysShowWindow(int32_t window) {
    Fake.visible[window] = 1;
    Log("show " + N(window));
}
void SysHideWindow(int32_t window) {
    Fake.visible[window] = 0;
    Log("hide " + N(window));
}
int32_t SysDisplayRects(RectI* rects, int32_t max) {
    int32_t n = 0;
    for (auto& d : Fake.displays)
        if (n < max)
            rects[n++] = d;
    return n;
}

int32_t SysPollEvent() {
    if (Fake.events.empty()) {
        S.EventSource = 0;
        S.EventArg = 0;
        return 0;
    }
    int32_t e = Fake.events.front();
    S.EventSource = Fake.eventDetails.front().first;
    S.EventArg = Fake.eventDetails.front().second;
    Fake.events.erase(Fake.events.begin());
    Fake.eventDetails.erase(Fake.eventDetails.begin());
    return e;
}
int32_t SysSecondaryButtonDown() { return Fake.secondaryButton; }
WindowRef SysWindowUnderPointer() { return Fake.underPointer; }
void SysDragMascot() { Log("drag"); }
void SysReturnKeyboard() { Log("returnkeyboard"); }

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
void SysShowMenu(int32_t menu, int32_t ownerWindow) {
    Log("showmenu " + N(menu) + " " + N(ownerWindow));
}

void SysSoundVolume(int32_t sound, int32_t volume) { Fake.soundVolume[sound] = volume; }
void SysSoundPan(int32_t sound, int32_t pan) { Fake.soundPan[sound] = pan; }
void SysSoundPlay(int32_t sound) {
    Fake.played.push_back(sound);
    Log("play " + N(sound));
}

int32_t SysReadSettingsFile(std::string* text) {
    if (!Fake.settingsExists)
        return 0;
    *text = Fake.settingsFile;
    return 1;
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

int32_t SysRunEntryExists() { return Fake.runEntry; }
void SysSetRunEntry(int32_t on) {
    Fake.runEntry = on;
    Log("runentry " + N(on));
}

// What the core calls on the Win32 side, recorded only.
void ComposeFrame(int32_t eye, int32_t mouth) { Log("compose " + N(eye) + " " + N(mouth)); }
void BodyAlpha(std::vector<uint8_t>* alpha) { *alpha = Fake.bodyAlpha; }
void RunOptionsDialog() { Log("options"); }
void SwitchModel(int32_t model) {
    S.Model = model;
    Log("switchmodel " + N(model));
}
void RunAlertDialog() { Log("alert"); }
