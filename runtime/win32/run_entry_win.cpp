// Start with Windows: the value "Nopi" under the current user's Run key.
// Each call opens the key with the one right it needs, so that a key whose
// rights were narrowed still answers what it can.
#include "runtime/sys.h"

#include <string>

#include "runtime/win32/rt.h"

static const char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
static const char RunValue[] = "Nopi";

int32_t SysRunEntryExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    // Only its presence counts, whatever its type and data.
    LONG found = RegQueryValueExA(key, RunValue, 0, 0, 0, 0);
    RegCloseKey(key);
    return found == ERROR_SUCCESS ? 1 : 0;
}

static void WriteRunEntry() {
    std::wstring path = RtModulePathW();
    if (path.empty())
        return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, 0, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, 0,
                        &key, 0) != ERROR_SUCCESS)
        return;
    // Written in UTF-16 so that a folder name outside the ANSI code page
    // still starts the program; for every other path the value is the same.
    std::wstring quoted = L"\"" + path + L"\"";
    RegSetValueExW(key, L"Nopi", 0, REG_SZ, (const BYTE*)quoted.c_str(),
                   (DWORD)((quoted.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

static void DeleteRunEntry() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, RunValue);
    RegCloseKey(key);
}

void SysSetRunEntry(int32_t on) {
    if (on == 1)
        WriteRunEntry();
    else
        DeleteRunEntry();
}
