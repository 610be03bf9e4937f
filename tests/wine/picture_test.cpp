// A picture control shown a 32-bit picture with alpha keeps a copy of it in
// the current common controls, and hands the copy back on the next change:
// the Options dialog's colour swatch, refilled on every pick and made anew
// on every opening, must leave no bitmap behind; nor, on a screen at another
// scale (this program runs at 96 and at 144 dpi), the copy of it at the
// dialog's scale that the control shows instead.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>

#include "base/state.h"
#include "runtime/win32/rt.h"
#include "tests/wine/gdi_count.h"

// The program's manifest turns the current common controls on; this test
// program has none of its own, so it activates the same request.
static void UseCurrentCommonControls() {
    static const char manifest[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
        "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" "
        "publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency>\n"
        "</assembly>\n";
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    snprintf(path, sizeof path, "%spicture_test.manifest", dir);
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, (FILE*)0);
    fwrite(manifest, 1, sizeof manifest - 1, f);
    fclose(f);
    ACTCTXA ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.cbSize = sizeof ctx;
    ctx.lpSource = path;
    HANDLE h = CreateActCtxA(&ctx);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(h, &cookie));
}

static void Pump() {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

// The swatch's life in one dialog: made and filled, shown, refilled and
// shown again for each picked colour, then the window closed.
static void OneDialog(int32_t picks) {
    SysOpenWindow(OptionsWindow, "Pictures", 0, 0, 200, 216, WindowCaption | WindowTool | WindowScaled, -1);
    SysCreateImage(SwatchImage, 30, 16);
    SysFillImage(SwatchImage, (int32_t)RGB(110, 116, 165));
    SysCreateControl(OptionsWindow, ControlRow{ColorSwatch, ControlPictureFramed, 80, 37, 30, 16, ""});
    SysSetPicture(ColorSwatch, SwatchImage);
    ShowWindow(RtWindow(OptionsWindow), SW_SHOWNOACTIVATE);
    Pump();
    // The picture at the dialog's scale, and its 2-pixel border around it.
    RECT r;
    GetWindowRect(RtControl(ColorSwatch), &r);
    int32_t dpi = SysLayoutDpi(OptionsWindow);
    EXPECT_EQ(r.right - r.left, (30 * dpi * 2 + 96) / 192 + 4) << dpi << " dpi";
    EXPECT_EQ(r.bottom - r.top, (16 * dpi * 2 + 96) / 192 + 4) << dpi << " dpi";
    for (int32_t i = 0; i < picks; i++) {
        SysFillImage(SwatchImage, (int32_t)RGB(i & 255, 128, 255 - (i & 255)));
        SysSetPicture(ColorSwatch, SwatchImage);
        Pump();
    }
    SysCloseWindow(OptionsWindow);
    Pump();
}

TEST(Picture, SwatchLeavesNoBitmapBehind) {
    memset(&S, 0, sizeof S);
    UseCurrentCommonControls();
    SysStart();
    OneDialog(5);   // the first opening sets up what stays: classes, fonts, caches
    int32_t before = GdiObjects();
    ASSERT_GT(before, 0);
    for (int32_t i = 0; i < 20; i++)
        OneDialog(10);
    EXPECT_EQ(GdiObjects(), before) << "20 openings with 10 picks each";
}
