// Facts of the system and its services: the clocks, the running
// executable's path, the displays, the taskbar, the single instance, a
// worker thread, and DLLs loaded from the system directory only.
#include "runtime/win32/rt.h"

#include "base/convert.h"
#include "base/scale.h"

int64_t SysTick() { return (int64_t)GetTickCount64(); }

int32_t SysLastInputTick(InputInfoRecord* info) {
    static_assert(sizeof(InputInfoRecord) == sizeof(LASTINPUTINFO), "same record");
    GetLastInputInfo((LASTINPUTINFO*)info);
    return (int32_t)info->tick;
}

int64_t SysLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    DateFields f = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return JoinTimestamp(f);
}

void SysSleep(int32_t ms) { Sleep((DWORD)ms); }

// The performance counter, which never stops nor jumps, in us; its
// frequency is fixed at boot.
int64_t SysClockUs() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0 && !QueryPerformanceFrequency(&frequency))
        return (int64_t)GetTickCount64() * 1000;
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    int64_t f = frequency.QuadPart, c = count.QuadPart;
    return c / f * 1000000 + c % f * 1000000 / f;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Made at the first wait; a system that refuses the flag refuses it for
// good, and the caller sleeps instead.
int32_t SysWaitPrecise(int32_t ms) {
    static HANDLE timer = CreateWaitableTimerExW(0, 0, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                                 TIMER_ALL_ACCESS);
    if (timer == 0)
        return 0;
    LARGE_INTEGER due;
    due.QuadPart = -(LONGLONG)ms * 10000;   // relative, in 100 ns
    if (!SetWaitableTimer(timer, &due, 0, 0, 0, FALSE))
        return 0;
    WaitForSingleObject(timer, INFINITE);
    return 1;
}

// The handle is never closed: the semaphore lives as long as the process.
int32_t SysAnotherInstance(const char* name) {
    HANDLE single = CreateSemaphoreA(0, 0, 1, name);
    return single != 0 && GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

struct WorkerJob {
    void (*job)(void*);
    void* data;
};

// What a thread's last steps may still use below the frame that gives its
// stack back.
constexpr ULONG_PTR StackKeptBytes = 64 * 1024;

// Under Wine every thread's start touches about a megabyte of its stack, far
// deeper than any of ours ever reach, and the stack of a thread that has
// ended stays until the next thread ends. What lies below the caller's frame
// is of no more interest, so those pages go back to the system; the stack
// stays usable, and a page touched again is a fresh one. Where they were
// never touched (Windows) this frees next to nothing.
typedef VOID(WINAPI* StackLimitsFn)(PULONG_PTR, PULONG_PTR);

void RtGiveBackStack() {
    // Windows 8 and later, and Wine, say where the stack lies.
    static StackLimitsFn limits = (StackLimitsFn)(void*)GetProcAddress(
        GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits");
    if (limits == 0)
        return;
    ULONG_PTR low = 0, high = 0;
    limits(&low, &high);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    ULONG_PTR page = si.dwPageSize != 0 ? si.dwPageSize : 4096;
    volatile char here = 0;
    ULONG_PTR top = ((ULONG_PTR)&here - StackKeptBytes) & ~(page - 1);
    // Its committed pages begin above the reserved ones and the guard page.
    MEMORY_BASIC_INFORMATION m;
    while (low < top && VirtualQuery((const void*)low, &m, sizeof m) != 0 &&
           (m.State != MEM_COMMIT || (m.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0))
        low = (ULONG_PTR)m.BaseAddress + m.RegionSize;
    if (top > low)
        VirtualAlloc((void*)low, top - low, MEM_RESET, PAGE_READWRITE);
}

// Wine's start of a thread, the main one's too, touches about a megabyte of
// its stack, which she never needs again; what the passes, menus and
// dialogs use comes back as they reach it.
void SysStartUpDone() { RtGiveBackStack(); }

static DWORD WINAPI RunJob(void* p) {
    WorkerJob* w = (WorkerJob*)p;
    w->job(w->data);
    delete w;
    RtGiveBackStack();   // its stack outlives it until another thread ends
    return 0;
}

WorkerRef SysStartWorker(void (*job)(void*), void* data) {
    WorkerJob* w = new WorkerJob{job, data};
    HANDLE thread = CreateThread(0, 0, RunJob, w, 0, 0);
    if (thread == 0)
        delete w;
    return (WorkerRef)thread;
}

void SysFinishWorker(WorkerRef worker) {
    if (worker == 0)
        return;
    WaitForSingleObject((HANDLE)worker, INFINITE);
    CloseHandle((HANDLE)worker);
}

std::wstring RtModulePathW() {
    std::wstring path(260, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(0, &path[0], (DWORD)path.size());
        if (n == 0)
            return std::wstring();
        if (n < path.size() - 1) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
        if (path.size() > 65536)
            return std::wstring();
    }
}

static std::string Narrow(UINT codePage, const wchar_t* text, size_t length) {
    if (length == 0)
        return std::string();
    int32_t n = WideCharToMultiByte(codePage, 0, text, (int)length, 0, 0, 0, 0);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text, (int)length, &out[0], n, 0, 0);
    return out;
}

std::string RtAnsiFromWide(const wchar_t* text, size_t length) { return Narrow(CP_ACP, text, length); }

std::string RtUtf8FromWide(const wchar_t* text, size_t length) { return Narrow(CP_UTF8, text, length); }

std::wstring RtWideFromUtf8(const char* text) {
    int32_t n = MultiByteToWideChar(CP_UTF8, 0, text, -1, 0, 0);
    std::wstring out(n > 0 ? (size_t)n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}

std::string RtModulePathA() {
    std::wstring w = RtModulePathW();
    return RtAnsiFromWide(w.c_str(), w.size());
}

std::string SysModulePath() {
    std::wstring w = RtModulePathW();
    return RtUtf8FromWide(w.c_str(), w.size());
}

SizeI SysPrimaryDisplaySize() {
    return SizeI{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

struct DisplayList {
    RectI* rects;
    int32_t max, count;
};

static BOOL CALLBACK AddDisplay(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    DisplayList* d = (DisplayList*)list;
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (d->count < d->max && GetMonitorInfoW(monitor, &info)) {
        RECT r = info.rcMonitor;
        d->rects[d->count++] = RectI{r.left, r.top, r.right, r.bottom};
    }
    return TRUE;
}

int32_t SysDisplayRects(RectI* rects, int32_t max) {
    DisplayList d = {rects, max, 0};
    EnumDisplayMonitors(0, 0, AddDisplay, (LPARAM)&d);
    return d.count;
}

WindowRef SysFindTaskbar() { return (WindowRef)FindWindowA("Shell_TrayWnd", 0); }

HMODULE RtLoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, 0, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

typedef HRESULT(WINAPI* GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
typedef HRESULT(WINAPI* QueryNotificationStateFn)(int*);

// The system's own dpi, which is every display's where a display can't be
// asked by itself.
static int32_t SystemDpi() {
    HDC screen = GetDC(0);
    int32_t dpi = screen != 0 ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != 0)
        ReleaseDC(0, screen);
    return dpi > 0 ? dpi : 96;
}

// An entry of a DLL from the system directory, which then stays loaded; 0
// where the system is too old to have it.
static void* SystemEntry(const wchar_t* dll, const char* name) {
    HMODULE m = RtLoadSystemLibrary(dll);
    return m != 0 ? (void*)GetProcAddress(m, name) : 0;
}

int32_t RtDpiTheDisplayCanHave(HMONITOR monitor, int32_t dpi) {
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (monitor != 0 && GetMonitorInfoW(monitor, &mi))
        return DpiTheDisplayCanHave(dpi, mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top);
    SizeI primary = SysPrimaryDisplaySize();
    return DpiTheDisplayCanHave(dpi, primary.w, primary.h);
}

// Windows 8.1 and later answer for each display (shcore.dll); before, the
// one dpi of the system is every display's.
int32_t RtDisplayDpi(HMONITOR monitor) {
    static GetDpiForMonitorFn dpiOf = (GetDpiForMonitorFn)SystemEntry(L"shcore.dll", "GetDpiForMonitor");
    if (monitor == 0) {
        POINT origin = {0, 0};
        monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    }
    UINT x = 0, y = 0;
    if (dpiOf != 0 && monitor != 0 && dpiOf(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK && x > 0)
        return RtDpiTheDisplayCanHave(monitor, (int32_t)x);
    return RtDpiTheDisplayCanHave(monitor, SystemDpi());
}

// Windows 10 1607 and later answer for the window; before, its display.
int32_t RtWindowDpi(HWND window) {
    static GetDpiForWindowFn dpiOf =
        (GetDpiForWindowFn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (window == 0)
        return RtDisplayDpi(0);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    UINT dpi = dpiOf != 0 ? dpiOf(window) : 0;
    return dpi > 0 ? RtDpiTheDisplayCanHave(monitor, (int32_t)dpi) : RtDisplayDpi(monitor);
}

DisplayFacts SysDisplayOf(RectI r) {
    RECT rc = {r.left, r.top, r.right, r.bottom};
    HMONITOR m = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (m == 0 || !GetMonitorInfoW(m, &mi)) {
        SizeI s = SysPrimaryDisplaySize();
        return DisplayFacts{RectI{0, 0, s.w, s.h}, RtDisplayDpi(0)};
    }
    RECT a = mi.rcMonitor;
    return DisplayFacts{RectI{a.left, a.top, a.right, a.bottom}, RtDisplayDpi(m)};
}

// From the system's own shell32, which the exe does not import.
int32_t SysUserNotificationState() {
    static QueryNotificationStateFn query =
        (QueryNotificationStateFn)SystemEntry(L"shell32.dll", "SHQueryUserNotificationState");
    int state = 0;
    if (query == 0 || query(&state) != S_OK)
        return 0;
    return state;
}
