// Starting a copy of a test program as a child, past a start that Wine
// itself loses.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

// Wine maps the system's shared user data page at 0x7ffe0000 in every new
// process before the program's first instruction; now and then, more often
// on a loaded machine, that address is already taken in the new process
// ("failed to map the shared user data: c0000018") and the process ends
// before it has started. CreateProcess then fails with ERROR_INTERNAL_ERROR:
// the program never ran, so starting it again repeats nothing of the test.
// Windows has no such way to fail, and every other error is the test's.
// Counted beside the harness's own count of lost starts, in the build
// tree's test-sessions\lost-starts.log (this program lies in its win\).
inline void CountLostStart(const wchar_t* exe) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(0, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    for (int32_t cut = 0; cut < 2; cut++)
        if (wchar_t* slash = wcsrchr(self, L'\\'))
            *slash = 0;
    wchar_t log[MAX_PATH + 40];
    swprintf(log, sizeof log / sizeof log[0], L"%ls\\test-sessions\\lost-starts.log", self);
    HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char line[MAX_PATH * 3 + 64];
    int len = snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %ls\n", t.wYear, t.wMonth, t.wDay, t.wHour,
                       t.wMinute, t.wSecond, exe);
    DWORD wrote = 0;
    if (len > 0)
        WriteFile(f, line, (DWORD)len, &wrote, 0);
    CloseHandle(f);
}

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
        CountLostStart(exe);
    }
}

// Starts the child, waits for it (a minute at most) and gives its exit
// code; 99 where it did not start or did not end.
inline BOOL RunChildProcess(const wchar_t* exe, wchar_t* cmd, const wchar_t* dir, DWORD* code) {
    *code = 99;
    PROCESS_INFORMATION pi;
    if (!StartChildProcess(exe, cmd, dir, &pi))
        return FALSE;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return TRUE;
}
