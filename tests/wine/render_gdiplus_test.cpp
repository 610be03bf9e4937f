// Where GDI+ comes from, and what happens without it: a gdiplus.dll put
// beside the exe is never loaded, and without GDI+ she loads no pictures
// but the program goes on without a fault.
#include "tests/wine/child_process.h"
#include "tests/wine/render_support.h"

#include <stdlib.h>

#include <string>

static std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = (wchar_t)towlower(c);
    return s;
}

static std::wstring ModulePath(HMODULE m) {
    wchar_t path[MAX_PATH] = {0};
    GetModuleFileNameW(m, path, MAX_PATH);
    return Lower(path);
}

static std::wstring SystemGdiplus() {
    wchar_t dir[MAX_PATH] = {0};
    GetSystemDirectoryW(dir, MAX_PATH);
    return Lower(std::wstring(dir) + L"\\gdiplus.dll");
}

// Runs first, before anything in this process has started GDI+: the same
// state as a system where gdiplus.dll can't be loaded.
TEST(WithoutGdiplus, SheLoadsNoPicturesAndNothingFails) {
    memset(&S, 0, sizeof S);
    SysStart();
    S.LayerBlend = BlendSpec{0, 0, 255, 1};
    S.ClothColor = 10843246;
    LoadModel(0);
    EXPECT_EQ(S.BodyImage, (PictureRef)0);
    EXPECT_EQ(S.ClothImage, (PictureRef)0);
    for (PictureRef p : S.EyeImages)
        EXPECT_EQ(p, (PictureRef)0);
    for (PictureRef p : S.MouthImages)
        EXPECT_EQ(p, (PictureRef)0);
    EXPECT_EQ(S.WindowWidth, 0);
    EXPECT_EQ(S.AnchorOffset.y, 11);   // the constants are set all the same
    EXPECT_EQ(S.TintDivisor, 100);

    OpenLayeredMascot(200, 200);
    SetClothTint(S.ClothColor);
    ComposeFrame(0, 0);
    EXPECT_EQ(RtImage(CanvasImage), (HANDLE)0);
    S.Anchor = PointI{300, 300};
    SwitchModel(1);
    EXPECT_EQ(S.Model, 1);
    EXPECT_EQ(S.TintDivisor, 150);
    StopGdiplus(S.GdiplusToken);
    SysCloseWindow(MascotWindow);
}

// The child run of the next test: started from a folder that holds a
// planted gdiplus.dll.
TEST(PlantedGdiplus, ChildLoadsTheSystemsOwn) {
    if (getenv("NOPI_PLANTED_CHILD") == 0)
        GTEST_SKIP() << "runs only as the child of PlantedGdiplus.IsNeverLoaded";
    uintptr_t token = StartGdiplus(1, 0, 0, 0);
    EXPECT_NE(token, (uintptr_t)0);
    HMODULE m = GetModuleHandleW(L"gdiplus.dll");
    ASSERT_NE(m, (HMODULE)0);
    EXPECT_EQ(ModulePath(m), SystemGdiplus());
    StopGdiplus(token);
}

TEST(PlantedGdiplus, IsNeverLoaded) {
    if (getenv("NOPI_PLANTED_CHILD") != 0)
        GTEST_SKIP();
    wchar_t temp[MAX_PATH], self[MAX_PATH], sys[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    GetModuleFileNameW(0, self, MAX_PATH);
    GetSystemDirectoryW(sys, MAX_PATH);
    std::wstring dir = std::wstring(temp) + L"nopi-planted-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), 0));
    std::wstring exe = dir + L"\\child.exe", planted = dir + L"\\gdiplus.dll";
    ASSERT_TRUE(CopyFileW(self, exe.c_str(), FALSE));
    // Any real DLL will do: it has no GdiplusStartup, so loading it would
    // leave her without pictures.
    ASSERT_TRUE(CopyFileW((std::wstring(sys) + L"\\version.dll").c_str(), planted.c_str(), FALSE));

    SetEnvironmentVariableW(L"NOPI_PLANTED_CHILD", L"1");
    std::wstring cmd = L"\"" + exe + L"\" --gtest_filter=PlantedGdiplus.ChildLoadsTheSystemsOwn";
    DWORD code;
    BOOL started = RunChildProcess(exe.c_str(), &cmd[0], dir.c_str(), &code);
    SetEnvironmentVariableW(L"NOPI_PLANTED_CHILD", 0);
    DeleteFileW(exe.c_str());
    DeleteFileW(planted.c_str());
    RemoveDirectoryW(dir.c_str());
    ASSERT_TRUE(started);
    EXPECT_EQ(code, 0u) << "the child found a gdiplus.dll other than the system's";
}
