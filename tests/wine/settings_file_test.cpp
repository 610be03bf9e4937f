// Nopi.ini on the real file system. The file lives beside the running
// program, so each case copies this program into a folder of its own and
// runs the copy as a child that loads and saves there; the parent looks at
// the folder from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/state.h"
#include "runtime/sys.h"
#include "ui/ui.h"

namespace {

const wchar_t ChildVariable[] = L"NOPI_SETTINGS_CHILD";

std::wstring Env(const wchar_t* name) {
    wchar_t b[256];
    DWORD n = GetEnvironmentVariableW(name, b, 256);
    return n > 0 && n < 256 ? std::wstring(b, n) : std::wstring();
}

std::wstring SelfPath() {
    std::wstring p(32768, L'\0');
    p.resize(GetModuleFileNameW(0, &p[0], (DWORD)p.size()));
    return p;
}

std::wstring SelfFolder() {
    std::wstring p = SelfPath();
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

// Every path below may be longer than MAX_PATH.
std::wstring Long(const std::wstring& path) {
    return path.compare(0, 4, L"\\\\?\\") == 0 ? path : L"\\\\?\\" + path;
}

std::string ReadWhole(const std::wstring& path, DWORD* error = 0) {
    HANDLE f = CreateFileW(Long(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (error)
        *error = f == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    std::string s;
    if (f == INVALID_HANDLE_VALUE)
        return s;
    char b[4096];
    DWORD got = 0;
    while (ReadFile(f, b, sizeof b, &got, 0) && got > 0)
        s.append(b, got);
    CloseHandle(f);
    return s;
}

bool WriteWhole(const std::wstring& path, const std::string& text) {
    HANDLE f = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD put = 0;
    BOOL ok = WriteFile(f, text.data(), (DWORD)text.size(), &put, 0);
    CloseHandle(f);
    return ok && put == text.size();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(Long(folder + L"*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring n = d.cFileName;
        if (n != L"." && n != L"..")
            names.push_back(n);
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return names;
}

void RemoveTree(const std::wstring& folder) {
    for (auto& n : Names(folder)) {
        std::wstring p = folder + n;
        if (GetFileAttributesW(Long(p).c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            RemoveTree(p + L"\\");
        } else {
            SetFileAttributesW(Long(p).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(Long(p).c_str());
        }
    }
    RemoveDirectoryW(Long(folder).c_str());
}

// A fresh, empty folder of this test's own, possibly nested.
std::wstring Fresh(const std::wstring& below) {
    std::wstring root = SelfFolder() + L"settings-scratch\\";
    std::wstring folder = root + below + L"\\";
    RemoveTree(root + below.substr(0, below.find(L'\\')) + L"\\");
    for (size_t at = SelfFolder().size(); (at = folder.find(L'\\', at)) != std::wstring::npos; at++)
        CreateDirectoryW(Long(folder.substr(0, at)).c_str(), 0);
    return folder;
}

std::string Narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), 0, 0, 0, 0);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, 0, 0);
    return s;
}

// Copies this program into `folder` and starts the copy as the child with
// `mode`. Returns the process, or 0.
HANDLE StartChild(const std::wstring& folder, const std::wstring& mode) {
    std::wstring exe = folder + L"settings_file_test.exe";
    if (!CopyFileW(Long(SelfPath()).c_str(), Long(exe).c_str(), FALSE))
        return 0;
    std::wstring cmd = L"\"" + exe + L"\" --gtest_brief=1 --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_Child*";
    SetEnvironmentVariableW(ChildVariable, mode.c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    BOOL ok = CreateProcessW(exe.c_str(), &cmd[0], 0, 0, FALSE, 0, 0, 0, &si, &pi);
    SetEnvironmentVariableW(ChildVariable, 0);
    if (!ok) {
        printf("child did not start: error %lu\n", GetLastError());
        return 0;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Runs the child to its end; its exit code, or ~0 if it did not run.
DWORD RunChild(const std::wstring& folder, const std::wstring& mode) {
    HANDLE p = StartChild(folder, mode);
    if (p == 0)
        return ~0u;
    DWORD code = ~0u;
    if (WaitForSingleObject(p, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(p, &code);
    else
        TerminateProcess(p, 99);
    CloseHandle(p);
    return code;
}

// The seven lines SaveSettings writes for these values.
std::string Text(int32_t model, int32_t color, int32_t dist, int32_t away, int32_t snap, int32_t x,
                 int32_t y) {
    S.Model = model;
    S.ClothColor = color;
    S.VoiceDist = dist;
    S.AwayTime = away;
    S.Snap = snap;
    S.Anchor = PointI{x, y};
    return SettingsFileText();
}

// The texts the saving child alternates between; of different lengths, so
// that a half-written file can't pass for either.
std::string LoopText(int32_t i) { return Text(1, 255, 2, 60, 1, i % 2 == 0 ? 7 : -1234567, 300); }

// Shell commands on the Unix side of Wine: the only way to make a folder
// that really refuses writing when the tests run as root, which Wine's own
// read-only attribute (ignored for folders) and Unix permissions (ignored
// for root) both fail to do. Wine starts a Unix program without a process
// to wait on, so the command leaves its exit status in a file.
typedef char*(CDECL* UnixNameFn)(const wchar_t*);

std::string UnixName(const std::wstring& path) {
    auto fn = (UnixNameFn)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (fn == 0)
        return std::string();
    char* n = fn(path.c_str());
    std::string s = n ? n : "";
    HeapFree(GetProcessHeap(), 0, n);
    return s;
}

// Runs `script` with /bin/sh, $1 set to `arg`; true when it exits with 0.
bool RunUnix(const std::string& script, const std::wstring& arg) {
    CreateDirectoryW((SelfFolder() + L"settings-scratch").c_str(), 0);
    std::wstring status = SelfFolder() + L"settings-scratch\\unix-status";
    DeleteFileW(status.c_str());
    std::string unixArg = UnixName(arg), unixStatus = UnixName(status);
    if (unixArg.empty() || unixStatus.empty())
        return false;
    std::string line = "/bin/sh -c \"" + script + "; echo $? > '" + unixStatus + "'\" sh \"" + unixArg + "\"";
    std::wstring cmd(line.size(), L'\0');
    cmd.resize((size_t)MultiByteToWideChar(CP_UTF8, 0, line.data(), (int)line.size(), &cmd[0], (int)cmd.size()));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &cmd[0], 0, 0, FALSE, 0, 0, 0, &si, &pi))
        return false;
    if (pi.hProcess) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    for (int32_t i = 0; i < 2000; i++) {
        std::string s = ReadWhole(status);
        if (!s.empty() && s.back() == '\n') {
            DeleteFileW(status.c_str());
            return s == "0\n";
        }
        Sleep(10);
    }
    return false;
}

// Runs the child from the Unix side, through Wine's own launcher.
DWORD RunChildFromUnix(const std::wstring& folder, const std::wstring& mode) {
    std::wstring exe = folder + L"settings_file_test.exe";
    if (!CopyFileW(Long(SelfPath()).c_str(), Long(exe).c_str(), FALSE))
        return ~0u;
    SetEnvironmentVariableW(ChildVariable, mode.c_str());
    bool ok = RunUnix("wine \\\"$1\\\" --gtest_brief=1 --gtest_also_run_disabled_tests "
                      "--gtest_filter='*DISABLED_Child*'", exe);
    SetEnvironmentVariableW(ChildVariable, 0);
    return ok ? 0 : 1;
}

// Makes `path` refuse every change, root or not; true when it does.
bool Freeze(const std::wstring& path) {
    return RunUnix("if [ $(id -u) = 0 ]; then chattr +i \\\"$1\\\"; else chmod a-w \\\"$1\\\"; fi", path);
}
void Thaw(const std::wstring& path) {
    RunUnix("chattr -i \\\"$1\\\" 2>/dev/null; chmod u+w \\\"$1\\\" 2>/dev/null", path);
}

// The scratch folders go when the parent is done; a child must not remove
// the folder it runs in.
struct ScratchCleanup : ::testing::Environment {
    void TearDown() override {
        if (Env(ChildVariable).empty())
            RemoveTree(SelfFolder() + L"settings-scratch\\");
    }
};
::testing::Environment* const Cleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

// What the child does, in a copy of this program in the folder under test.
TEST(Settings, DISABLED_Child) {
    std::wstring mode = Env(ChildVariable);
    ASSERT_FALSE(mode.empty()) << "runs only as the child of the tests below";
    if (mode == L"load-save") {
        // Loads, writes back what it read, and goes on loading and saving
        // as the program does after every drag, whether or not that worked.
        LoadSettings();
        std::string loaded = SettingsFileText();
        SysWriteSettingsFile(loaded.data(), loaded.size());
        LoadSettings();
        SysWriteSettingsFile(loaded.data(), loaded.size());
        EXPECT_EQ(SettingsFileText(), loaded) << "what is in memory stays, written or not";
    } else if (mode.compare(0, 5, L"loop:") == 0) {
        int32_t n = _wtoi(mode.c_str() + 5);
        for (int32_t i = 0; i < n; i++) {
            std::string t = LoopText(i);
            SysWriteSettingsFile(t.data(), t.size());
        }
    } else {
        FAIL() << "unknown mode";
    }
}

TEST(SettingsFile, LoadsAndSavesBesideTheProgram) {
    struct Case {
        std::string before;  // "" = no file
        std::string after;
        const char* why;
    } cases[] = {
        {"", Text(0, 10843246, 0, 5, 0, NoAnchor, NoAnchor), "no file: the defaults"},
        {"; by hand\r\n nopimodel\t= 1\r\nclothcolor=$FF\r\n\tVOICEDIST = 2 \r\nawaytime = 30min\r\n"
         "snap = 1\r\nwinx = -300\r\nwiny =\t-20\r\n[Other]\r\nwinx = 5\r\n",
         Text(1, 255, 2, 30, 1, -300, -20), "a hand-edited file becomes the seven lines"},
    };
    int32_t i = 0;
    for (auto& c : cases) {
        std::wstring folder = Fresh(L"load-save-" + std::to_wstring(i++));
        if (!c.before.empty())
            ASSERT_TRUE(WriteWhole(folder + L"Nopi.ini", c.before));
        EXPECT_EQ(RunChild(folder, L"load-save"), 0u) << c.why;
        EXPECT_EQ(ReadWhole(folder + L"Nopi.ini"), c.after) << c.why;
        EXPECT_EQ(Names(folder).size(), 2u) << c.why << ": nothing but the program and Nopi.ini";
    }
}

// Paths that a 255-character buffer would cut or that no ANSI code page
// holds: the file must land in the program's own folder, not in a parent
// that a cut path names, nor under a mangled name. Windows starts programs
// only from paths shorter than MAX_PATH unless long paths are switched on,
// so the longer ones are started from the Unix side, as a user of Wine can.
TEST(SettingsFile, LongAndNonAnsiPaths) {
    std::wstring deep;
    for (int32_t i = 0; i < 3; i++)
        deep += L"\\" + std::wstring(100, (wchar_t)(L'a' + i));
    std::wstring wide = L"Nopi-\u8a2d\u5b9a-\u0e44\u0e17\u0e22-\u03a9";
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, 0, 0, 0, &lossy);
    // An exe path of 258 characters, cut by the old buffer after 254.
    std::wstring cutPrefix = SelfFolder() + L"settings-scratch\\cut\\";
    size_t filler = 258 - std::wstring(L"settings_file_test.exe").size() - cutPrefix.size() - 1;
    struct Case {
        std::wstring below;
        bool fromUnix;
        const char* why;
    } cases[] = {
        {L"cut\\" + std::wstring(filler, L'f'), false, "an exe path of 258 characters"},
        {L"long" + deep, true, "a folder path of more than 300 characters"},
        {L"wide\\" + wide, false, "a folder name outside the ANSI code page"},
        {L"both" + deep + L"\\" + wide, true, "both at once"},
    };
    std::string text = Text(1, 2, 1, 10, 0, 44, 55);
    for (auto& c : cases) {
        std::wstring folder = Fresh(c.below);
        ASSERT_TRUE(WriteWhole(folder + L"Nopi.ini", text)) << c.why;
        DWORD code = c.fromUnix ? RunChildFromUnix(folder, L"load-save") : RunChild(folder, L"load-save");
        EXPECT_EQ(code, 0u) << c.why;
        EXPECT_EQ(ReadWhole(folder + L"Nopi.ini"), text) << c.why;
        EXPECT_EQ(Names(folder).size(), 2u) << c.why;
        // No Nopi.ini in any folder above it.
        for (size_t at = folder.size() - 1; (at = folder.rfind(L'\\', at - 1)) > SelfFolder().size();)
            EXPECT_FALSE(Exists(folder.substr(0, at + 1) + L"Nopi.ini")) << c.why << " in "
                                                                           << Narrow(folder.substr(0, at));
    }
    if (!lossy)
        printf("note: code page %u holds the wide folder name\n", GetACP());
}

// A folder that refuses writing, and a Nopi.ini that refuses being
// replaced: the old file stays byte for byte, no temporary file is left,
// and the program goes on. Under root only an immutable file or folder
// really refuses, so that is what the fixture makes, and it checks that the
// refusal is real before it trusts the result.
TEST(SettingsFile, RefusedSaveKeepsTheOldFile) {
    const std::string old = "; mine\r\nWinX = 5\r\nsnap=1\r\n";
    struct Case {
        const wchar_t* below;
        bool folder;  // freeze the folder, else only Nopi.ini
        const char* why;
    } cases[] = {
        {L"read-only-folder", true, "the temporary file can't be made"},
        {L"read-only-file", false, "the temporary file is made but can't take Nopi.ini's place"},
    };
    for (auto& c : cases) {
        std::wstring folder = SelfFolder() + L"settings-scratch\\" + c.below + L"\\";
        Thaw(folder);
        Thaw(folder + L"Nopi.ini");
        folder = Fresh(c.below);
        ASSERT_TRUE(WriteWhole(folder + L"Nopi.ini", old));
        ASSERT_TRUE(CopyFileW(SelfPath().c_str(), (folder + L"settings_file_test.exe").c_str(), FALSE));
        std::wstring frozen = c.folder ? folder : folder + L"Nopi.ini";
        if (!Freeze(frozen)) {
            Thaw(frozen);
            GTEST_SKIP() << "can't make " << Narrow(frozen) << " refuse writing here";
        }
        // The refusal must be real for what a save does: make a new file in
        // the folder, or put another file in Nopi.ini's place (with the same
        // text, should that work after all).
        std::wstring probe = folder + L"probe";
        bool refused = c.folder ? !WriteWhole(probe, old)
                                : WriteWhole(probe, old) && !MoveFileExW(probe.c_str(), (folder + L"Nopi.ini").c_str(),
                                                                         MOVEFILE_REPLACE_EXISTING);
        DeleteFileW(probe.c_str());
        if (!refused) {
            Thaw(frozen);
            GTEST_SKIP() << Narrow(frozen) << " still takes writing: no real refusal to test";
        }

        EXPECT_EQ(RunChild(folder, L"load-save"), 0u) << c.why << ": the program goes on";
        Thaw(frozen);
        EXPECT_EQ(ReadWhole(folder + L"Nopi.ini"), old) << c.why;
        EXPECT_EQ(Names(folder).size(), 2u) << c.why << ": no temporary file left";
    }
}

// A disk that fills up under the save: the new text can't be written, and
// the old file stays whole. The fixture is a small memory file system
// mounted over the folder, which needs root; elsewhere the case is skipped.
TEST(SettingsFile, FullDiskKeepsTheOldFile) {
    const std::string old = Text(1, 2, 1, 10, 0, 44, 55);
    std::wstring folder = SelfFolder() + L"settings-scratch\\full\\";
    RunUnix("umount \\\"$1\\\" 2>/dev/null; true", folder);
    folder = Fresh(L"full");
    if (!RunUnix("mount -t tmpfs -o size=4m tmpfs \\\"$1\\\"", folder))
        GTEST_SKIP() << "can't mount a small file system here";
    ASSERT_TRUE(WriteWhole(folder + L"Nopi.ini", old));
    ASSERT_TRUE(CopyFileW(SelfPath().c_str(), (folder + L"settings_file_test.exe").c_str(), FALSE));
    HANDLE fill = CreateFileW((folder + L"filler").c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, 0);
    ASSERT_NE(fill, INVALID_HANDLE_VALUE);
    static char block[65536];
    for (DWORD chunk : {(DWORD)sizeof block, (DWORD)1}) {
        DWORD put = 0;
        while (WriteFile(fill, block, chunk, &put, 0) && put == chunk) {
        }
    }
    CloseHandle(fill);

    // The copy of the program is already in the folder: run it in place.
    std::wstring exe = folder + L"settings_file_test.exe";
    std::wstring cmd = L"\"" + exe + L"\" --gtest_brief=1 --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_Child*";
    SetEnvironmentVariableW(ChildVariable, L"load-save");
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessW(exe.c_str(), &cmd[0], 0, 0, FALSE, 0, 0, 0, &si, &pi);
    SetEnvironmentVariableW(ChildVariable, 0);
    DWORD code = ~0u;
    if (started) {
        WaitForSingleObject(pi.hProcess, 120000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    EXPECT_EQ(code, 0u) << "the program goes on";
    EXPECT_EQ(ReadWhole(folder + L"Nopi.ini"), old);
    EXPECT_EQ(Names(folder).size(), 3u) << "no temporary file left beside the program and the filler";
    EXPECT_TRUE(RunUnix("umount \\\"$1\\\"", folder));
}

// While saves run in a loop, a reader that looks at any moment finds the
// file there and whole: the old text or the new, never empty, never cut.
// The reader keeps the file open nearly all the time, so some saves lose
// the race; enough of them must get through to be seen.
TEST(SettingsFile, ReplaceIsAtomic) {
    const int32_t saves = 100;
    std::wstring folder = Fresh(L"atomic");
    std::wstring file = folder + L"Nopi.ini";
    ASSERT_TRUE(WriteWhole(file, LoopText(1)));
    const std::string a = LoopText(0), b = LoopText(1);

    HANDLE child = StartChild(folder, L"loop:" + std::to_wstring(saves));
    ASSERT_NE(child, (HANDLE)0);
    int32_t reads = 0, sawA = 0, sawB = 0, missing = 0, broken = 0;
    std::string example;
    while (WaitForSingleObject(child, 0) == WAIT_TIMEOUT) {
        DWORD error = 0;
        std::string t = ReadWhole(file, &error);
        reads++;
        if (error != 0)
            missing++;
        else if (t == a)
            sawA++;
        else if (t == b)
            sawB++;
        else if (broken++ == 0)
            example = t;
    }
    DWORD code = ~0u;
    GetExitCodeProcess(child, &code);
    CloseHandle(child);
    printf("%d reads: %d old, %d new\n", reads, sawA, sawB);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(missing, 0) << "of " << reads << " reads";
    EXPECT_EQ(broken, 0) << "of " << reads << " reads, e.g. \"" << example << "\"";
    EXPECT_GT(sawA, 0) << "the saves must have been seen to happen";
    EXPECT_GT(sawB, 1);
    std::string last = ReadWhole(file);
    EXPECT_TRUE(last == a || last == b) << last;
    EXPECT_EQ(Names(folder).size(), 2u) << "no temporary file left";
}

// The displays start-up judges a saved anchor by: the primary one among
// them, and together they span the virtual screen.
TEST(SettingsFile, TheDisplaysAsTheSystemHasThem) {
    RectI displays[32];
    int32_t n = SysDisplayRects(displays, 32);
    ASSERT_GE(n, 1);
    RectI primary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RectI span = displays[0];
    bool primaryFound = false;
    for (int32_t i = 0; i < n; i++) {
        RectI d = displays[i];
        primaryFound |= d.left == primary.left && d.top == primary.top && d.right == primary.right &&
                        d.bottom == primary.bottom;
        span = RectI{std::min(span.left, d.left), std::min(span.top, d.top), std::max(span.right, d.right),
                     std::max(span.bottom, d.bottom)};
    }
    EXPECT_TRUE(primaryFound);
    EXPECT_EQ(span.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(span.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(span.right - span.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(span.bottom - span.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(SysDisplayRects(displays, 0), 0) << "never more than asked for";
}
