/* Another program's windows for her to sit on, which move and come to the
   front, and how long she takes to follow.

     bench_mover.exe [tell] [follow N FILE]

   Opens window A (600 x 400 at 300, 300) and, further right and lower,
   window B, and brings A to the front.
   tell: both windows tell of their own changes as Windows itself tells of
   every window's (NotifyWinEvent: EVENT_SYSTEM_FOREGROUND when one is
   activated, EVENT_OBJECT_LOCATIONCHANGE when one moves or changes size),
   which Wine does not. As it is activated a window also tells of a move,
   standing in for the system's word on her own first move onto it, which
   Wine cannot give.
   follow N FILE: waits for her window (class NopiWindow, layered and shown)
   to sit on A, then N times moves the window in front by a few pixels or
   brings the other one to the front, and times from each change to the
   moment her window has moved with it (polling her window's place), and
   writes "move <ms>" or "front <ms>" per change to FILE; a change she did
   not follow within a second is written as "missed". Without it, it stays
   until it is killed. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int Tell;
static HWND A, B;

static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (Tell && m == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, w, OBJID_WINDOW, CHILDID_SELF);
        NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_WINDOW, CHILDID_SELF);
    }
    if (Tell && m == WM_WINDOWPOSCHANGED) {
        const WINDOWPOS* p = (const WINDOWPOS*)lp;
        if ((p->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
            NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_WINDOW, CHILDID_SELF);
    }
    return DefWindowProcA(w, m, wp, lp);
}

static HWND Her;

static BOOL CALLBACK FindHer(HWND w, LPARAM lp) {
    (void)lp;
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (strcmp(cls, "NopiWindow") == 0 && IsWindowVisible(w) &&
        (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
        Her = w;
        return FALSE;
    }
    return TRUE;
}

static void Pump(void) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

static void Wait(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    do {
        Pump();
        Sleep(5);
    } while ((LONG)(end - GetTickCount()) > 0);
}

static double Ms(void) {
    static LARGE_INTEGER f;
    LARGE_INTEGER c;
    if (f.QuadPart == 0)
        QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

static POINT HerPlace(void) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(Her, &r);
    POINT p = {r.left, r.top};
    return p;
}

/* From the change just made until her window stands where `want` says,
   in ms; -1 when it did not within a second. */
static double Followed(POINT want, double from) {
    while (Ms() - from < 1000) {
        POINT p = HerPlace();
        if (p.x == want.x && p.y == want.y)
            return Ms() - from;
        Pump();
        Sleep(0);
    }
    return -1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show) {
    (void)prev; (void)show;
    Tell = cmd && strstr(cmd, "tell") != 0;
    int changes = 0;
    char file[MAX_PATH] = "";
    const char* f = cmd ? strstr(cmd, "follow") : 0;
    if (f)
        sscanf(f + 6, "%d %259s", &changes, file);

    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "BenchMover";
    RegisterClassA(&wc);
    B = CreateWindowExA(0, "BenchMover", "Other", WS_OVERLAPPEDWINDOW, 800, 500, 600, 400, 0, 0, instance, 0);
    A = CreateWindowExA(0, "BenchMover", "Other", WS_OVERLAPPEDWINDOW, 300, 300, 600, 400, 0, 0, instance, 0);
    ShowWindow(B, SW_SHOWNORMAL);
    ShowWindow(A, SW_SHOWNORMAL);
    SetForegroundWindow(A);
    if (changes <= 0) {
        MSG m;
        while (GetMessageA(&m, 0, 0, 0) > 0)
            DispatchMessageA(&m);
        return 0;
    }

    /* Her window, up and sitting on A once her showing has taken the
       foreground and A has it again. */
    for (int i = 0; i < 400 && Her == 0; i++) {
        Wait(50);
        EnumWindows(FindHer, 0);
    }
    FILE* out = fopen(file, "w");
    if (Her == 0 || out == 0)
        return 1;
    Wait(1000);
    SetForegroundWindow(A);
    Wait(1000);

    HWND front = A;
    for (int i = 0; i < changes; i++) {
        POINT was = HerPlace();
        RECT r;
        double t, took;
        if (i % 5 == 4) {
            /* The other window to the front: she takes the same place on it
               as on this one, shifted as the two windows are. */
            HWND next = front == A ? B : A;
            RECT a, b;
            GetWindowRect(front, &a);
            GetWindowRect(next, &b);
            POINT want = {was.x + (b.left - a.left), was.y + (b.top - a.top)};
            t = Ms();
            SetForegroundWindow(next);
            front = next;
            took = Followed(want, t);
            if (took < 0)
                fprintf(out, "missed front\n");
            else
                fprintf(out, "front %.3f\n", took);
        } else {
            int dx = i % 2 == 0 ? 8 : -5, dy = i % 2 == 0 ? 4 : -3;
            GetWindowRect(front, &r);
            POINT want = {was.x + dx, was.y + dy};
            t = Ms();
            SetWindowPos(front, 0, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            took = Followed(want, t);
            if (took < 0)
                fprintf(out, "missed move\n");
            else
                fprintf(out, "move %.3f\n", took);
        }
        fflush(out);
        Wait(150);
    }
    fclose(out);
    return 0;
}
