#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"
#include "runtime/tick.h"

// Her anchor point is AnchorOffset.x right of the window's left edge and
// AnchorOffset.y above its bottom edge.
void PlaceAtAnchor() {
    SysMoveWindow(MascotWindow, S.Anchor.x - S.AnchorOffset.x,
                  S.Anchor.y - S.WindowHeight + S.AnchorOffset.y);
}

void AnchorFromWindow() {
    PointI p = SysWindowPos(MascotWindow);
    S.Anchor.x = p.x + S.AnchorOffset.x;
    S.Anchor.y = p.y + S.WindowHeight - S.AnchorOffset.y;
}

// Where she sits on a window: her anchor point 5 px left of its left edge
// and 6 px below its top edge. A window narrower than SeatMinWidth is not
// sat on; one further left than SeatMinLeft, or so high that her top would
// lie more than 6 px above the screen, sends her home.
enum { SeatLeftOfEdge = 5, SeatBelowTop = 6, SeatMinWidth = 10, SeatMinLeft = -20, SeatTopSlack = 12 };

// Her own windows: herself, the menus' owner (About), the dialogs and the
// palette. She never sits on one, and one of them in front is the user busy
// with her rather than another window in front: she keeps her seat.
static bool HerOwn(WindowRef w) {
    for (int32_t i = 0; i < WindowCount; i++)
        if (w == SysWindowHandle(i))
            return true;
    return false;
}

static bool Followed(WindowRef w) {
    return !HerOwn(w) && w != S.TaskbarWindow && SysWindowHandle(OptionsWindow) == 0 &&
           SysWindowHandle(AlertWindow) == 0;
}

static void KeepForegroundRect(RectI r) {
    S.PrevForegroundPos = PointI{S.ForegroundRect.left, S.ForegroundRect.top};
    S.ForegroundRect = r;
}

// A window that would send her home does so once it has stayed in front
// this long. A press on her tray icon brings the taskbar (under Wine, the
// tray's own window) to the front a moment before her menu opens, and the
// user busy with her menu must not send her home. Nobody sees her go home a
// tenth of a second later.
constexpr int64_t HomeAfterMs = 100;

static void GoHome() {
    PlaceAtAnchor();
    S.OnTaskbar = 1;
}

void StepPlacement() {
    WindowRef w = SysForegroundWindow();
    int64_t now = SysTick();
    if (w != S.ForegroundWindow) {
        S.ForegroundWindow = w;
        S.ForegroundSince = now;
    }
    // No window in front happens for a moment while activation passes from
    // one window to the next; there is nothing to sit on nor to leave.
    if (w == 0)
        return;
    // Her tray menu opens on this very pass, its owner hers.
    if (S.Event == TrayClicked)
        return;
    bool settled = now - S.ForegroundSince >= HomeAfterMs;
    if (Followed(w)) {
        RectI r = SysWindowRect(w);
        bool moved = r.left != S.ForegroundRect.left || r.top != S.ForegroundRect.top;
        // In 64 bits: the rectangle is the system's and may hold anything.
        bool wide = (int64_t)r.left + SeatMinWidth < r.right;
        bool away = r.left < SeatMinLeft || (int64_t)r.top < (int64_t)S.WindowHeight - S.AnchorOffset.y - SeatTopSlack;
        // Not yet judged: the next pass reads it again, as if for the first time.
        if (moved && wide && away && !settled)
            return;
        KeepForegroundRect(r);
        if (!moved || !wide)
            return;
        if (away) {
            GoHome();
        } else {
            int64_t left = (int64_t)r.left - S.AnchorOffset.x - SeatLeftOfEdge;
            int64_t top = (int64_t)r.top - S.WindowHeight + S.AnchorOffset.y + SeatBelowTop;
            SysMoveWindow(MascotWindow, (int32_t)left, (int32_t)top);
            S.OnTaskbar = 0;
        }
    } else if (S.OnTaskbar == 0 && !HerOwn(w) && settled) {
        KeepForegroundRect(SysWindowRect(w));
        GoHome();
    }
}
