// Composing frames and loading models must not grow the process: every
// frame releases its canvas, context, graphics and attributes, and a load
// releases the pictures it replaces with their streams.
#include "tests/wine/render_support.h"

#include <psapi.h>

#include "tests/wine/gdi_count.h"

struct Usage {
    int32_t gdi;
    int64_t workingSet, committed;   // committed = private bytes
};
static Usage Measure() {
    PROCESS_MEMORY_COUNTERS m;
    memset(&m, 0, sizeof m);
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return Usage{GdiObjects(), (int64_t)m.WorkingSetSize, (int64_t)m.PagefileUsage};
}

// One leaked canvas is 59 KB and 2,000 of them 118 MB; a leaked graphics
// object or attributes some hundred bytes, 2,000 of them still well over
// this. Allocator slack stays far below it.
static const int64_t Slack = 1 << 20;

class Leaks : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StartForDrawing();
        S.Model = 0;
        LoadModel(0);
        S.ClothColor = 10843246;
        SetClothTint(S.ClothColor);
        S.Anchor = PointI{300, 300};
        OpenLayeredMascot(300, 300);
        ShowWindow(RtWindow(MascotWindow), SW_SHOW);
    }
};

TEST_F(Leaks, TwoThousandFramesLeaveGdiAndMemoryWhereTheyWere) {
    for (int32_t i = 0; i < 200; i++) {   // let the caches of GDI+ and the heap settle
        ComposeFrame(i % 3, i % 2);
        PumpMessages();
    }
    Usage before = Measure();
    ASSERT_GT(before.gdi, 0);
    for (int32_t i = 0; i < 2000; i++) {
        SetClothTint(0x00010203 * (i & 0x3F));
        ComposeFrame(i % 3, (i / 3) % 2);
        PumpMessages();
    }
    Usage after = Measure();
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_LT(after.committed - before.committed, Slack)
        << before.committed << " -> " << after.committed;
    EXPECT_LT(after.workingSet - before.workingSet, Slack)
        << before.workingSet << " -> " << after.workingSet;
}

// Loads alone, since hiding the window for a whole model change is slow
// under some window managers and adds nothing here.
TEST_F(Leaks, ReloadsReleaseTheOldPictures) {
    for (int32_t i = 0; i < 20; i++) {
        LoadModel(i % 2);
        ComposeFrame(0, 0);
        PumpMessages();
    }
    Usage before = Measure();
    // Each load decodes some 80 to 100 KB of pictures.
    for (int32_t i = 0; i < 200; i++) {
        LoadModel(i % 2);
        SetClothTint(S.ClothColor);
        ComposeFrame(0, 0);
        PumpMessages();
    }
    Usage after = Measure();
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_LT(after.committed - before.committed, Slack)
        << before.committed << " -> " << after.committed;
    EXPECT_LT(after.workingSet - before.workingSet, Slack)
        << before.workingSet << " -> " << after.workingSet;
}

// At 150 % every frame is composed whole in the 2x set's pixels first, on a
// picture of its own (230 KB for model 0), which goes with the frame.
TEST_F(Leaks, FramesComposedAtAScaleLeaveNothingBehind) {
    S.Dpi = 144;
    LoadModel(0);
    SetClothTint(S.ClothColor);
    SysMoveSizeWindow(MascotWindow, 300, 300, S.WindowWidth, S.WindowHeight);
    for (int32_t i = 0; i < 100; i++) {
        ComposeFrame(i % 3, i % 2);
        PumpMessages();
    }
    Usage before = Measure();
    for (int32_t i = 0; i < 600; i++) {
        ComposeFrame(i % 3, (i / 3) % 2);
        PumpMessages();
    }
    Usage after = Measure();
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_LT(after.committed - before.committed, Slack)
        << before.committed << " -> " << after.committed;
    // And each still shows her: a picture kept past its frame would also
    // use up the pictures the library is given room for.
    Frame f = ComposeIntoCanvas(0, 0);
    ASSERT_EQ(f.w, S.WindowWidth);
    EXPECT_EQ(f.at(S.EyePos.x + 1, S.EyePos.y + 1).a, 255);
    S.Dpi = 96;
    LoadModel(0);
}
