// Reads the string fields of a file's version resource through the version
// services, which are loaded from the system directory for the one call and
// let go again before the reader returns.
#include "ui/ui.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/win32/rt.h"

typedef DWORD(WINAPI* SizeFn)(LPCSTR, LPDWORD);
typedef BOOL(WINAPI* InfoFn)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
typedef DWORD(WINAPI* LanguageFn)(DWORD, LPSTR, DWORD);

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

static void AppendEntry(std::string& result, int32_t labels, const char* name, const char* value,
                        size_t length) {
    if (!result.empty())
        result += '\n';
    if (labels == 1) {
        result += name;
        result += ":\t";
    }
    result.append(value, length);
}

static bool IsReadableFile(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    return data.nFileSizeHigh != 0 || data.nFileSizeLow != 0;
}

std::string ReadVersionInfo(const char* path, uint32_t fields, int32_t labels) {
    std::string result;
    char languageName[LanguageNameSize];
    memset(languageName, ' ', sizeof languageName);
    size_t languageLength = sizeof languageName;
    char key[16] = "";

    if (path == 0 || !IsReadableFile(path))
        return result;
    HMODULE lib = RtLoadSystemLibrary(L"version.dll");
    if (lib == 0)
        return result;
    SizeFn getSize = (SizeFn)(void*)GetProcAddress(lib, "GetFileVersionInfoSizeA");
    InfoFn getInfo = (InfoFn)(void*)GetProcAddress(lib, "GetFileVersionInfoA");
    QueryFn query = (QueryFn)(void*)GetProcAddress(lib, "VerQueryValueA");
    LanguageFn languageOf = (LanguageFn)(void*)GetProcAddress(lib, "VerLanguageNameA");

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
    if (query && query(block, "\\\\VarFileInfo\\\\Translation", &value, &length) && value != 0 &&
        length >= 4) {
        WORD translation[2];
        memcpy(translation, value, sizeof translation);
        snprintf(key, sizeof key, "%04X%04X", translation[0], translation[1]);
        if (languageOf) {
            languageOf(translation[0], languageName, sizeof languageName);
            languageLength = strnlen(languageName, sizeof languageName);
        }
    }

    for (auto& f : VersionFields) {
        if ((fields & f.bit) == 0 || query == 0)
            continue;
        std::string at = std::string("\\\\StringFileInfo\\\\") + key + "\\\\" + f.name;
        value = 0;
        length = 0;
        if (query(block, at.c_str(), &value, &length)) {
            // The length bounds the text, so a value stored without its
            // terminating zero never runs into the next entry.
            const char* text = (const char*)value;
            size_t n = text != 0 && length > 0 ? strnlen(text, length) : 0;
            AppendEntry(result, labels, f.name, text ? text : "", n);
        }
    }
    if (fields & LanguageField)
        AppendEntry(result, labels, "Language", languageName, languageLength);

    free(block);
    FreeLibrary(lib);
    return result;
}
