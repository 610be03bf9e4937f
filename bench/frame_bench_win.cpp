// Times ComposeFrame alone, frame by frame, for each model, at the display's
// scale: the window is opened as start-up opens MascotWindow (layered, tool
// window, topmost, shown), and between frames the program does what a pass
// does around a frame: it takes the waiting messages and sleeps 5 ms. Each
// frame steps the eyes and the mouth as an animation would. Every other
// push, side by side with the frames, is the platform's own floor for a
// frame: a bare UpdateLayeredWindow of one finished picture of the same
// size to the same window. First, each of her six faces is composed once
// and timed: a face shown for the first time at this scale and colour.
// Argument: the file that gets one line per model, "model <n> frames
// <count> median_us <m> p90_us <p> push_us <u> first_us <f> dpi <d> size
// <w>x<h>".
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/state.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/sys.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

static const int Warmup = 50;
static const int Frames = 2000;

static void TakeMessages() {
    int32_t source, arg, time;
    while (SysPollEvent(&source, &arg, &time) != 0) {
    }
}

static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static double Percentile90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() * 9 / 10];
}

static LARGE_INTEGER Freq;

static double Since(const LARGE_INTEGER& t0) {
    LARGE_INTEGER t1;
    QueryPerformanceCounter(&t1);
    return (double)(t1.QuadPart - t0.QuadPart) * 1e6 / (double)Freq.QuadPart;
}

// One finished frame in a DIB of its own, pushed unchanged each time.
struct BarePush {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HGDIOBJ old = 0;
    void Make() {
        BITMAPINFO bi;
        memset(&bi, 0, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = S.WindowWidth;
        bi.bmiHeader.biHeight = S.WindowHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = 0;
        dc = CreateCompatibleDC(0);
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        old = SelectObject(dc, bmp);
        DrawMascotLayers((ContextRef)dc, 0, 0);
    }
    void Push() {
        SIZE size = {S.WindowWidth, S.WindowHeight};
        POINT origin = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(RtWindow(MascotWindow), 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    }
    void Free() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
};

static void OpenMascot() {
    SysOpenWindow(MascotWindow, "", 100, 100, S.WindowWidth, S.WindowHeight, WindowPopup, -1);
    SysLayerWindow(MascotWindow);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
    memset(&S, 0, sizeof S);
    SysStart();
    strcpy(S.AppName, "NopiFrameBench");
    S.GdiplusToken = StartGdiplus(1, 0, 0, 0);
    LoadSettings();
    S.LayerBlend = BlendSpec{0, 0, 255, 1};
    // At the display's scale, as start-up takes it for a first start: the
    // program is aware of it (bench/bench.rc), so her window and every frame
    // are in the display's own pixels.
    S.Dpi = DpiAtAnchor();

    FILE* out = fopen(cmd && *cmd ? cmd : "frame_bench.txt", "w");
    QueryPerformanceFrequency(&Freq);

    for (int32_t model = 0; model < 2; model++) {
        S.Model = model;
        LoadModel(model);
        if (RtWindow(MascotWindow) == 0)
            OpenMascot();
        else
            SysMoveSizeWindow(MascotWindow, 100, 100, S.WindowWidth, S.WindowHeight);
        SetClothTint(S.ClothColor);
        ShowWindow(RtWindow(MascotWindow), SW_SHOW);

        std::vector<double> first;
        for (int32_t face = 0; face < 6; face++) {
            LARGE_INTEGER t0;
            QueryPerformanceCounter(&t0);
            ComposeFrame(face / 2, face % 2);
            first.push_back(Since(t0));
            TakeMessages();
            Sleep(5);
        }

        BarePush bare;
        bare.Make();
        std::vector<double> us, push;
        for (int i = 0; i < Warmup + 2 * Frames; i++) {
            int32_t step = i / 2;
            int32_t eye = step % 3, mouth = (step / 3) % 2;
            bool frame = i % 2 == 0;
            LARGE_INTEGER t0;
            QueryPerformanceCounter(&t0);
            if (frame)
                ComposeFrame(eye, mouth);
            else
                bare.Push();
            double t = Since(t0);
            if (i >= Warmup)
                (frame ? us : push).push_back(t);
            TakeMessages();
            Sleep(5);
        }
        bare.Free();
        if (out) {
            fprintf(out, "model %d frames %d median_us %.1f p90_us %.1f push_us %.1f first_us %.1f "
                    "dpi %d size %dx%d\n",
                    (int)model, (int)us.size(), Median(us), Percentile90(us), Median(push),
                    Median(first), (int)S.Dpi, (int)S.WindowWidth, (int)S.WindowHeight);
            fflush(out);
        }
    }
    if (out)
        fclose(out);
    StopGdiplus(S.GdiplusToken);
    SysShutdown();
    ExitProcess(0);
}
