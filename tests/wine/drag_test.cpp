// A drag of hers ends on the release of the button that pressed on her, and
// leaves her where that release found her: the system's move loop follows
// the primary button only, as Wine's own does.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/state.h"
#include "runtime/win32/rt.h"

// Hardware input through the system's queue, at a point of the screen.
static void Mouse(DWORD flags, int x, int y) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (LONG)((x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
    in.mi.dy = (LONG)((y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

struct Hand {
    DWORD thread;             // the one that drags
    HWND her;
    DWORD up;                 // the button's release
    volatile LONG clicked;    // 1: the drag outlived the release, and a click ended it
};

static bool Dragging(const Hand* h) {
    GUITHREADINFO g = {};
    g.cbSize = sizeof g;
    return GetGUIThreadInfo(h->thread, &g) && g.hwndCapture == h->her;
}

// The user's hand, on a thread of its own while the drag blocks the test's:
// 100 px right and 50 down with the button held, the release there, then on
// to where she must not follow.
static DWORD WINAPI MoveAndLetGo(void* p) {
    Hand* h = (Hand*)p;
    for (int i = 0; i < 500 && !Dragging(h); i++)
        Sleep(10);
    for (int i = 1; i <= 10; i++) {
        Mouse(0, 350 + 10 * i, 350 + 5 * i);
        Sleep(20);
    }
    Mouse(h->up, 450, 400);
    Sleep(300);
    for (int i = 1; i <= 10; i++) {
        Mouse(0, 450 + 15 * i, 400 + 20 * i);
        Sleep(20);
    }
    Sleep(300);
    if (Dragging(h)) {
        // Left on the pointer: a click of the primary button, which ends any move loop.
        InterlockedExchange(&h->clicked, 1);
        Mouse(MOUSEEVENTF_LEFTDOWN, 600, 600);
        Mouse(MOUSEEVENTF_LEFTUP, 600, 600);
    }
    return 0;
}

TEST(Drag, EndsOnTheReleaseOfTheButtonThatPressed) {
    struct Case {
        int32_t button;
        DWORD down, up;
        UINT pressed;
        const char* why;
    } cases[] = {
        {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, WM_LBUTTONDOWN, "the primary button: the system's move loop"},
        {1, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, WM_RBUTTONDOWN, "the secondary button"},
    };
    for (const Case& c : cases) {
        SysStart();
        HWND her = (HWND)SysOpenWindow(MascotWindow, "", 300, 300, 150, 99, WindowPopup, -1);
        ASSERT_NE(her, nullptr);
        SysShowWindow(MascotWindow);
        Mouse(0, 350, 350);
        Mouse(c.down, 350, 350);
        // The press reaches her, as the main loop's poll takes it.
        MSG m;
        bool pressed = false;
        for (DWORD until = GetTickCount() + 5000; !pressed && GetTickCount() < until;) {
            if (!PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
                Sleep(5);
                continue;
            }
            pressed = m.hwnd == her && m.message == c.pressed;
            if (!pressed)
                DispatchMessageA(&m);
        }
        ASSERT_TRUE(pressed) << c.why;
        Hand hand = {GetCurrentThreadId(), her, c.up, 0};
        HANDLE t = CreateThread(0, 0, MoveAndLetGo, &hand, 0, 0);
        ASSERT_NE(t, nullptr);
        SysDragMascot(c.button);
        LONG clicked = hand.clicked;
        WaitForSingleObject(t, 20000);
        CloseHandle(t);
        RECT r;
        GetWindowRect(her, &r);
        EXPECT_EQ(clicked, 0) << c.why << ": the drag ended with the release, no click needed";
        EXPECT_EQ(r.left, 400) << c.why << ": where the release left her";
        EXPECT_EQ(r.top, 350) << c.why;
        SysShutdown();
    }
}
