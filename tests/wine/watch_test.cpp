// The system's word on the windows, as placement hears it: nothing is
// trusted before the system has told of a change of each kind, and what it
// tells of another program's windows comes inside her own poll of the
// queue, on her own thread. Wine itself tells of no window in front and of
// no move (measured here too); Windows does, and a program can tell of its
// own windows as the system would (NotifyWinEvent), which the child below
// does for a window of this one.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <string>

#include "runtime/sys.h"
#include "tests/wine/child_process.h"

// Every waiting message taken through the runtime, as her passes take them.
static void Poll(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    do {
        int32_t source, arg, time;
        while (SysPollEvent(&source, &arg, &time) != 0) {
        }
        Sleep(5);
    } while ((LONG)(end - GetTickCount()) > 0);
}

static HWND OpenWindow(int32_t left) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(0);
    wc.lpszClassName = L"WatchTestWindow";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW, left, 300, 400, 200, 0,
                             0, wc.hInstance, 0);
    ShowWindow(w, SW_SHOWNORMAL);
    return w;
}

// The child: tells of the window it is given as the system tells of another
// program's window that moved and came to the front.
TEST(Watch, ChildTellsOfAWindow) {
    const char* told = getenv("NOPI_TELL_OF_WINDOW");
    if (told == 0)
        GTEST_SKIP() << "runs only as the child of Watch.TheSystemsWordComesAsSheTakesMessages";
    HWND w = (HWND)(uintptr_t)strtoull(told, 0, 16);
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_WINDOW, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, w, OBJID_CARET, CHILDID_SELF);   // not a move of the window
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, w, OBJID_WINDOW, CHILDID_SELF);
}

static bool TellOf(HWND w) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(0, self, MAX_PATH);
    wchar_t value[32];
    swprintf(value, 32, L"%llx", (unsigned long long)(uintptr_t)w);
    SetEnvironmentVariableW(L"NOPI_TELL_OF_WINDOW", value);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --gtest_filter=Watch.ChildTellsOfAWindow";
    DWORD code;
    BOOL started = RunChildProcess(self, &cmd[0], 0, &code);
    SetEnvironmentVariableW(L"NOPI_TELL_OF_WINDOW", 0);
    return started && code == 0;
}

TEST(Watch, TheSystemsWordComesAsSheTakesMessages) {
    if (getenv("NOPI_TELL_OF_WINDOW") != 0)
        GTEST_SKIP();
    SysStart();
    HWND w = OpenWindow(100), other = OpenWindow(600);
    ASSERT_TRUE(w != 0 && other != 0);
    SysWatchWindows(1);
    Poll(50);
    EXPECT_EQ(SysFrontChanged(), -1) << "nothing told yet: ask";
    EXPECT_EQ(SysWindowMoved((WindowRef)w), -1) << "nothing told yet: ask";

    // Wine's own word, measured: a move and a new window in front, told of
    // by nothing. Where this fails, Wine tells, and placement trusts it.
    SetWindowPos(w, 0, 120, 320, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(other);
    Poll(100);
    EXPECT_EQ(SysFrontChanged(), -1) << "Wine tells of no window in front";
    EXPECT_EQ(SysWindowMoved((WindowRef)w), -1) << "Wine tells of no move";

    ASSERT_TRUE(TellOf(w)) << "the child did not tell";
    // Out of context, the word waits in her queue until she takes messages.
    EXPECT_EQ(SysFrontChanged(), -1) << "told before her poll took it";
    Poll(100);
    EXPECT_EQ(SysWindowMoved((WindowRef)other), 0) << "another window's word is no move of this one";
    ASSERT_TRUE(TellOf(w));
    Poll(100);
    EXPECT_EQ(SysFrontChanged(), 1);
    EXPECT_EQ(SysFrontChanged(), 0) << "told once, answered once";
    EXPECT_EQ(SysWindowMoved((WindowRef)w), 1);
    EXPECT_EQ(SysWindowMoved((WindowRef)w), 0) << "told once, answered once";

    // Once told, the watch trusts the system: a move it does not tell of is
    // none (placement still asks now and then).
    SetWindowPos(w, 0, 140, 340, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Poll(100);
    EXPECT_EQ(SysWindowMoved((WindowRef)w), 0);

    // The watch ended and begun again starts from nothing told.
    SysWatchWindows(0);
    EXPECT_EQ(SysFrontChanged(), -1);
    SysWatchWindows(1);
    EXPECT_EQ(SysWindowMoved((WindowRef)w), -1);
    SysWatchWindows(0);
    DestroyWindow(w);
    DestroyWindow(other);
}
