// The program's entry on Windows: only what the platform must do before
// anything else, then the portable start-up, the main loop and shutdown.
#include <windows.h>

#include "app/app.h"
#include "runtime/sys.h"
#include "runtime/win32/rt.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: never from the exe's folder or the
    // current directory, only from the system's own.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");

    if (StartUp() == 1) {    // 1 to 22
        // Wine's start of a thread touches about a megabyte of its stack,
        // which she never needs again; what the passes, menus and dialogs
        // use comes back as they reach it.
        RtGiveBackStack();
        RunMainLoop();       // 23
        ShutDown();          // shutdown 1
    }
    SysShutdown();           // shutdown 2, also for a second instance
    ExitProcess(0);          // shutdown 3
}
