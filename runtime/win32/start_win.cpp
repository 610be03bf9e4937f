// The runtime's start and its shutdown, in the order each piece needs.
#include "runtime/win32/rt.h"

void SysStart() {
    RtStartControls();
    RtStartWindows();
}

// The tray icon goes before its window; the images after the windows and
// controls that show them.
void SysShutdown() {
    RtStopMenus();
    RtStopWindows();
    RtStopImages();
    RtStopControls();
    RtStopSound();
}
