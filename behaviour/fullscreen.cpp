#include "behaviour/behaviour.h"

#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

// Out of the way of a game, a video or a slide show: while the window in
// front fills the whole display she stands on she hides, and starts no clip of her own
// (greetings and welcome backs wait too); an alarm still rings. The moment
// it is gone she is back where placement keeps her and goes on.

// How often she looks at the window in front: a few times a second keeps
// her out of the way within a moment and costs next to nothing. A window
// already looked at is looked at again as often, since it may go
// fullscreen in place (a video player's full-screen button).
constexpr int32_t FullscreenLookInterval = 250;
// Back in sight, she waits this long before a clip held meanwhile, as she
// does after the user's return.
constexpr int32_t BackBeforeTalking = 1000;

// A window closed, hidden or minimised while it is the foreground window
// is on its way out: the system gives the foreground to the next window
// ("hides the window and activates another window", Microsoft's
// documentation of ShowWindow's SW_HIDE), which would be hers were she
// shown by then, as she is not a window the system passes over (it passes
// over a WS_EX_NOACTIVATE one "when the user minimizes or closes the
// foreground window"; a press on her takes the keyboard by design). So she
// comes back once another window, or none, is in front; at the latest
// after this long, as a window hidden in another way may stay in front
// until something else comes there.
constexpr int32_t LeavingTheFrontMs = 1000;

enum { ShellBusy = 2, ShellDirect3D = 3, ShellPresentation = 4 };

static bool SameRect(const RectI& a, const RectI& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The display that holds most of her window, hidden or not.
static RectI HerDisplay() { return SysDisplayOf(SysWindowRect(SysWindowHandle(MascotWindow))).area; }

// A video on one monitor leaves her on another in sight. The shell's word
// names neither a program nor a display: "A full-screen application is
// running" (QUNS_BUSY) and "A full-screen (exclusive mode) Direct3D
// application is running" are all Microsoft's documentation of
// QUERY_USER_NOTIFICATION_STATE says, for the whole machine, and no message
// comes when such a program starts or ends. So it is taken for the window
// in front, the one program she judges, and counts only where that window
// stands on her display. Presentation settings are the user's own word for
// every display, a projector's above all.
bool FillsHerDisplay(WindowRef w) {
    // A window on another virtual desktop fills nothing the user sees, nor
    // does one closed, hidden or minimised, whatever the shell still says
    // for a moment.
    if (w == 0 || HerOwnWindow(w) || SysIsCloaked(w) == 1 || SysWindowShown(w) != 1)
        return false;
    int32_t shell = SysUserNotificationState();
    if (shell == ShellPresentation)
        return true;
    // Where the shell can't tell (or doesn't), the window's rectangle
    // against her display: the desktop fills it too, and a maximised
    // window with its caption only looks as if it did where the taskbar
    // hides itself. Those are asked first: the window she sits on has a
    // caption, and each rectangle and display asked for is a trip to the
    // window system under Wine (about a dozen for the two displays).
    bool shellSaysSo = shell == ShellBusy || shell == ShellDirect3D;
    if (!shellSaysSo && (SysWindowHasCaption(w) == 1 || SysIsDesktopWindow(w) == 1))
        return false;
    RectI r = SysWindowRect(w);
    RectI mine = HerDisplay();
    if (shellSaysSo && SameRect(SysDisplayOf(r).area, mine))
        return true;
    if (SysWindowHasCaption(w) == 1 || SysIsDesktopWindow(w) == 1)
        return false;
    return r.left <= mine.left && r.top <= mine.top && r.right >= mine.right && r.bottom >= mine.bottom;
}

int32_t StartHidden() {
    WindowRef w = SysForegroundWindow();
    if (!FillsHerDisplay(w))
        return 0;
    S.Hidden = 1;
    S.FullscreenSeen = w;
    S.NextFullscreenLookAt = TickAdd(SysTick(), FullscreenLookInterval);
    return 1;
}

// True while the window in front is one on its way out, for no longer than
// LeavingTheFrontMs.
static bool LeavingTheFront(WindowRef front, int64_t now) {
    if (front == 0 || SysWindowShown(front) == 1) {
        S.LeavingWindow = 0;
        return false;
    }
    if (front != S.LeavingWindow) {
        S.LeavingWindow = front;
        S.BackAnywayAt = TickAdd(now, LeavingTheFrontMs);
    }
    return !TickDue(now, S.BackAnywayAt);
}

void StepFullscreen() {
    int64_t now = SysTick();
    bool due = TickDue(now, S.NextFullscreenLookAt);
    // With snapping on, placement has just read the window in front, and a
    // new one is judged at once; otherwise she asks when a look is due.
    WindowRef w;
    if (S.Snap == 1) {
        w = S.ForegroundWindow;
        if (w != 0 && w == S.FullscreenSeen && !due)
            return;
    } else {
        if (!due)
            return;
        w = SysForegroundWindow();
    }
    WindowRef front = w;
    // No window in front is the moment between two, or a fullscreen program
    // that ended onto an empty desktop, where nothing takes the foreground
    // after it. Hidden, she looks again at the window she hid for.
    if (w == 0) {
        if (S.Hidden == 0 || !due)
            return;
        w = S.FullscreenSeen;
    }
    S.FullscreenSeen = w;
    S.NextFullscreenLookAt = TickAdd(now, FullscreenLookInterval);
    bool covered = FillsHerDisplay(w);
    if (covered && S.Hidden == 0) {
        SysHideWindow(MascotWindow);
        S.Hidden = 1;
    } else if (!covered && S.Hidden == 1) {
        if (LeavingTheFront(front, now))
            return;
        S.LeavingWindow = 0;
        S.Hidden = 0;
        S.Redraw = 1;   // the frame of this pass shows her as she is now
        ShowHer(0);
        if (S.Talking == 0 && TickDue(TickAdd(now, BackBeforeTalking), S.NextTalkAt))
            S.NextTalkAt = TickAdd(now, BackBeforeTalking);
    }
}
