// Told by the system that a window of hers is now on a display of another
// scale (WM_DPICHANGED, with the rectangle the system suggests), each takes
// that scale: a dialog at the suggested place with its client area and its
// controls at the new scale, she by her own rule, her feet where they were.
// Under Wine every display has the one scale and the message never comes,
// so it is sent here as Windows sends it, to the very windows start-up and
// the dialogs open.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/app.h"
#include "base/scale.h"
#include "base/state.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

enum { NewDpi = 144 };
static const RECT Suggested = {300, 200, 700, 600};

struct Seen {
    RECT window, client, control;   // the dialog's, and one of its controls in its client area
};

// What the system does as a window comes onto a display of 150 %.
static Seen TellNewScale(HWND w, int32_t control) {
    SendMessageA(w, WM_DPICHANGED, MAKEWPARAM(NewDpi, NewDpi), (LPARAM)&Suggested);
    Seen s = {};
    GetWindowRect(w, &s.window);
    GetClientRect(w, &s.client);
    HWND c = RtControl(control);
    GetWindowRect(c, &s.control);
    MapWindowPoints(0, w, (POINT*)&s.control, 2);
    return s;
}

static void ExpectScaled(const Seen& s, SIZE layout, const ControlRow& row, const char* which) {
    EXPECT_EQ(s.window.left, Suggested.left) << which << ": at the place the system suggests";
    EXPECT_EQ(s.window.top, Suggested.top) << which;
    EXPECT_EQ(s.client.right, ScaleBy(layout.cx, NewDpi)) << which << ": its client area at 150 %";
    EXPECT_EQ(s.client.bottom, ScaleBy(layout.cy, NewDpi)) << which;
    EXPECT_EQ(s.control.left, ScaleBy(row.x, NewDpi)) << which << ": its controls too";
    EXPECT_EQ(s.control.top, ScaleBy(row.y, NewDpi)) << which;
    EXPECT_EQ(s.control.right - s.control.left, ScaleBy(row.w, NewDpi)) << which;
}

// A dialog runs its own loop on the test's thread; the system's message
// reaches it from this one, which then closes it with its close box.
struct DialogHand {
    const char* title;
    int32_t control;
    Seen seen;
    bool found;
};

static DWORD WINAPI ScaleAndClose(void* p) {
    DialogHand* h = (DialogHand*)p;
    HWND w = 0;
    for (int i = 0; i < 1000 && !(w && IsWindowVisible(w)); i++) {
        Sleep(10);
        w = FindWindowA("NopiWindow", h->title);
    }
    h->found = w != 0;
    if (w != 0) {
        h->seen = TellNewScale(w, h->control);
        PostMessageA(w, WM_CLOSE, 0, 0);
    }
    return 0;
}

static Seen RunDialog(void (*run)(), const char* title, int32_t control) {
    DialogHand hand = {title, control, {}, false};
    HANDLE t = CreateThread(0, 0, ScaleAndClose, &hand, 0, 0);
    run();
    WaitForSingleObject(t, 20000);
    CloseHandle(t);
    EXPECT_TRUE(hand.found) << title;
    return hand.seen;
}

TEST(NewScale, EachOfHerWindowsTakesIt) {
    ASSERT_EQ(StartUp(), 1);
    ASSERT_EQ(S.Dpi, 96);

    // Her own window: the suggestion is for windows that scale as a whole,
    // which hers does not; her feet stay on the same point of the screen.
    HWND her = RtWindow(MascotWindow);
    RECT before;
    GetWindowRect(her, &before);
    POINT feet = {before.left + S.AnchorOffset.x, before.bottom - S.AnchorOffset.y};
    int32_t width = S.WindowWidth;
    SendMessageA(her, WM_DPICHANGED, MAKEWPARAM(NewDpi, NewDpi), (LPARAM)&Suggested);
    for (int i = 0; i < 20 && S.Dpi != NewDpi; i++)
        RunPass();
    EXPECT_EQ(S.Dpi, NewDpi);
    RECT after;
    GetWindowRect(her, &after);
    EXPECT_GT(S.WindowWidth, width) << "her pictures at 150 %";
    EXPECT_EQ(after.right - after.left, S.WindowWidth);
    EXPECT_EQ(after.bottom - after.top, S.WindowHeight);
    EXPECT_EQ(after.left + S.AnchorOffset.x, feet.x) << "her feet where they stood";
    EXPECT_EQ(after.bottom - S.AnchorOffset.y, feet.y);

    // The About window, hidden or shown, and the two dialogs as they run.
    const ControlRow aboutText = {AboutText, ControlTextCentred, 7, 85, 252, 14, ""};
    ExpectScaled(TellNewScale(RtWindow(AboutWindow), AboutText), SIZE{265, 102}, aboutText, "About");
    const ControlRow snap = {SnapCheck, ControlCheck, 10, 130, 180, 16, ""};
    ExpectScaled(RunDialog(RunOptionsDialog, "Nopi Options", SnapCheck), SIZE{200, 216}, snap, "Options");
    const ControlRow noAlert = {NoAlertButton, ControlPush, 130, 40, 60, 20, ""};
    ExpectScaled(RunDialog(RunAlertDialog, "Nopi Alert", NoAlertButton), SIZE{200, 66}, noAlert, "Alert");

    ShutDown();
    SysShutdown();
}
