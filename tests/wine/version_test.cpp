// The version reader on real files, through the system's version services.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>
#include <string>
#include <vector>

#include "runtime/win32/rt.h"
#include "ui/ui.h"

// Nopi.exe is built beside the test programs; NOPI_WIN_DIR names that
// folder as a Unix path, which Wine shows on drive Z:.
static std::string NopiExe() {
    if (const char* dir = getenv("NOPI_WIN_DIR")) {
        std::string p = std::string("Z:") + dir + "/Nopi.exe";
        for (char& c : p)
            if (c == '/')
                c = '\\';
        if (GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES)
            return p;
    }
    std::string self = RtModulePathA();
    return self.substr(0, self.find_last_of('\\') + 1) + "Nopi.exe";
}

static std::string TempPath(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

static void WriteFile(const std::string& path, const std::string& data) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (!data.empty())
        ::WriteFile(f, data.data(), (DWORD)data.size(), &put, 0);
    CloseHandle(f);
}

TEST(ReadVersionInfo, FieldsOfNopiExe) {
    std::string exe = NopiExe();
    ASSERT_NE(GetFileAttributesA(exe.c_str()), INVALID_FILE_ATTRIBUTES) << exe;
    struct Case {
        uint32_t fields;
        int32_t labels;
        const char* text;
    } cases[] = {
        // What start-up asks for: the bare product version.
        {64, 0, "V1.6d (2009-02-21)"},
        // Two fields with labels, joined by a line feed alone.
        {1 + 64, 1, "FileVersion:\tV1.6.3.48\nProductVersion:\tV1.6d (2009-02-21)"},
        // Appended in the order of the bits, not of the resource.
        {64 + 32 + 8, 0, "Nopi\nNopi\nV1.6d (2009-02-21)"},
        // A field the resource lacks is left out without a separator.
        {256 + 16 + 512, 1, "OriginalFilename:\tNopi.exe"},
        {256, 0, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(ReadVersionInfo(exe.c_str(), c.fields, c.labels), c.text) << c.fields;
}

TEST(ReadVersionInfo, LanguageEntryNamesTheResourceLanguage) {
    std::string exe = NopiExe();
    // The name the system gives for language 0, the resource's translation.
    HMODULE lib = LoadLibraryA("version.dll");
    ASSERT_NE(lib, nullptr);
    auto languageName = (DWORD(WINAPI*)(DWORD, LPSTR, DWORD))(void*)GetProcAddress(lib, "VerLanguageNameA");
    char neutral[128] = "";
    ASSERT_GT(languageName(0, neutral, sizeof neutral), 0u);
    FreeLibrary(lib);

    EXPECT_EQ(ReadVersionInfo(exe.c_str(), 4096, 0), neutral);
    EXPECT_EQ(ReadVersionInfo(exe.c_str(), 64 + 4096, 1),
              std::string("ProductVersion:\tV1.6d (2009-02-21)\nLanguage:\t") + neutral);
}

TEST(ReadVersionInfo, NothingReadableGivesEmpty) {
    std::string text = TempPath("nopi-version-plain.txt");
    std::string empty = TempPath("nopi-version-empty.txt");
    WriteFile(text, "no version resource in here\r\n");
    WriteFile(empty, "");
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {RtModulePathA(), "a program without a version resource"},
        {text, "a plain file"},
        {empty, "an empty file"},
        {TempPath(""), "a folder"},
        {TempPath("nopi-no-such-file.exe"), "a missing path"},
        {"", "no path at all"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ReadVersionInfo(c.path.c_str(), 0xFFFFFFFF & ~4096u, 1), "") << c.why;
        EXPECT_EQ(ReadVersionInfo(c.path.c_str(), 64, 0), "") << c.why;
    }
    DeleteFileA(text.c_str());
    DeleteFileA(empty.c_str());
}

// Through the wide path: a folder whose name the ANSI code page can't spell,
// and one so deep that the path passes 260 characters.
TEST(ReadVersionInfo, AnyFolderThroughTheWidePath) {
    std::string exeA = NopiExe();
    std::wstring exe(exeA.begin(), exeA.end());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    struct Case {
        std::vector<std::wstring> parts;
        const char* why;
    } cases[] = {
        {{L"nopi-\u30ce\u30d4\u306e\u5bb6"}, "outside the ANSI code page"},
        {{L"nopi-deep-0-" + std::wstring(60, L'x'), L"deep-1-" + std::wstring(60, L'x'),
          L"deep-2-" + std::wstring(60, L'x'), L"deep-3-" + std::wstring(60, L'x'),
          L"deep-4-" + std::wstring(60, L'x')},
         "past 260 characters"},   // 12 + 4 x 7 + 5 x 61 and the temporary folder
    };
    for (auto& c : cases) {
        std::wstring dir = temp;
        std::vector<std::wstring> made;
        for (auto& p : c.parts) {
            dir += p + L"\\";
            CreateDirectoryW(dir.c_str(), 0);
            made.push_back(dir);
        }
        std::wstring copy = dir + L"Nopi.exe";
        ASSERT_TRUE(CopyFileW(exe.c_str(), copy.c_str(), FALSE)) << c.why;
        std::string path = RtUtf8FromWide(copy.c_str(), copy.size());
        EXPECT_EQ(ReadVersionInfo(path.c_str(), 64, 0), "V1.6d (2009-02-21)") << c.why;
        DeleteFileW(copy.c_str());
        for (auto d = made.rbegin(); d != made.rend(); ++d)
            RemoveDirectoryW(d->c_str());
    }
}

TEST(ReadVersionInfo, LeavesNoLibraryLoaded) {
    // Loaded for the call and let go again: the process holds it only if
    // something else had it already.
    bool before = GetModuleHandleA("version.dll") != 0;
    ReadVersionInfo(NopiExe().c_str(), 64, 0);
    EXPECT_EQ(GetModuleHandleA("version.dll") != 0, before);
}
