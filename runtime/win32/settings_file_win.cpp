// The settings file beside the executable. Paths go through the wide
// functions, so a folder name outside the ANSI code page and paths of any
// length work; the file's bytes are handed over untouched.
#include "runtime/sys.h"

#include <string>

#include "runtime/win32/rt.h"

// No hand-edited settings file is anywhere near this; past it the rest of a
// file is not read, so a huge or endless file can't exhaust memory.
static const DWORD SettingsReadLimit = 64u << 20;

// The folder is everything up to the last "\" or "/"; a quote at the very
// start is not part of it.
static std::wstring SettingsFolder() {
    std::wstring path = RtModulePathW();
    size_t cut = path.find_last_of(L"\\/");
    std::wstring dir = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    if (!dir.empty() && dir[0] == L'"')
        dir.erase(0, 1);
    return dir;
}

// Past MAX_PATH the plain form of a path is refused by the system unless
// long paths are switched on; the "\\?\" form is not, but takes the path
// as it is, so it must be full and use back-slashes only.
static std::wstring LongForm(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    std::wstring p;
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        p = L"\\\\?\\" + path;
    else if (path.compare(0, 2, L"\\\\") == 0)
        p = L"\\\\?\\UNC\\" + path.substr(2);
    else
        return path;
    for (auto& c : p)
        if (c == L'/')
            c = L'\\';
    return p;
}

// Straight into the caller's string, sized once from the file's length, so
// that nothing of the reading outlives it: no buffer of ours, no doubling.
int32_t SysReadSettingsFile(std::string* text) {
    text->clear();
    std::wstring path = LongForm(SettingsFolder() + L"Nopi.ini");
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER length = {};
    GetFileSizeEx(f, &length);
    size_t want = length.QuadPart <= 0 ? 0
                  : length.QuadPart >= (LONGLONG)SettingsReadLimit ? (size_t)SettingsReadLimit
                                                                   : (size_t)length.QuadPart;
    // A file that grows while it is read is read on in steps, to the limit.
    size_t have = 0;
    for (;;) {
        if (have == want) {
            if (want >= SettingsReadLimit)
                break;
            want = want + 65536 < SettingsReadLimit ? want + 65536 : SettingsReadLimit;
        }
        text->resize(want);
        DWORD got = 0;
        if (!ReadFile(f, &(*text)[have], (DWORD)(want - have), &got, 0) || got == 0)
            break;
        have += got;
    }
    CloseHandle(f);
    text->resize(have);
    text->shrink_to_fit();
    return 1;
}

static bool WriteAll(HANDLE f, const char* data, size_t size) {
    while (size > 0) {
        DWORD n = size > 0x10000000u ? 0x10000000u : (DWORD)size;
        DWORD put = 0;
        if (!WriteFile(f, data, n, &put, 0) || put == 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

// Nopi.ini can't be replaced while anyone has it open, even only to read
// it for a moment, whatever that reader shares; such a reader is soon done,
// so the replace is tried again for up to about 100 ms before the save is
// given up.
static bool ReplaceSettingsFile(const std::wstring& from, const std::wstring& to) {
    for (int32_t attempt = 0;; attempt++) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD e = GetLastError();
        if (attempt == 10 || (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION))
            return false;
        Sleep(10);
    }
}

// The new text goes to a file of its own in the same folder, is flushed to
// the disk, and only then takes the place of Nopi.ini in one rename. So at
// every moment Nopi.ini is either the old file or the new one, whole: a
// crash, a full disk or a failed write leaves the old one, and a folder we
// may not write to leaves it too. Any failure is silent and leaves no
// temporary file behind.
void SysWriteSettingsFile(const char* data, size_t size) {
    std::wstring folder = SettingsFolder();
    std::wstring path = LongForm(folder + L"Nopi.ini");
    std::wstring temp = LongForm(folder + L"Nopi.ini.new");
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return;
    bool written = WriteAll(f, data, size);
    written = FlushFileBuffers(f) && written;
    written = CloseHandle(f) && written;
    if (!written || !ReplaceSettingsFile(temp, path))
        DeleteFileW(temp.c_str());
}
