// A file's version resource through the version services, which are loaded
// from the system directory for as long as one resource is held and let go
// again when it is closed.
#include "runtime/win32/rt.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// The wide forms throughout: a path outside the ANSI code page, or longer
// than its 260 characters, can't be named through the ANSI ones, and the
// values come back as the ANSI texts the program keeps.
typedef DWORD(WINAPI* SizeFn)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* InfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
typedef DWORD(WINAPI* LanguageFn)(DWORD, LPWSTR, DWORD);

enum { LanguageNameSize = 128 };

static struct {
    HMODULE library;
    void* block;
    QueryFn query;
    LanguageFn languageOf;
} V;

static bool IsReadableFile(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

int32_t SysOpenVersion(const char* path) {
    SysCloseVersion();
    if (path == 0 || path[0] == 0)
        return 0;
    std::wstring wide = RtWideFromUtf8(path);
    if (!IsReadableFile(wide.c_str()))
        return 0;
    V.library = RtLoadSystemLibrary(L"version.dll");
    if (V.library == 0)
        return 0;
    SizeFn getSize = (SizeFn)(void*)GetProcAddress(V.library, "GetFileVersionInfoSizeW");
    InfoFn getInfo = (InfoFn)(void*)GetProcAddress(V.library, "GetFileVersionInfoW");
    V.query = (QueryFn)(void*)GetProcAddress(V.library, "VerQueryValueW");
    V.languageOf = (LanguageFn)(void*)GetProcAddress(V.library, "VerLanguageNameW");
    DWORD handle = 0;
    DWORD size = getSize ? getSize(wide.c_str(), &handle) : 0;
    if (size == 0 || size > 32767) {
        SysCloseVersion();
        return 0;
    }
    V.block = calloc(1, size);
    if (V.block == 0 || getInfo == 0 || !getInfo(wide.c_str(), 0, size, V.block)) {
        SysCloseVersion();
        return 0;
    }
    return 1;
}

int32_t SysVersionTranslation(int32_t* language, int32_t* codePage) {
    void* value = 0;
    UINT length = 0;
    if (V.block == 0 || V.query == 0 || !V.query(V.block, L"\\\\VarFileInfo\\\\Translation", &value, &length) ||
        value == 0 || length < 4)
        return 0;
    WORD translation[2];
    memcpy(translation, value, sizeof translation);
    *language = translation[0];
    *codePage = translation[1];
    return 1;
}

int32_t SysVersionValue(const char* query, std::string* text) {
    void* value = 0;
    UINT length = 0;
    if (V.block == 0 || V.query == 0 || !V.query(V.block, RtWideFromUtf8(query).c_str(), &value, &length))
        return 0;
    // The length bounds the text, so a value stored without its terminating
    // zero never runs into the next entry.
    const wchar_t* chars = (const wchar_t*)value;
    size_t n = chars != 0 && length > 0 ? wcsnlen(chars, length) : 0;
    *text = RtAnsiFromWide(chars, n);
    return 1;
}

int32_t SysLanguageName(int32_t language, std::string* name) {
    if (V.languageOf == 0)
        return 0;
    wchar_t buffer[LanguageNameSize];
    wmemset(buffer, L' ', LanguageNameSize);
    V.languageOf((DWORD)language, buffer, LanguageNameSize);
    *name = RtAnsiFromWide(buffer, wcsnlen(buffer, LanguageNameSize));
    return 1;
}

void SysCloseVersion() {
    free(V.block);
    V.block = 0;
    if (V.library != 0)
        FreeLibrary(V.library);
    V = {};
}
