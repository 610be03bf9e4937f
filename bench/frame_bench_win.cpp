// Times ComposeFrame alone, frame by frame, for each model: the window is
// opened as start-up opens MascotWindow (layered, tool window, topmost,
// shown), and between frames the program does what a pass does around a
// frame: it takes the waiting messages and sleeps 5 ms. Each frame steps the
// eyes and the mouth as an animation would. Then, as the platform's own
// floor for a frame, the same number of bare UpdateLayeredWindow calls that
// push one finished picture of the same size again and again. Argument: the
// file that gets one line per model,
// "model <n> frames <count> median_us <m> p90_us <p> push_us <u>".
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/state.h"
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

static double Median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One finished frame in a DIB of its own, pushed unchanged each time.
static double BarePushMedian(const LARGE_INTEGER& freq) {
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = S.WindowWidth;
    bi.bmiHeader.biHeight = S.WindowHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    DrawMascotLayers((ContextRef)dc, 0, 0);
    SIZE size = {S.WindowWidth, S.WindowHeight};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    std::vector<double> us;
    for (int i = 0; i < Warmup + Frames; i++) {
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        UpdateLayeredWindow(RtWindow(MascotWindow), 0, 0, &size, dc, &origin, 0, &blend,
                            ULW_ALPHA);
        QueryPerformanceCounter(&t1);
        if (i >= Warmup)
            us.push_back((double)(t1.QuadPart - t0.QuadPart) * 1e6 / (double)freq.QuadPart);
        TakeMessages();
        Sleep(5);
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return Median(us);
}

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

    FILE* out = fopen(cmd && *cmd ? cmd : "frame_bench.txt", "w");
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);

    for (int32_t model = 0; model < 2; model++) {
        S.Model = model;
        LoadModel(model);
        if (RtWindow(MascotWindow) == 0)
            OpenMascot();
        else
            SysMoveSizeWindow(MascotWindow, 100, 100, S.WindowWidth, S.WindowHeight);
        SetClothTint(S.ClothColor);
        ComposeFrame(0, 0);
        ShowWindow(RtWindow(MascotWindow), SW_SHOW);

        // Every other frame, side by side, on a fresh canvas made and freed
        // with it, as each frame once was: what keeping the canvas saves.
        std::vector<double> us, fresh;
        us.reserve(Frames);
        for (int i = 0; i < Warmup + 2 * Frames; i++) {
            int32_t eye = i / 2 % 3, mouth = (i / 6) % 2;
            bool anew = i % 2 == 1;
            LARGE_INTEGER t0, t1;
            QueryPerformanceCounter(&t0);
            if (anew)
                SysFreeImage(CanvasImage);
            ComposeFrame(eye, mouth);
            QueryPerformanceCounter(&t1);
            if (i >= Warmup)
                (anew ? fresh : us).push_back((double)(t1.QuadPart - t0.QuadPart) * 1e6 /
                                              (double)freq.QuadPart);
            TakeMessages();
            Sleep(5);
        }
        std::sort(us.begin(), us.end());
        double push = BarePushMedian(freq);
        if (out) {
            fprintf(out, "model %d frames %d median_us %.1f p90_us %.1f push_us %.1f fresh_us %.1f\n",
                    (int)model, (int)us.size(), us[us.size() / 2], us[us.size() * 9 / 10], push,
                    Median(fresh));
            fflush(out);
        }
    }
    if (out)
        fclose(out);
    StopGdiplus(S.GdiplusToken);
    SysShutdown();
    ExitProcess(0);
}
