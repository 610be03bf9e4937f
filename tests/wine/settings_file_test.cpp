// Nopi.ini on the real file system. The file lives beside the running
// program, so each case copies this program into a folder of its own and
// runs the copy as a child that loads and saves there; the parent looks at
// the folder from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <stdlib.h>
#include <vector>

#include "base/state.h"
#include "runtime/sys.h"
#include "tests/wine/child_process.h"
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

// Copies this program into `folder` (as `name`) and starts the copy as the
// child with `mode`. Returns the process, or 0.
HANDLE StartChild(const std::wstring& folder, const std::wstring& mode,
                  const std::wstring& name = L"settings_file_test.exe") {
    std::wstring exe = folder + name;
    if (!CopyFileW(Long(SelfPath()).c_str(), Long(exe).c_str(), FALSE))
        return 0;
    std::wstring cmd = L"\"" + exe + L"\" --gtest_brief=1 --gtest_also_run_disabled_tests --gtest_filter=*DISABLED_Child*";
    SetEnvironmentVariableW(ChildVariable, mode.c_str());
    PROCESS_INFORMATION pi;
    BOOL ok = StartChildProcess(exe.c_str(), &cmd[0], 0, &pi);
    SetEnvironmentVariableW(ChildVariable, 0);
    if (!ok) {
        printf("child did not start: error %lu\n", GetLastError());
        return 0;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits for a started child to end; its exit code, or ~0 if it did not run.
DWORD WaitChild(HANDLE p) {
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

// Runs the child to its end.
DWORD RunChild(const std::wstring& folder, const std::wstring& mode) { return WaitChild(StartChild(folder, mode)); }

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

// The passes of the main loop that try a held save again, until the save
// is over or `ms` have gone by.
void RunPasses(int32_t ms) {
    for (int64_t end = SysTick() + ms; (S.SavePending == 1 || S.TempLeft == 1) && SysTick() < end;) {
        StepSaveSettings();
        Sleep(5);
    }
}

// What the child does, in a copy of this program in the folder under test:
// what the program does, the passes after each save and Quit's last try.
TEST(Settings, DISABLED_Child) {
    std::wstring mode = Env(ChildVariable);
    ASSERT_FALSE(mode.empty()) << "runs only as the child of the tests below";
    if (mode == L"load-save") {
        // Loads, writes back what it read, and goes on loading and saving
        // as the program does after every drag, whether or not that worked.
        LoadSettings();
        std::string loaded = SettingsFileText();
        WriteSettings();
        RunPasses(1000);
        LoadSettings();
        WriteSettings();
        RunPasses(1000);
        EXPECT_EQ(SettingsFileText(), loaded) << "what is in memory stays, written or not";
    } else if (mode.compare(0, 5, L"read:") == 0) {
        // One read of the file as start-up makes it, which must come out as
        // the mode says; what it reads, all of the file.
        std::string text;
        int32_t want = _wtoi(mode.c_str() + 5);
        EXPECT_EQ(SysReadSettingsFile(&text), want);
        if (want == ReadDone)
            EXPECT_EQ(text, ReadWhole(SelfFolder() + L"Nopi.ini"));
        else
            EXPECT_TRUE(text.empty());
        return;
    } else if (mode.compare(0, 6, L"saves:") == 0) {
        // Saves 1000, 1001, ... as cloth colours, 300 ms apart, each with
        // the passes that follow it.
        LoadSettings();
        int32_t n = _wtoi(mode.c_str() + 6);
        for (int32_t i = 0; i < n; i++) {
            int64_t next = SysTick() + 300;
            S.ClothColor = 1000 + i;
            WriteSettings();
            RunPasses(i + 1 < n ? 300 : 8000);
            while (i + 1 < n && SysTick() < next)
                Sleep(5);
        }
    } else if (mode.compare(0, 5, L"loop:") == 0) {
        // Saves back to back, the two texts in turn by the saves that land:
        // where only some land (in place, every fourth), the file still
        // changes with each that does.
        int32_t n = _wtoi(mode.c_str() + 5), landed = 0;
        for (int32_t i = 0; i < n; i++) {
            LoopText(landed);
            WriteSettings();
            if (S.SavePending == 0)
                landed++;
        }
    } else {
        FAIL() << "unknown mode";
    }
    FinishSavingSettings();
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

// A Nopi.ini that another program holds sharing nothing, or locks a range
// of (as sync clients do), is there but can't be read: not a missing file
// and not an empty one. Windows turns the read of a locked range away;
// Wine reads through it, so the program must ask for itself.
TEST(SettingsFile, AHeldOrLockedFileIsNotReadAsEmpty) {
    const std::string users = Text(1, 65280, 2, 17, 0, 300, 400);
    enum { Open, Locked, Folder };
    struct Case {
        int32_t how;
        DWORD share;
        int32_t want;
        const char* why;
    } cases[] = {
        {Open, 0, ReadHeld, "held open sharing nothing"},
        {Locked, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, ReadHeld, "a range locked"},
        {Open, FILE_SHARE_READ, ReadDone, "a reader that shares it for reading: read as ever"},
        {Folder, 0, ReadMissing, "a folder of that name is no settings file"},
    };
    for (auto& c : cases) {
        std::wstring folder = Fresh(L"held-read"), file = folder + L"Nopi.ini";
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.how == Folder) {
            ASSERT_TRUE(CreateDirectoryW(file.c_str(), 0)) << c.why;
        } else {
            ASSERT_TRUE(WriteWhole(file, users)) << c.why;
            held = CreateFileW(file.c_str(), GENERIC_READ | (c.how == Locked ? GENERIC_WRITE : 0), c.share, 0,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
            ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.why;
        }
        OVERLAPPED whole = {};
        if (c.how == Locked)
            ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                                   &whole)) << c.why;
        EXPECT_EQ(RunChild(folder, L"read:" + std::to_wstring(c.want)), 0u) << c.why;
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
            EXPECT_EQ(RunChild(folder, L"read:1"), 0u) << c.why << ": read once it is let go";
        }
        RemoveDirectoryW(file.c_str());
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

// A folder that takes no new file, a Nopi.ini that refuses being replaced
// or written, and one the user marked read-only: the program goes on and no
// temporary file is left; the old file stays byte for byte unless it can be
// written in place, which a folder that takes no new file still allows.
// Under root only an immutable file or folder really refuses, so that is
// what the fixture makes, and it checks that the refusal is real before it
// trusts the result.
TEST(SettingsFile, RefusedSaves) {
    const std::string old = "; mine\r\nWinX = 5\r\nsnap=1\r\n";
    const std::string loaded = Text(0, 10843246, 0, 5, 1, 5, -1000);
    enum { Folder, File, Attribute };
    struct Case {
        const wchar_t* below;
        int32_t refuse;       // what refuses: the folder, the file, or its read-only attribute
        int32_t withFile;     // 0: no Nopi.ini in the folder
        bool lands;
        const char* why;
    } cases[] = {
        {L"frozen-folder", Folder, 1, true, "no new file in the folder: written in place"},
        {L"frozen-folder-no-file", Folder, 0, false, "no file and none can be made"},
        {L"frozen-file", File, 1, false, "the new file is made but can't take Nopi.ini's place, nor be written"},
        {L"read-only", Attribute, 1, false, "the user marked it read-only"},
    };
    for (auto& c : cases) {
        std::wstring folder = SelfFolder() + L"settings-scratch\\" + c.below + L"\\";
        Thaw(folder);
        Thaw(folder + L"Nopi.ini");
        folder = Fresh(c.below);
        std::wstring file = folder + L"Nopi.ini";
        if (c.withFile)
            ASSERT_TRUE(WriteWhole(file, old));
        ASSERT_TRUE(CopyFileW(SelfPath().c_str(), (folder + L"settings_file_test.exe").c_str(), FALSE));
        size_t names = Names(folder).size();
        if (c.refuse == Attribute) {
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            std::wstring frozen = c.refuse == Folder ? folder : file;
            if (!Freeze(frozen)) {
                Thaw(frozen);
                GTEST_SKIP() << "can't make " << Narrow(frozen) << " refuse writing here";
            }
            // The refusal must be real for what a save does: make a new file
            // in the folder, or put another file in Nopi.ini's place (with
            // the same text, should that work after all).
            std::wstring probe = folder + L"probe";
            bool refused = c.refuse == Folder
                               ? !WriteWhole(probe, old)
                               : WriteWhole(probe, old) && !MoveFileExW(probe.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
            DeleteFileW(probe.c_str());
            if (!refused) {
                Thaw(frozen);
                GTEST_SKIP() << Narrow(frozen) << " still takes writing: no real refusal to test";
            }
        }

        EXPECT_EQ(RunChild(folder, L"load-save"), 0u) << c.why << ": the program goes on";
        if (c.refuse == Attribute) {
            EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        } else {
            Thaw(folder);
            Thaw(file);
        }
        if (c.withFile)
            EXPECT_EQ(ReadWhole(file), c.lands ? loaded : old) << c.why;
        EXPECT_EQ(Names(folder).size(), names) << c.why << ": no temporary file left";
    }
}

// A disk that fills up under the save: the new text can't be written, and
// the old file stays whole. The fixture is a small memory file system
// mounted over the folder, which needs root; elsewhere the case is skipped.
// It holds the copy of this program (over 4 MB, her pictures included)
// before it is filled up.
TEST(SettingsFile, FullDiskKeepsTheOldFile) {
    const std::string old = Text(1, 2, 1, 10, 0, 44, 55);
    std::wstring folder = SelfFolder() + L"settings-scratch\\full\\";
    RunUnix("umount \\\"$1\\\" 2>/dev/null; true", folder);
    folder = Fresh(L"full");
    if (!RunUnix("mount -t tmpfs -o size=8m tmpfs \\\"$1\\\"", folder))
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
    PROCESS_INFORMATION pi;
    BOOL started = StartChildProcess(exe.c_str(), &cmd[0], 0, &pi);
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
    // The child's process is signalled a moment before its Unix process has
    // let go of the program it ran from the mount ("target is busy" under
    // load): the mount goes once that has happened.
    bool unmounted = false;
    for (int32_t i = 0; i < 100 && !unmounted; i++) {
        unmounted = RunUnix("umount \\\"$1\\\" 2>/dev/null", folder);
        if (!unmounted)
            Sleep(100);
    }
    EXPECT_TRUE(unmounted);
}

// How a reader finds the file: exactly one of `texts`, or, after a write in
// place that a kill cut short, one of them followed by line ends only, which
// read as nothing. Anything else is broken.
enum Found { FoundWhole, FoundPadded, FoundBroken };
int32_t Judge(const std::string& t, const std::vector<std::string>& texts) {
    for (auto& x : texts)
        if (t == x)
            return FoundWhole;
    for (auto& x : texts)
        if (t.size() > x.size() && t.compare(0, x.size(), x) == 0 &&
            t.find_first_not_of("\r\n", x.size()) == std::string::npos)
            return FoundPadded;
    return FoundBroken;
}

// What a read sees when it falls on the very moment that one of two texts is
// written in place over the other, the write copied up to some byte: the new
// text (padded with line ends to the old length) up to there, the old after.
bool WriteUnderWay(const std::string& t, const std::string& a, const std::string& b) {
    for (int32_t turn = 0; turn < 2; turn++) {
        const std::string& n = turn == 0 ? a : b;
        const std::string& o = turn == 0 ? b : a;
        std::string w = n;
        for (size_t i = n.size(); i < o.size(); i++)
            w += (i - n.size()) % 2 == 0 && i + 1 < o.size() ? '\r' : '\n';
        for (size_t k = 0; k <= w.size(); k++)
            if (t == w.substr(0, k) + (k < o.size() ? o.substr(k) : std::string()))
                return true;
    }
    return false;
}

// While saves run back to back, a reader that looks at any moment finds the
// file there and whole: the old text or the new, never empty, never cut.
// The reader keeps the file open nearly all the time, which under Wine
// keeps many replaces from getting through, so saves also go on in place.
// A read that falls on the very moment of a write in place can see it under
// way under Wine, which does not hold readers off the locked file as Windows
// does: counted, and nothing else is allowed.
TEST(SettingsFile, ReadersFindTheFileWhole) {
    const int32_t saves = 100;
    std::wstring folder = Fresh(L"atomic");
    std::wstring file = folder + L"Nopi.ini";
    ASSERT_TRUE(WriteWhole(file, LoopText(1)));
    const std::string a = LoopText(0), b = LoopText(1);

    HANDLE child = StartChild(folder, L"loop:" + std::to_wstring(saves));
    ASSERT_NE(child, (HANDLE)0);
    int32_t reads = 0, sawA = 0, sawB = 0, padded = 0, underWay = 0, missing = 0, broken = 0;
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
        else if (Judge(t, {a, b}) == FoundPadded)
            padded++;
        else if (WriteUnderWay(t, a, b))
            underWay++;
        else if (broken++ == 0)
            example = t;
    }
    DWORD code = ~0u;
    GetExitCodeProcess(child, &code);
    CloseHandle(child);
    printf("%d reads: %d old, %d new, %d new with line ends after it, %d during a write in place\n", reads,
           sawA, sawB, padded, underWay);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(missing, 0) << "of " << reads << " reads";
    EXPECT_EQ(broken, 0) << "of " << reads << " reads, e.g. \"" << example << "\"";
    EXPECT_GT(sawA, 0) << "the saves must have been seen to happen";
    EXPECT_GT(sawB, 1);
    std::string last = ReadWhole(file);
    EXPECT_TRUE(last == a || last == b) << last;
    EXPECT_EQ(Names(folder).size(), 2u) << "no temporary file left";
}

// Another program holding Nopi.ini, or a new file of ours beside it, as
// readers, editors, sync clients and virus scanners do: the save lands all
// the same, in place while the hold lasts if the holder allows writing,
// else once it lets go. A "Nopi.ini.new" (the one name every run used
// before) that is not ours is left as it is; one that a kill left goes. The
// file keeps its attributes.
TEST(SettingsFile, HeldSavesLand) {
    const std::string before = Text(0, 10843246, 0, 5, 0, 44, 55), after = Text(0, 1000, 0, 5, 0, 44, 55);
    enum { Nothing, TheFile, OurNewFile };
    struct Case {
        const wchar_t* below;
        std::string file;             // Nopi.ini before
        const char* newFile;          // a Nopi.ini.new before, or 0
        int32_t hold;                 // what the other program holds
        DWORD share;                  // what it lets others do meanwhile
        DWORD holdMs;                 // unless it lasts until the save has landed
        DWORD attributes;             // set on Nopi.ini before
        bool landsWhileHeld;
        const char* why;
    } cases[] = {
        {L"reader-sharing", "; kept by hand\r\n" + before, 0, TheFile, FILE_SHARE_READ | FILE_SHARE_WRITE, 0, 0,
         true, "a reader keeps Nopi.ini open, sharing it for writing: written in place meanwhile"},
        {L"reader-alone", before, 0, TheFile, FILE_SHARE_READ, 1500, 0, false,
         "a reader keeps it open 1.5 s, letting no one write: written once it lets go"},
        {L"scanner", before, "", OurNewFile, FILE_SHARE_READ, 0, 0, true,
         "a new file a kill left, held by a scanner: the save lands by one of its own, the old one goes later"},
        {L"not-ours", before, "my own notes\r\n", Nothing, 0, 0, 0, false,
         "a Nopi.ini.new that is not ours: left alone"},
        {L"left-by-a-kill", before, "NopiModel = 1\r\nClothCo", Nothing, 0, 0, 0, false,
         "a Nopi.ini.new that a kill left: it goes"},
        {L"hidden", before, 0, Nothing, 0, 0, FILE_ATTRIBUTE_HIDDEN, false, "a hidden Nopi.ini stays hidden"},
    };
    for (auto& c : cases) {
        std::wstring folder = Fresh(c.below), file = folder + L"Nopi.ini", temp = folder + L"Nopi.ini.new";
        ASSERT_TRUE(WriteWhole(file, c.file)) << c.why;
        if (c.newFile)
            ASSERT_TRUE(WriteWhole(temp, c.newFile)) << c.why;
        if (c.attributes) {
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), c.attributes)) << c.why;
            if ((GetFileAttributesW(file.c_str()) & c.attributes) != c.attributes) {
                printf("note: %s: the attribute does not stick here\n", c.why);
                continue;
            }
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.hold != Nothing) {
            held = CreateFileW((c.hold == TheFile ? file : temp).c_str(), GENERIC_READ, c.share, 0, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, 0);
            ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.why;
        }
        HANDLE child = StartChild(folder, L"saves:1");
        ASSERT_NE(child, (HANDLE)0) << c.why;
        if (held != INVALID_HANDLE_VALUE) {
            // Landing in place takes 0.7 s from the save, and the child's
            // start as long as the machine makes it: waited for, not timed.
            for (int32_t i = 0; c.landsWhileHeld && i < 2000 && ReadWhole(file) != after; i++)
                Sleep(10);
            if (!c.landsWhileHeld)
                Sleep(c.holdMs);
            EXPECT_EQ(ReadWhole(file), c.landsWhileHeld ? after : c.file) << c.why << ": while held";
            CloseHandle(held);
        }
        EXPECT_EQ(WaitChild(child), 0u) << c.why;
        EXPECT_EQ(ReadWhole(file), after) << c.why;
        bool foreign = c.newFile && std::string(c.newFile) == "my own notes\r\n";
        if (foreign)
            EXPECT_EQ(ReadWhole(temp), c.newFile) << c.why;
        EXPECT_EQ(Names(folder).size(), foreign ? 3u : 2u) << c.why << ": no new file of ours left, by any name";
        if (c.attributes)
            EXPECT_EQ(GetFileAttributesW(file.c_str()) & c.attributes, c.attributes) << c.why;
    }
}

// Two instances saving into one folder, and a scanner that opens every new
// file there as soon as it appears and holds it for 150 ms: each instance
// makes a new file of a name of its own, so that neither ever writes,
// truncates or renames the other's (across two machines no share mode
// would stop it); their saves, five each 300 ms apart, all land, and no new
// file of theirs is left beside the program.
//
// The names are told by the folder's change notices, which the system
// queues for every file made there: the scanner sees only the new files it
// happens to find, and while it holds one instance's file the other's saves
// may all come and go unseen, the more so on a loaded machine.
TEST(SettingsFile, SavesLandPastAScanner) {
    std::wstring folder = Fresh(L"busy-scanner"), file = folder + L"Nopi.ini";
    ASSERT_TRUE(WriteWhole(file, Text(0, 10843246, 0, 5, 0, 44, 55)));
    struct Scanner {
        std::wstring folder;
        volatile LONG stop, caught;
        static DWORD WINAPI Run(void* p) {
            Scanner* s = (Scanner*)p;
            while (!s->stop) {
                WIN32_FIND_DATAW d;
                HANDLE find = FindFirstFileW((s->folder + L"Nopi.ini.*.new").c_str(), &d);
                if (find == INVALID_HANDLE_VALUE) {
                    Sleep(0);
                    continue;
                }
                FindClose(find);
                std::wstring temp = s->folder + d.cFileName;
                HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
                if (h == INVALID_HANDLE_VALUE)
                    continue;
                InterlockedIncrement(&s->caught);
                Sleep(150);
                CloseHandle(h);
                // The same file is looked at once only.
                while (!s->stop && GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES)
                    Sleep(1);
            }
            return 0;
        }
    } scanner = {folder, 0, 0};
    // The names of the files made in the folder, each once.
    struct Watcher {
        HANDLE dir, ready;
        volatile LONG stop;
        std::vector<std::wstring> made;
        static DWORD WINAPI Run(void* p) {
            Watcher* w = (Watcher*)p;
            static DWORD words[16384];
            char* buffer = (char*)words;
            OVERLAPPED o = {};
            o.hEvent = CreateEventW(0, TRUE, FALSE, 0);
            bool first = true;
            for (;;) {
                ResetEvent(o.hEvent);
                if (!ReadDirectoryChangesW(w->dir, words, sizeof words, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, 0,
                                           &o, 0))
                    break;
                if (first)
                    SetEvent(w->ready);
                first = false;
                DWORD got = 0;
                while (WaitForSingleObject(o.hEvent, 50) == WAIT_TIMEOUT && !w->stop) {
                }
                if (!GetOverlappedResult(w->dir, &o, &got, FALSE)) {
                    CancelIo(w->dir);
                    GetOverlappedResult(w->dir, &o, &got, TRUE);
                    break;
                }
                for (DWORD at = 0; got > 0;) {
                    auto* n = (FILE_NOTIFY_INFORMATION*)(buffer + at);
                    std::wstring name(n->FileName, n->FileNameLength / sizeof(WCHAR));
                    if ((n->Action == FILE_ACTION_ADDED || n->Action == FILE_ACTION_RENAMED_OLD_NAME) &&
                        name.compare(0, 9, L"Nopi.ini.") == 0 && name.size() > 13 &&
                        name.compare(name.size() - 4, 4, L".new") == 0 &&
                        std::find(w->made.begin(), w->made.end(), name) == w->made.end())
                        w->made.push_back(name);
                    if (n->NextEntryOffset == 0)
                        break;
                    at += n->NextEntryOffset;
                }
                if (w->stop)
                    break;
            }
            SetEvent(w->ready);
            CloseHandle(o.hEvent);
            return 0;
        }
    } watcher = {CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, 0),
                 CreateEventW(0, TRUE, FALSE, 0), 0, {}};
    ASSERT_NE(watcher.dir, INVALID_HANDLE_VALUE);
    HANDLE watching = CreateThread(0, 0, Watcher::Run, &watcher, 0, 0);
    ASSERT_NE(watching, (HANDLE)0);
    WaitForSingleObject(watcher.ready, 10000);   // its first request is in before a child saves
    HANDLE thread = CreateThread(0, 0, Scanner::Run, &scanner, 0, 0);
    ASSERT_NE(thread, (HANDLE)0);
    HANDLE one = StartChild(folder, L"saves:5"), two = StartChild(folder, L"saves:5", L"second.exe");
    DWORD codes[2] = {WaitChild(one), WaitChild(two)};
    InterlockedExchange(&scanner.stop, 1);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    InterlockedExchange(&watcher.stop, 1);
    WaitForSingleObject(watching, 5000);
    CloseHandle(watching);
    CloseHandle(watcher.ready);
    CloseHandle(watcher.dir);
    printf("the scanner caught a new file %ld times; %u names were made\n", scanner.caught,
           (unsigned)watcher.made.size());
    EXPECT_EQ(codes[0], 0u);
    EXPECT_EQ(codes[1], 0u);
    EXPECT_EQ(watcher.made.size(), 2u) << "a name of each instance's own, the same for all its saves";
    EXPECT_EQ(ReadWhole(file), Text(0, 1004, 0, 5, 0, 44, 55)) << "the last save landed";
    EXPECT_EQ(Names(folder).size(), 3u) << "no new file of theirs left beside the two programs and Nopi.ini";
}

// Kills at random moments while saves run back to back, by the replace and,
// with a reader holding Nopi.ini open, in place: after every kill the file
// is there and whole. What a kill leaves of our new file goes at the next
// start.
TEST(SettingsFile, KillsDuringSavesLeaveAWholeFile) {
    const int32_t killsEach = 30;
    const std::string a = LoopText(0), b = LoopText(1);
    struct Way {
        const wchar_t* below;
        bool reader;
        const char* why;
    } ways[] = {
        {L"kill-replace", false, "saves by the replace"},
        {L"kill-in-place", true, "saves in place, as a reader holds the file"},
    };
    srand((unsigned)GetTickCount());
    for (auto& w : ways) {
        std::wstring folder = Fresh(w.below), file = folder + L"Nopi.ini";
        ASSERT_TRUE(WriteWhole(file, b));
        HANDLE reader = w.reader ? CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0)
                                 : INVALID_HANDLE_VALUE;
        int32_t whole = 0, padded = 0, broken = 0, missing = 0;
        std::string example;
        for (int32_t k = 0; k < killsEach; k++) {
            std::string was = ReadWhole(file);
            HANDLE child = StartChild(folder, L"loop:100000000");
            ASSERT_NE(child, (HANDLE)0);
            // Saves are under way once the file has changed.
            int32_t waited = 0;
            for (; waited < 2000 && ReadWhole(file) == was; waited++)
                Sleep(5);
            if (waited == 2000) {
                TerminateProcess(child, 9);
                CloseHandle(child);
                FAIL() << w.why << ": no save landed in 10 s";
            }
            Sleep((DWORD)(rand() % 40));
            TerminateProcess(child, 9);
            WaitForSingleObject(child, 20000);
            CloseHandle(child);
            DWORD error = 0;
            std::string t = ReadWhole(file, &error);
            int32_t found = Judge(t, {a, b});
            if (error != 0)
                missing++;
            else if (found == FoundWhole)
                whole++;
            else if (found == FoundPadded)
                padded++;
            else if (broken++ == 0)
                example = t;
        }
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
        printf("%s: %d kills: %d whole, %d with line ends after the text, %d missing, %d broken\n", w.why,
               killsEach, whole, padded, missing, broken);
        EXPECT_EQ(missing, 0) << w.why;
        EXPECT_EQ(broken, 0) << w.why << ", e.g. \"" << example << "\"";
        EXPECT_EQ(RunChild(folder, L"load-save"), 0u) << w.why;
        EXPECT_EQ(Names(folder).size(), 2u) << w.why << ": nothing left of a killed save";
    }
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
