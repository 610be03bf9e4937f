// Where a frame's time goes: the steps of ComposeFrame one by one, in its
// order and with its calls, on the canvas it keeps from frame to frame, each
// timed on its own, median over 500 frames per model, with the messages
// taken and 5 ms slept between frames as a pass does. Then the same draws
// back to back, without the pause, beside a draw of the body to a single
// pixel, which converts the whole picture and blends almost nothing. A
// diagnostic for docs/performance.md, not part of the table. Argument: the
// output file, one line per model and step.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base/state.h"
#include "runtime/win32/gdiplus_win.h"
#include "render/render.h"
#include "runtime/sys.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

static const int Frames = 500;

enum Step { ClearCanvas, NewGraphics, Body, Eyes, Mouth, Attributes, Cloth, DisposeAttributes, Push,
            DeleteGraphics, StepCount };
static const char* StepNames[StepCount] = {
    "clear the kept canvas", "GdipCreateFromHDC", "draw body", "draw eyes", "draw mouth",
    "image attributes + matrix", "draw cloth (tinted)", "dispose attributes", "UpdateLayeredWindow",
    "GdipDeleteGraphics"};

static LARGE_INTEGER Freq;
static double Us(LARGE_INTEGER a, LARGE_INTEGER b) {
    return (double)(b.QuadPart - a.QuadPart) * 1e6 / (double)Freq.QuadPart;
}

static void TimedFrame(int32_t eye, int32_t mouth, std::vector<double>* t) {
    LARGE_INTEGER c[StepCount + 1];
    HDC dc = (HDC)S.CanvasDC;
    QueryPerformanceCounter(&c[0]);
    SysClearImage(CanvasImage);
    QueryPerformanceCounter(&c[1]);
    GpGraphics* g = 0;
    Gdip.CreateFromHDC(dc, &g);
    QueryPerformanceCounter(&c[2]);
    Gdip.DrawImageRectI(g, S.BodyImage, 0, 0, S.WindowWidth, S.WindowHeight);
    QueryPerformanceCounter(&c[3]);
    Gdip.DrawImageRectI(g, S.EyeImages[eye], S.EyePos.x, S.EyePos.y, S.EyeSize.w, S.EyeSize.h);
    QueryPerformanceCounter(&c[4]);
    Gdip.DrawImageRectI(g, S.MouthImages[mouth], S.MouthPos.x, S.MouthPos.y, S.MouthSize.w,
                        S.MouthSize.h);
    QueryPerformanceCounter(&c[5]);
    GpImageAttributes* tint = 0;
    Gdip.CreateImageAttributes(&tint);
    GpColorMatrix matrix;
    memcpy(&matrix, S.TintMatrix, sizeof matrix);
    Gdip.SetImageAttributesColorMatrix(tint, GpColorAdjustTypeBitmap, TRUE, &matrix, 0,
                                       GpColorMatrixFlagsDefault);
    QueryPerformanceCounter(&c[6]);
    GpReal w = (GpReal)S.ClothSize.w, h = (GpReal)S.ClothSize.h;
    Gdip.DrawImageRectRect(g, S.ClothImage, (GpReal)S.ClothPos.x, (GpReal)S.ClothPos.y, w, h, 0,
                           0, w, h, GpUnitPixel, tint, 0, 0);
    QueryPerformanceCounter(&c[7]);
    Gdip.DisposeImageAttributes(tint);
    QueryPerformanceCounter(&c[8]);
    SIZE size = {S.WindowWidth, S.WindowHeight};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {0, 0, 255, 1};
    UpdateLayeredWindow(RtWindow(MascotWindow), 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    QueryPerformanceCounter(&c[9]);
    Gdip.DeleteGraphics(g);
    QueryPerformanceCounter(&c[10]);
    for (int i = 0; i < StepCount; i++)
        t[i].push_back(Us(c[i], c[i + 1]));
}

// The same draws with nothing between them: what a draw costs warm.
static void BackToBack(FILE* out, int32_t model) {
    GpGraphics* g = 0;
    Gdip.CreateFromHDC((HDC)S.CanvasDC, &g);
    struct Draw {
        const char* name;
        GpImage* picture;
        INT x, y, w, h;
    } draws[] = {
        {"body", S.BodyImage, 0, 0, S.WindowWidth, S.WindowHeight},
        {"eyes", S.EyeImages[0], S.EyePos.x, S.EyePos.y, S.EyeSize.w, S.EyeSize.h},
        {"body to one pixel", S.BodyImage, 0, 0, 1, 1},
    };
    for (const Draw& d : draws) {
        std::vector<double> t;
        for (int i = 0; i < Frames; i++) {
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            Gdip.DrawImageRectI(g, d.picture, d.x, d.y, d.w, d.h);
            QueryPerformanceCounter(&b);
            t.push_back(Us(a, b));
        }
        std::sort(t.begin(), t.end());
        if (out)
            fprintf(out, "model %d back to back %-20s median_us %8.1f\n", (int)model, d.name, t[t.size() / 2]);
    }
    Gdip.DeleteGraphics(g);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
    memset(&S, 0, sizeof S);
    SysStart();
    strcpy(S.AppName, "NopiFrameParts");
    S.GdiplusToken = StartGdiplus(1, 0, 0, 0);
    LoadSettings();
    S.LayerBlend = BlendSpec{0, 0, 255, 1};
    QueryPerformanceFrequency(&Freq);
    FILE* out = fopen(cmd && *cmd ? cmd : "frame_parts.txt", "w");
    for (int32_t model = 0; model < 2; model++) {
        S.Model = model;
        LoadModel(model);
        if (RtWindow(MascotWindow) == 0) {
            SysOpenWindow(MascotWindow, "", 100, 100, S.WindowWidth, S.WindowHeight, WindowPopup, -1);
            SysLayerWindow(MascotWindow);
        } else {
            SysMoveSizeWindow(MascotWindow, 100, 100, S.WindowWidth, S.WindowHeight);
        }
        SetClothTint(S.ClothColor);
        ComposeFrame(0, 0);
        ShowWindow(RtWindow(MascotWindow), SW_SHOW);
        std::vector<double> t[StepCount];
        for (int i = 0; i < 20 + Frames; i++) {
            std::vector<double> scratch[StepCount];
            TimedFrame(i % 3, (i / 3) % 2, i < 20 ? scratch : t);
            int32_t source, arg, time;
            while (SysPollEvent(&source, &arg, &time) != 0) {
            }
            Sleep(5);
        }
        for (int s = 0; s < StepCount; s++) {
            std::sort(t[s].begin(), t[s].end());
            if (out)
                fprintf(out, "model %d step %-28s median_us %8.1f\n", (int)model, StepNames[s],
                        t[s][t[s].size() / 2]);
        }
        BackToBack(out, model);
    }
    if (out)
        fclose(out);
    StopGdiplus(S.GdiplusToken);
    SysShutdown();
    ExitProcess(0);
}
