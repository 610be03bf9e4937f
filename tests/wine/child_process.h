// Starting a copy of a test program as a child, past a start that Wine
// itself loses.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <stdio.h>

// Wine maps the system's shared user data page at 0x7ffe0000 in every new
// process before the program's first instruction; now and then, more often
// on a loaded machine, that address is already taken in the new process
// ("failed to map the shared user data: c0000018") and the process ends
// before it has started. CreateProcess then fails with ERROR_INTERNAL_ERROR:
// the program never ran, so starting it again repeats nothing of the test.
// Windows has no such way to fail, and every other error is the test's.
inline BOOL StartChildProcess(const wchar_t* exe, wchar_t* cmd, const wchar_t* dir, PROCESS_INFORMATION* pi) {
    for (int32_t attempt = 1;; attempt++) {
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        *pi = PROCESS_INFORMATION{};
        if (CreateProcessW(exe, cmd, 0, 0, FALSE, 0, 0, dir, &si, pi))
            return TRUE;
        DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 5) {
            SetLastError(error);
            return FALSE;
        }
        printf("note: Wine lost the child's start (error %lu), attempt %d; starting it again\n", error, attempt);
        fflush(stdout);
    }
}
