// The settings file beside the executable.
#include "runtime/sys.h"

#include <string>

#include "runtime/win32/rt.h"

static std::string SettingsBuffer;

static std::wstring SettingsPath() {
    std::wstring path = RtModulePathW();
    size_t cut = path.find_last_of(L"\\/");
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    if (!dir.empty() && dir[0] == L'"')
        dir.erase(0, 1);
    return dir + L"Nopi.ini";
}

int32_t SysReadSettingsFile(const char** data, size_t* size) {
    HANDLE f = CreateFileW(SettingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    SettingsBuffer.clear();
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, 0) && got > 0)
        SettingsBuffer.append(chunk, got);
    CloseHandle(f);
    *data = SettingsBuffer.data();
    *size = SettingsBuffer.size();
    return 1;
}

void SysWriteSettingsFile(const char* data, size_t size) {
    HANDLE f = CreateFileW(SettingsPath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, 0,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    WriteFile(f, data, (DWORD)size, &put, 0);
    SetEndOfFile(f);
    CloseHandle(f);
}
