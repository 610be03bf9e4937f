// Reads the string fields of a file's version resource through the version
// services, which are loaded from the system directory for the one call and
// let go again before the reader returns.
#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/win32/rt.h"

// The wide forms throughout: a path outside the ANSI code page, or longer
// than its 260 characters, can't be named through the ANSI ones, and the
// values come back as the ANSI texts the program keeps.
typedef DWORD(WINAPI* SizeFn)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* InfoFn)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
typedef DWORD(WINAPI* LanguageFn)(DWORD, LPWSTR, DWORD);

// In the order in which the fields are appended; bit 4096, the language,
// comes last and is not a string field.
static const struct {
    uint32_t bit;
    const char* name;
} VersionFields[] = {
    {1, "FileVersion"},
    {2, "FileDescription"},
    {4, "LegalCopyright"},
    {8, "InternalName"},
    {16, "OriginalFilename"},
    {32, "ProductName"},
    {64, "ProductVersion"},
    {128, "CompanyName"},
    {256, "LegalTrademarks"},
    {512, "SpecialBuild"},
    {1024, "PrivateBuild"},
    {2048, "Comments"},
};
static const uint32_t LanguageField = 4096;
enum { LanguageNameSize = 128 };

static std::string Ansi(const wchar_t* text, size_t length) {
    if (length == 0)
        return std::string();
    int32_t n = WideCharToMultiByte(CP_ACP, 0, text, (int)length, 0, 0, 0, 0);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text, (int)length, &out[0], n, 0, 0);
    return out;
}

static std::wstring Wide(const char* text) {
    int32_t n = MultiByteToWideChar(CP_ACP, 0, text, -1, 0, 0);
    std::wstring out(n > 0 ? (size_t)n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}

static void AppendEntry(std::string& result, int32_t labels, const char* name, const std::string& value) {
    if (!result.empty())
        result += '\n';
    if (labels == 1) {
        result += name;
        result += ":\t";
    }
    result += value;
}

static bool IsReadableFile(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

std::string ReadVersionInfo(const char* path, uint32_t fields, int32_t labels) {
    if (path == 0)
        return std::string();
    return ReadVersionInfo(Wide(path).c_str(), fields, labels);
}

std::string ReadVersionInfo(const wchar_t* path, uint32_t fields, int32_t labels) {
    std::string result;
    std::string languageName(LanguageNameSize, ' ');
    wchar_t key[16] = L"";

    if (path == 0 || path[0] == 0 || !IsReadableFile(path))
        return result;
    HMODULE lib = RtLoadSystemLibrary(L"version.dll");
    if (lib == 0)
        return result;
    SizeFn getSize = (SizeFn)(void*)GetProcAddress(lib, "GetFileVersionInfoSizeW");
    InfoFn getInfo = (InfoFn)(void*)GetProcAddress(lib, "GetFileVersionInfoW");
    QueryFn query = (QueryFn)(void*)GetProcAddress(lib, "VerQueryValueW");
    LanguageFn languageOf = (LanguageFn)(void*)GetProcAddress(lib, "VerLanguageNameW");

    DWORD handle = 0;
    DWORD size = getSize ? getSize(path, &handle) : 0;
    if (size == 0 || size > 32767) {
        FreeLibrary(lib);
        return result;
    }
    void* block = calloc(1, size);
    if (block == 0) {
        FreeLibrary(lib);
        return result;
    }
    if (getInfo == 0 || !getInfo(path, 0, size, block)) {
        free(block);
        FreeLibrary(lib);
        return result;
    }

    // The query paths double every separator; the version services skip
    // the empty path components that makes.
    void* value = 0;
    UINT length = 0;
    if (query && query(block, L"\\\\VarFileInfo\\\\Translation", &value, &length) && value != 0 &&
        length >= 4) {
        WORD translation[2];
        memcpy(translation, value, sizeof translation);
        swprintf(key, sizeof key / sizeof key[0], L"%04X%04X", translation[0], translation[1]);
        if (languageOf) {
            wchar_t name[LanguageNameSize];
            wmemset(name, L' ', LanguageNameSize);
            languageOf(translation[0], name, LanguageNameSize);
            languageName = Ansi(name, wcsnlen(name, LanguageNameSize));
        }
    }

    for (auto& f : VersionFields) {
        if ((fields & f.bit) == 0 || query == 0)
            continue;
        std::wstring at = std::wstring(L"\\\\StringFileInfo\\\\") + key + L"\\\\" + Wide(f.name);
        value = 0;
        length = 0;
        if (query(block, at.c_str(), &value, &length)) {
            // The length bounds the text, so a value stored without its
            // terminating zero never runs into the next entry.
            const wchar_t* text = (const wchar_t*)value;
            size_t n = text != 0 && length > 0 ? wcsnlen(text, length) : 0;
            AppendEntry(result, labels, f.name, Ansi(text, n));
        }
    }
    if (fields & LanguageField)
        AppendEntry(result, labels, "Language", languageName);

    free(block);
    FreeLibrary(lib);
    return result;
}
