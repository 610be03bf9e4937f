// The system's word on the windows of every program: when another one comes
// to the front, when one moves or changes size. Placement then asks for the
// window in front and its rectangle only when told, instead of on every
// pass.
#include "runtime/win32/rt.h"

// "The callback function is called ... in the context of the thread that
// called SetWinEventHook", and out of context "the hook function is not
// mapped into the address space of the server process"; "the client
// thread that calls SetWinEventHook must have a message loop in order to
// receive events" (Microsoft's documentation of SetWinEventHook and
// WinEventProc). So each word comes inside her own PeekMessage, on the one
// thread of her passes, and nothing here is shared between threads.
enum { MovedKept = 16 };

static struct {
    HWINEVENTHOOK front, moves;   // 0 while not watching
    int32_t frontTold;            // flag: a new window in front was told since the watch began
    int32_t movesTold;            // flag: a move was told since the watch began
    int32_t frontChanged;         // flag: told since the last SysFrontChanged
    HWND moved[MovedKept];        // windows told moved since the last SysWindowMoved
    int32_t movedCount;
    int32_t movedMore;            // flag: more of them than were kept
} V;

static void CALLBACK Told(HWINEVENTHOOK, DWORD event, HWND w, LONG object, LONG child, DWORD, DWORD) {
    if (event == EVENT_SYSTEM_FOREGROUND) {
        V.frontTold = 1;
        V.frontChanged = 1;
        return;
    }
    // The caret's and the pointer's moves come as the same event; only a
    // window's own counts.
    if (event != EVENT_OBJECT_LOCATIONCHANGE || object != OBJID_WINDOW || child != CHILDID_SELF || w == 0)
        return;
    V.movesTold = 1;
    for (int32_t i = 0; i < V.movedCount; i++)
        if (V.moved[i] == w)
            return;
    if (V.movedCount < MovedKept)
        V.moved[V.movedCount++] = w;
    else
        V.movedMore = 1;
}

// Her own windows are watched too: her own first move, or her own show,
// is the system's first word, from which on it is trusted to tell.
void SysWatchWindows(int32_t on) {
    if ((on == 1) == (V.front != 0))
        return;
    if (on == 1) {
        V = {};
        V.front = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, 0, Told, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
        V.moves = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, 0, Told, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
        if (V.front == 0 || V.moves == 0) {
            if (V.front != 0)
                UnhookWinEvent(V.front);
            if (V.moves != 0)
                UnhookWinEvent(V.moves);
            V = {};
        }
        return;
    }
    UnhookWinEvent(V.front);
    UnhookWinEvent(V.moves);
    V = {};
}

int32_t SysFrontChanged() {
    if (V.front == 0 || V.frontTold == 0)
        return -1;
    int32_t changed = V.frontChanged;
    V.frontChanged = 0;
    return changed;
}

int32_t SysWindowMoved(WindowRef window) {
    int32_t moved = V.movedMore;
    for (int32_t i = 0; i < V.movedCount; i++)
        moved |= V.moved[i] == (HWND)window;
    V.movedCount = 0;
    V.movedMore = 0;
    return V.moves == 0 || V.movesTold == 0 ? -1 : moved;
}
