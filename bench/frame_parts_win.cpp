// Where a frame's time goes: the steps of ComposeFrame one by one, in its
// order and with its calls, each timed on its own, median over 500 frames
// per model. A diagnostic for docs/performance.md, not part of the table.
// Argument: the output file, one line per model and step.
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

enum Step { NewCanvas, NewContext, NewGraphics, Body, Eyes, Mouth, Attributes, Cloth,
            DisposeAttributes, Push, DeleteGraphics, StopDrawing, FreeCanvas, StepCount };
static const char* StepNames[StepCount] = {
    "create canvas", "canvas context", "GdipCreateFromHDC", "draw body", "draw eyes",
    "draw mouth", "image attributes + matrix", "draw cloth (tinted)", "dispose attributes",
    "UpdateLayeredWindow", "GdipDeleteGraphics", "stop drawing", "free canvas"};

static LARGE_INTEGER Freq;
static double Us(LARGE_INTEGER a, LARGE_INTEGER b) {
    return (double)(b.QuadPart - a.QuadPart) * 1e6 / (double)Freq.QuadPart;
}

static void TimedFrame(int32_t eye, int32_t mouth, std::vector<double>* t) {
    LARGE_INTEGER c[StepCount + 1];
    QueryPerformanceCounter(&c[0]);
    SysCreateImage(CanvasImage, S.WindowWidth, S.WindowHeight);
    QueryPerformanceCounter(&c[1]);
    HDC dc = (HDC)SysStartDrawing(CanvasImage);
    QueryPerformanceCounter(&c[2]);
    GpGraphics* g = 0;
    Gdip.CreateFromHDC(dc, &g);
    QueryPerformanceCounter(&c[3]);
    Gdip.DrawImageRectI(g, S.BodyImage, 0, 0, S.WindowWidth, S.WindowHeight);
    QueryPerformanceCounter(&c[4]);
    Gdip.DrawImageRectI(g, S.EyeImages[eye], S.EyePos.x, S.EyePos.y, S.EyeSize.w, S.EyeSize.h);
    QueryPerformanceCounter(&c[5]);
    Gdip.DrawImageRectI(g, S.MouthImages[mouth], S.MouthPos.x, S.MouthPos.y, S.MouthSize.w,
                        S.MouthSize.h);
    QueryPerformanceCounter(&c[6]);
    GpImageAttributes* tint = 0;
    Gdip.CreateImageAttributes(&tint);
    GpColorMatrix matrix;
    memcpy(&matrix, S.TintMatrix, sizeof matrix);
    Gdip.SetImageAttributesColorMatrix(tint, GpColorAdjustTypeBitmap, TRUE, &matrix, 0,
                                       GpColorMatrixFlagsDefault);
    QueryPerformanceCounter(&c[7]);
    GpReal w = (GpReal)S.ClothSize.w, h = (GpReal)S.ClothSize.h;
    Gdip.DrawImageRectRect(g, S.ClothImage, (GpReal)S.ClothPos.x, (GpReal)S.ClothPos.y, w, h, 0,
                           0, w, h, GpUnitPixel, tint, 0, 0);
    QueryPerformanceCounter(&c[8]);
    Gdip.DisposeImageAttributes(tint);
    QueryPerformanceCounter(&c[9]);
    SIZE size = {S.WindowWidth, S.WindowHeight};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {0, 0, 255, 1};
    UpdateLayeredWindow(RtWindow(MascotWindow), 0, 0, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    QueryPerformanceCounter(&c[10]);
    Gdip.DeleteGraphics(g);
    QueryPerformanceCounter(&c[11]);
    SysStopDrawing(CanvasImage);
    QueryPerformanceCounter(&c[12]);
    SysFreeImage(CanvasImage);
    QueryPerformanceCounter(&c[13]);
    for (int i = 0; i < StepCount; i++)
        t[i].push_back(Us(c[i], c[i + 1]));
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
    }
    if (out)
        fclose(out);
    StopGdiplus(S.GdiplusToken);
    SysShutdown();
    ExitProcess(0);
}
