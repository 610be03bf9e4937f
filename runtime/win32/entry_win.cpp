// The program's entry on Windows: only what the platform must do before
// anything else, then the portable program, then the end of the process.
#include <windows.h>

#include "runtime/sys.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: never from the exe's folder or the
    // current directory, only from the system's own.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    NopiMain();
    ExitProcess(0);   // always 0, a second instance too
}
