/* The floor of an idle pass: what any program built on this design asks the
   system while nothing is due, and no more. Every 5 ms it takes one waiting
   message and dispatches it, reads the tick, the local time (three times:
   the clock and the alarm), the last-input time and the secondary mouse
   button, and every 250 ms the window in front; then it times a 5 ms sleep.
   That is what her idle pass asks today (app/mainloop.cpp's RunPass, its
   steps and app/rest.cpp; bench/run.py --only requests traces both and
   shows the requests side by side). Runs until it is killed.

     bench_floor.exe [window W H] [follow FILE CLIPS]

   window W H: first opens one layered, topmost tool window of W x H pixels
   (her size at the display's scale: the program is aware of each display's
   scale, as she is), pushes one frame to it and shows it, as she shows
   herself; the window in front is then its own, as hers is then hers.
   follow FILE CLIPS: plays her clips when told, through the cheapest call
   Windows has for a clip in memory (PlaySound, SND_MEMORY | SND_ASYNC).
   CLIPS is a folder of clip0.wav to clip12.wav, read once at the start;
   FILE holds two 32-bit numbers that bench/run.py writes while it follows
   her sound: a count of clips asked for, and the clip to play. The file is
   mapped, so that looking at it costs the pass no request. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <mmsystem.h>

static volatile LONG Sink;
static HWND Own;

enum { Clips = 13 };
static void* Wav[Clips];

static HWND OpenOneWindow(HINSTANCE instance, int w, int h) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "BenchFloor";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "BenchFloor", "",
                                  WS_POPUP, 100, 100, w, h, 0, 0, instance, 0);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    for (int i = 0; i < w * h; i++)
        ((DWORD*)bits)[i] = 0xFFC08040u;
    HGDIOBJ old = SelectObject(dc, bmp);
    SIZE size = {w, h};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ShowWindow(window, SW_SHOW);
    return window;
}

static void* ReadWhole(const char* path) {
    FILE* f = fopen(path, "rb");
    if (f == 0)
        return 0;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    void* data = n > 0 ? malloc((size_t)n) : 0;
    if (data != 0 && fread(data, 1, (size_t)n, f) != (size_t)n) {
        free(data);
        data = 0;
    }
    fclose(f);
    return data;
}

static volatile LONG* MapCounter(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    HANDLE mapping = CreateFileMappingA(file, 0, PAGE_READONLY, 0, 0, 0);
    return mapping != 0 ? (volatile LONG*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : 0;
}

static double Microseconds(void) {
    static LARGE_INTEGER f;
    LARGE_INTEGER c;
    if (f.QuadPart == 0)
        QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1e6 / (double)f.QuadPart;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show) {
    (void)prev; (void)show;
    volatile LONG* asked = 0;
    char* args = cmd ? cmd : "";
    char* at;
    if ((at = strstr(args, "window")) != 0) {
        int w = 150, h = 99;
        sscanf(at + 6, "%d %d", &w, &h);
        Own = OpenOneWindow(instance, w, h);
    }
    if ((at = strstr(args, "follow")) != 0) {
        char file[MAX_PATH] = "", clips[MAX_PATH] = "";
        sscanf(at + 6, "%259s %259s", file, clips);
        for (int i = 0; i < Clips; i++) {
            char path[MAX_PATH + 16];
            snprintf(path, sizeof path, "%s\\clip%d.wav", clips, i);
            Wav[i] = ReadWhole(path);
        }
        asked = MapCounter(file);
    }
    LONG played = asked ? asked[0] : 0;
    LASTINPUTINFO input;
    input.cbSize = sizeof input;
    ULONGLONG nextLook = 0;
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ULONGLONG tick = GetTickCount64();
        SYSTEMTIME now;
        GetLocalTime(&now);
        GetLastInputInfo(&input);
        GetLocalTime(&now);
        GetLocalTime(&now);
        HWND front = 0;
        if (tick > nextLook) {
            nextLook = tick + 250;
            front = GetForegroundWindow();
            if (front == GetDesktopWindow())
                front = 0;
        }
        int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
        SHORT button = GetAsyncKeyState(key);
        if (asked != 0 && asked[0] != played) {
            played = asked[0];
            LONG clip = asked[1];
            if (clip >= 0 && clip < Clips && Wav[clip] != 0)
                PlaySoundA((LPCSTR)Wav[clip], 0, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
        }
        Sink = (LONG)tick ^ (LONG)(INT_PTR)front ^ (LONG)input.dwTime ^ now.wSecond ^ button;
        double before = Microseconds();
        Sleep(5);
        Sink ^= (LONG)(Microseconds() - before);
    }
}
