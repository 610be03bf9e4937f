#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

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

static bool Followed(WindowRef w) {
    return w != SysWindowHandle(MascotWindow) && w != S.TaskbarWindow && w != SysWindowHandle(AboutWindow) &&
           SysWindowHandle(OptionsWindow) == 0 && SysWindowHandle(AlertWindow) == 0;
}

static void ReadForegroundRect(WindowRef w) {
    S.PrevForegroundPos = PointI{S.ForegroundRect.left, S.ForegroundRect.top};
    S.ForegroundRect = SysWindowRect(w);
}

static void GoHome() {
    PlaceAtAnchor();
    S.OnTaskbar = 1;
}

void StepPlacement() {
    WindowRef w = SysForegroundWindow();
    S.ForegroundWindow = w;
    // No window in front happens for a moment while activation passes from
    // one window to the next; there is nothing to sit on nor to leave.
    if (w == 0)
        return;
    if (Followed(w)) {
        ReadForegroundRect(w);
        const RectI& r = S.ForegroundRect;
        bool moved = r.left != S.PrevForegroundPos.x || r.top != S.PrevForegroundPos.y;
        // In 64 bits: the rectangle is the system's and may hold anything.
        bool wide = (int64_t)r.left + SeatMinWidth < r.right;
        if (!moved || !wide)
            return;
        if (r.left < SeatMinLeft || (int64_t)r.top < (int64_t)S.WindowHeight - S.AnchorOffset.y - SeatTopSlack) {
            GoHome();
        } else {
            int64_t left = (int64_t)r.left - S.AnchorOffset.x - SeatLeftOfEdge;
            int64_t top = (int64_t)r.top - S.WindowHeight + S.AnchorOffset.y + SeatBelowTop;
            SysMoveWindow(MascotWindow, (int32_t)left, (int32_t)top);
            S.OnTaskbar = 0;
        }
    } else if (S.OnTaskbar == 0 && w != SysWindowHandle(MascotWindow)) {
        ReadForegroundRect(w);
        GoHome();
    }
}
