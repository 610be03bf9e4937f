// Where she stands: the anchor rule that ties her home to her window, the
// anchors that count as none, and the step that seats her on the window in
// front.
#include "behaviour/behaviour.h"

#include <vector>

#include "base/scale.h"
#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

static int32_t Scaled(int32_t length) { return ScaleBy(length, S.Dpi); }

// The anchor rule, both ways: her anchor point is AnchorOffset.x right of
// her window's left edge and AnchorOffset.y above its bottom edge. Worked
// in 64 bits, as an anchor may be any number a hand-edited file held and a
// rectangle anything the system gives; a place of her window is wrapped
// back to 32.
static int64_t LeftForAnchor(int64_t x) { return x - S.AnchorOffset.x; }
static int64_t TopForAnchor(int64_t y) { return y - S.WindowHeight + S.AnchorOffset.y; }

PointI WindowPosForAnchor(PointI anchor) {
    return PointI{(int32_t)LeftForAnchor(anchor.x), (int32_t)TopForAnchor(anchor.y)};
}

PointI AnchorForWindowPos(PointI pos) {
    return PointI{(int32_t)((int64_t)pos.x + S.AnchorOffset.x),
                  (int32_t)((int64_t)pos.y + S.WindowHeight - S.AnchorOffset.y)};
}

// Her window centred on a display of that size has its bottom-left corner
// here: each half truncated toward zero by itself.
PointI CentredAnchor(SizeI display) {
    return PointI{display.w / 2 - S.WindowWidth / 2, display.h / 2 + S.WindowHeight / 2};
}

// The pixel her feet rest on at home, whose display is the one she stands on.
static RectI FeetPixel() { return RectI{S.Anchor.x, S.Anchor.y - 1, S.Anchor.x + 1, S.Anchor.y}; }

// Where her window stands at home. On one display at 100 % that is where
// her anchor puts it, however much of her the screen's edge cuts off, as it
// always was. With several displays, or at another scale, her window is
// kept above the bottom edge of the display her feet are on: below a
// display there may be no other one to show the rest of her (a shorter
// monitor beside a taller one), and at a larger scale the same anchor would
// cut off more of her than at 100 %. Her anchor stays as it is either way,
// and the same anchor gives the same place every time.
PointI HomePos() {
    PointI p = WindowPosForAnchor(S.Anchor);
    RectI displays[2];
    bool plain = S.Dpi == BaseDpi || S.Dpi <= 0;
    if (SysDisplayRects(displays, 2) <= 1 && plain)
        return p;
    int64_t bottom = SysDisplayOf(FeetPixel()).area.bottom;
    if ((int64_t)p.y + S.WindowHeight > bottom)
        p.y = (int32_t)(bottom - S.WindowHeight);
    return p;
}

// Windows moves her window only when asked. An X window manager places a
// window anew as it maps it, and keeps it on the screen then: shown at home
// near a display's bottom edge, she would stand a little higher than her
// anchor says, and a Save would take that for a new home. It also answers
// every move, and Wine takes its answer for where the window is: one that
// comes late, after her next move, puts her back where she stood before
// that move (traced under load with openbox: sent home, her window stood
// on the window she had left 18 ms later), and as the window in front
// stays put, placement has no reason to move her again. So for a moment
// after she is shown or moved, a move of her window that the program did
// not make is undone, unless it is a drag ending late, which is the user's.
constexpr int64_t PlaceWatchMs = 2000;

static void Placed(PointI to) {
    S.PlacedAt = to;
    S.PlaceWatchUntil = TickAdd(SysTick(), PlaceWatchMs);
}

void MoveHer(PointI to) {
    SysMoveWindow(MascotWindow, to.x, to.y);
    Placed(to);
}

void MoveSizeHer(PointI to) {
    SysMoveSizeWindow(MascotWindow, to.x, to.y, S.WindowWidth, S.WindowHeight);
    Placed(to);
}

void PlaceAtAnchor() { MoveHer(HomePos()); }

// A window at her home place says only that she is at home: where that
// place was kept above a display's edge, its own anchor point is not hers.
void AnchorFromWindow() {
    PointI p = SysWindowPos(MascotWindow);
    PointI home = HomePos();
    if (p.x == home.x && p.y == home.y)
        return;
    S.Anchor = AnchorForWindowPos(p);
}

void StandAtHome() {
    PointI p = SysWindowPos(MascotWindow), home = HomePos();
    S.PlacedAt = p;   // where the user put her
    if (p.x != home.x || p.y != home.y)
        MoveHer(home);
}

// While she sits on a window her position says nothing about her home: she
// can be dragged, and her anchor taken from her window, only at home or
// with snapping off.
bool StandsAtAnchor() { return S.Snap == 0 || S.OnTaskbar == 1; }

// She counts as on the screen when a square of GrabSide x GrabSide pixels of
// her picture (at her scale), every one of them solid, shows on the
// displays: enough to see her and to take hold of her. Her window alone says too little, as its
// margins are transparent and her soft shadow nearly so. The eyes and the
// mouth fill the hole that the body picture leaves for them, and are opaque.
enum { GrabSide = 20, SolidAlpha = 128, MaxDisplays = 32 };

static bool Inside(int32_t x, int32_t y, PointI pos, SizeI size) {
    return x >= pos.x && x < pos.x + size.w && y >= pos.y && y < pos.y + size.h;
}

// The body picture's alpha as her window shows it: pixel (x, y) of the
// window from the nearest pixel of the loaded set's picture, which at a
// scale other than the set's is larger or smaller than the window.
static std::vector<uint8_t> BodyAlphaAtHerScale() {
    int32_t w = S.WindowWidth, h = S.WindowHeight;
    std::vector<uint8_t> picture, alpha((size_t)w * (size_t)h, 255);
    SysPictureAlpha(S.BodyImage, &picture);
    if (picture.size() == alpha.size())
        return picture;   // the set is her size
    SizeI p = SysPictureSize(S.BodyImage);
    // No picture to ask: all of her window counts.
    if (p.w <= 0 || p.h <= 0 || picture.size() != (size_t)p.w * (size_t)p.h)
        return alpha;
    for (int32_t y = 0; y < h; y++) {
        int64_t py = ((int64_t)y * p.h + p.h / 2) / h;
        for (int32_t x = 0; x < w; x++) {
            int64_t px = ((int64_t)x * p.w + p.w / 2) / w;
            alpha[(size_t)y * w + x] = picture[(size_t)(py < p.h ? py : p.h - 1) * p.w + (px < p.w ? px : p.w - 1)];
        }
    }
    return alpha;
}

// An anchor saved on a monitor that has since been unplugged or shrunk, or a
// WinX without its WinY, would open her where no one can see or drag her.
// Unless enough of her picture placed at the anchor would show, the anchor
// counts as never saved, so start-up centres her and derives the first
// anchor from the screen. Needs the model's picture and size, so it runs
// after the model is loaded.
void ForgetAnchorOffDisplays() {
    if (NoAnchorStored(S.Anchor))
        return;
    int32_t w = S.WindowWidth, h = S.WindowHeight;
    int64_t left = LeftForAnchor(S.Anchor.x), top = TopForAnchor(S.Anchor.y);
    std::vector<uint8_t> alpha = BodyAlphaAtHerScale();
    std::vector<uint8_t> shown(alpha.size(), 0);
    RectI displays[MaxDisplays];
    int32_t count = SysDisplayRects(displays, MaxDisplays);
    for (int32_t i = 0; i < count; i++) {
        // The display in her window's own coordinates, cut to the window.
        int64_t x0 = displays[i].left - left, x1 = displays[i].right - left;
        int64_t y0 = displays[i].top - top, y1 = displays[i].bottom - top;
        for (int64_t y = y0 < 0 ? 0 : y0; y < y1 && y < h; y++)
            for (int64_t x = x0 < 0 ? 0 : x0; x < x1 && x < w; x++)
                shown[(size_t)y * w + (size_t)x] = 1;
    }
    // Sums over the rectangles from the top-left corner, so that each
    // square is judged in four look-ups.
    std::vector<int32_t> sum((size_t)(w + 1) * (size_t)(h + 1), 0);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            size_t at = (size_t)y * w + x;
            int32_t solid = alpha[at] >= SolidAlpha || Inside(x, y, S.EyePos, S.EyeSize) ||
                            Inside(x, y, S.MouthPos, S.MouthSize);
            sum[(size_t)(y + 1) * (w + 1) + x + 1] = (solid && shown[at] ? 1 : 0) +
                                                     sum[(size_t)y * (w + 1) + x + 1] +
                                                     sum[(size_t)(y + 1) * (w + 1) + x] -
                                                     sum[(size_t)y * (w + 1) + x];
        }
    auto upTo = [&](int32_t x, int32_t y) { return sum[(size_t)y * (w + 1) + x]; };
    int32_t side = Scaled(GrabSide);
    for (int32_t y = side; y <= h; y++)
        for (int32_t x = side; x <= w; x++)
            if (upTo(x, y) - upTo(x - side, y) - upTo(x, y - side) + upTo(x - side, y - side) == side * side)
                return;
    S.Anchor = NoAnchorPoint;
}

// Where she sits on a window: her anchor point 5 px left of its left edge
// and 6 px below its top edge. A window narrower than SeatMinWidth is not
// sat on; one further left than SeatMinLeft, or so high that her top would
// lie more than 6 px above the screen, sends her home. Each length is at
// her scale, and "the screen" is the display that holds the window: on the
// primary display that is the screen the rules were made for, and a window
// on a display left of or above it has negative coordinates without lying
// beyond any edge.
enum { SeatLeftOfEdge = 5, SeatBelowTop = 6, SeatMinWidth = 10, SeatMinLeft = -20, SeatTopSlack = 12 };

// Herself, About (which owns her menus), the dialogs and the palette.
bool HerOwnWindow(WindowRef w) {
    for (int32_t i = 0; i < WindowCount; i++)
        if (w == SysWindowHandle(i))
            return true;
    return false;
}

// The taskbar, any display's, and the panels the shell opens from it (the
// Start menu, search, notifications, quick settings) are never sat on: one
// of them in front sends her home as the taskbar does.
static bool Followed(WindowRef w) {
    return !HerOwnWindow(w) && w != S.TaskbarWindow && S.ForegroundShell == 0 && SysWindowHandle(OptionsWindow) == 0 &&
           SysWindowHandle(AlertWindow) == 0;
}

static void KeepForegroundRect(RectI r) {
    S.PrevForegroundPos = PointI{S.ForegroundRect.left, S.ForegroundRect.top};
    S.ForegroundRect = r;
}

static PointI SeatOn(const RectI& r) {
    return PointI{(int32_t)LeftForAnchor((int64_t)r.left - Scaled(SeatLeftOfEdge)),
                  (int32_t)TopForAnchor((int64_t)r.top + Scaled(SeatBelowTop))};
}

static void SitOn(const RectI& r) {
    MoveHer(SeatOn(r));
    S.OnTaskbar = 0;
}

void SitAgain() {
    if (S.Snap == 1 && S.OnTaskbar == 0)
        SitOn(S.ForegroundRect);
}

PointI WindowPosToStay(PointI feet) {
    return S.Snap == 1 && S.OnTaskbar == 0 ? SeatOn(S.ForegroundRect) : WindowPosForAnchor(feet);
}

void ShowHer(int32_t activate) {
    if (activate == 1)
        SysShowWindow(MascotWindow);
    else
        SysShowWindowInactive(MascotWindow);
    S.PlaceWatchUntil = TickAdd(SysTick(), PlaceWatchMs);
}

void StepPlaceWatch() {
    int64_t now = SysTick();
    if (TickDue(now, S.PlaceWatchUntil) || !TickDue(now, S.DragWatchUntil) || S.Hidden == 1)
        return;
    PointI at = SysWindowPos(MascotWindow);
    if (at.x != S.PlacedAt.x || at.y != S.PlacedAt.y)
        MoveHer(S.PlacedAt);
}

// Too far left or too high, against the display that holds the window:
// high means that her top, with her anchor point on the window's top
// edge, would lie more than SeatTopSlack above the display's.
static bool SendsHerHome(const RectI& r) {
    RectI screen = SysDisplayOf(r).area;
    return (int64_t)r.left - screen.left < Scaled(SeatMinLeft) ||
           TopForAnchor(r.top) + Scaled(SeatTopSlack) < screen.top;
}

static void GoHome() {
    PlaceAtAnchor();
    S.OnTaskbar = 1;
}

// Where the system tells of a new window in front and of every move, she
// asks for them only when told; where it does not, or has not yet, on every
// pass, as ever. Told or not, she asks this often: a word the system never
// gave costs her no longer than this.
constexpr int32_t UntoldLookMs = 250;

void StepPlacement() {
    SysWatchWindows(1);
    int64_t now = SysTick();
    bool look = SysFrontChanged() != 0 || TickDue(now, S.NextFrontLookAt);
    WindowRef w = look ? SysForegroundWindow() : S.ForegroundWindow;
    bool moved = SysWindowMoved(w) != 0;
    if (!look && !moved)
        return;   // nothing in front changed nor moved: nothing to do
    if (look)
        S.NextFrontLookAt = TickAdd(now, UntoldLookMs);
    // What kind of window it is is asked once, when it comes to the front.
    if (w != S.ForegroundWindow) {
        S.ForegroundWindow = w;
        S.ForegroundShell = SysIsShellWindow(w);
        S.ForegroundCloaked = SysIsCloaked(w);
    }
    // No window in front happens for a moment while activation passes from
    // one window to the next; there is nothing to sit on nor to leave. Nor
    // is there in a window the user can't see, one on another virtual
    // desktop.
    if (w == 0 || S.ForegroundCloaked == 1)
        return;
    // She sits on the frame the user sees, not on the invisible border
    // around it.
    if (Followed(w)) {
        KeepForegroundRect(SysWindowFrame(w));
        const RectI& r = S.ForegroundRect;
        bool moved = r.left != S.PrevForegroundPos.x || r.top != S.PrevForegroundPos.y;
        // In 64 bits: the rectangle is the system's and may hold anything.
        bool wide = (int64_t)r.left + Scaled(SeatMinWidth) < r.right;
        if (!moved || !wide)
            return;
        // The display is asked only when the window moved.
        if (SendsHerHome(r))
            GoHome();
        else
            SitOn(r);
    } else if (S.OnTaskbar == 0 && w != SysWindowHandle(MascotWindow)) {
        // The taskbar, her About window (in front while her tray menu is
        // open) or a dialog of hers: she goes home, and the rectangle read
        // here makes the window she sat on count as moved when it comes
        // back, so that it seats her again.
        KeepForegroundRect(SysWindowFrame(w));
        GoHome();
    }
}

// The display under the point her feet rest on, or the primary display
// (which holds the screen's origin) when she will be centred.
int32_t DpiAtAnchor() {
    if (NoAnchorStored(S.Anchor))
        return SysDisplayOf(RectI{0, 0, 1, 1}).dpi;
    return SysDisplayOf(FeetPixel()).dpi;
}
