#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

void PlaceAtAnchor() {
    SysMoveWindow(MascotWindow, S.Anchor.x - S.AnchorOffset.x,
                  S.Anchor.y - S.WindowHeight + S.AnchorOffset.y);
}

void AnchorFromWindow() {
    PointI p = SysWindowPos(MascotWindow);
    S.Anchor.x = p.x + S.AnchorOffset.x;
    S.Anchor.y = p.y + S.WindowHeight - S.AnchorOffset.y;
}

void StepPlacement() {}
