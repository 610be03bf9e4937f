// Changing the model in the running window: the anchor point stays where it
// is while the window takes the new model's size, the cloth takes the new
// model's tint at once, and loads of the same or of an unknown model.
#include "tests/wine/render_support.h"

#include <stdlib.h>

static const int32_t DefaultColour = 10843246;

class ModelChange : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StartForDrawing();
        S.Model = 0;
        LoadModel(0);
        S.ClothColor = DefaultColour;
        SetClothTint(S.ClothColor);
        S.Anchor = PointI{400, 600};
        OpenLayeredMascot(S.Anchor.x - S.AnchorOffset.x,
                          S.Anchor.y - S.WindowHeight + S.AnchorOffset.y);
        ComposeFrame(0, 0);
        ShowWindow(RtWindow(MascotWindow), SW_SHOW);
    }
};

TEST_F(ModelChange, AnchorPointStaysPut) {
    struct Step {
        int32_t model;
        int32_t w, h;         // the window's new size
        int32_t left, below;  // its left edge left of the anchor, its bottom below it
        float red;            // red-to-red of the tint with the default colour
        float alpha;
    } steps[] = {
        {0, 150, 99, 2, 11, 1.1f, 0.7f},               // the start, as opened
        {1, 158, 126, 11, 27, 110.0f / 150, 0.5f},     // kneels to sits
        {0, 150, 99, 2, 11, 1.1f, 0.7f},               // and back
        {1, 158, 126, 11, 27, 110.0f / 150, 0.5f},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "to model " << s.model);
        if (s.model != S.Model)
            SwitchModel(s.model);
        HWND w = RtWindow(MascotWindow);
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(S.Model, s.model);
        EXPECT_EQ(r.right - r.left, s.w);
        EXPECT_EQ(r.bottom - r.top, s.h);
        EXPECT_EQ(S.Anchor.x - r.left, s.left);
        EXPECT_EQ(r.bottom - S.Anchor.y, s.below);
        EXPECT_EQ(S.Anchor.x, 400);
        EXPECT_EQ(S.Anchor.y, 600);
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_EQ(S.TintMatrix[0], s.red);
        EXPECT_EQ(S.TintMatrix[18], s.alpha);
    }
}

// Every field a load sets, as one record to compare.
struct ModelFields {
    int32_t w, h;
    SizeI cloth, eye, mouth;
    PointI anchorOffset, clothPos, eyePos, mouthPos;
    int32_t divisor, opacity;
};
static ModelFields Fields() {
    return ModelFields{S.WindowWidth, S.WindowHeight, S.ClothSize, S.EyeSize, S.MouthSize,
                       S.AnchorOffset, S.ClothPos, S.EyePos, S.MouthPos, S.TintDivisor,
                       S.ClothOpacity};
}

TEST_F(ModelChange, LoadingTheLoadedModelAgainGivesTheSameFields) {
    struct Case {
        int32_t model;
        ModelFields want;
    } cases[] = {
        {0, {150, 99, {47, 60}, {24, 9}, {14, 4}, {2, 11}, {22, 27}, {45, 18}, {51, 27}, 100, 7}},
        {1, {158, 126, {43, 59}, {21, 9}, {11, 4}, {11, 27}, {37, 29}, {44, 15}, {51, 24}, 150, 5}},
    };
    for (auto& c : cases) {
        for (int32_t load = 0; load < 2; load++) {
            LoadModel(c.model);
            ModelFields f = Fields();
            EXPECT_EQ(memcmp(&f, &c.want, sizeof f), 0) << "model " << c.model << " load " << load;
            // Each slot holds a live picture of that model's size.
            PictureRef slots[] = {S.BodyImage, S.ClothImage, S.EyeImages[0], S.EyeImages[1],
                                  S.EyeImages[2], S.MouthImages[0], S.MouthImages[1]};
            SizeI sizes[] = {{f.w, f.h}, f.cloth, f.eye, f.eye, f.eye, f.mouth, f.mouth};
            for (int32_t i = 0; i < 7; i++) {
                UINT w = 0, h = 0;
                ASSERT_NE(slots[i], (PictureRef)0) << "slot " << i;
                Gdip.GetImageWidth(slots[i], &w);
                Gdip.GetImageHeight(slots[i], &h);
                EXPECT_EQ((int32_t)w, sizes[i].w) << "slot " << i;
                EXPECT_EQ((int32_t)h, sizes[i].h) << "slot " << i;
            }
        }
    }
}

// A number other than 0 and 1 changes nothing at all, in the state or on
// the screen.
TEST_F(ModelChange, OtherModelNumbersChangeNothing) {
    SwitchModel(1);
    static MascotState before;
    before = S;
    RECT r0;
    GetWindowRect(RtWindow(MascotWindow), &r0);
    for (int32_t model : {2, -1, 7, INT32_MIN}) {
        LoadModel(model);
        EXPECT_EQ(memcmp(&before, &S, sizeof S), 0) << "LoadModel " << model;
        SwitchModel(model);
        EXPECT_EQ(memcmp(&before, &S, sizeof S), 0) << "SwitchModel " << model;
        RECT r;
        GetWindowRect(RtWindow(MascotWindow), &r);
        EXPECT_TRUE(EqualRect(&r, &r0)) << "SwitchModel " << model;
    }
}

// One canvas in the window's size stays from frame to frame, and each frame
// on it is to the pixel what a fresh canvas would hold: nothing of the
// frame before shows through. A model of another size gets a canvas of its
// own.
TEST_F(ModelChange, FramesKeepOneCanvasAndNothingOfTheFrameBefore) {
    for (int32_t model : {0, 1, 0}) {
        SwitchModel(model);
        Frame closed = ComposeIntoCanvas(2, 1), resting = ComposeIntoCanvas(0, 0);
        ComposeFrame(0, 0);
        HANDLE canvas = RtImage(CanvasImage);
        ASSERT_NE(canvas, (HANDLE)0) << "model " << model;
        for (int32_t eye : {2, 0, 3, -1})
            for (int32_t mouth : {1, 0, 2}) {
                ComposeFrame(eye, mouth);
                EXPECT_EQ(RtImage(CanvasImage), canvas) << "kept";
                EXPECT_EQ(S.DrawingDC, (ContextRef)0) << "held only while composing";
            }
        ComposeFrame(2, 1);
        Frame f = ReadCanvas();
        EXPECT_EQ(f.w, S.WindowWidth) << "model " << model;
        EXPECT_EQ(f.h, S.WindowHeight) << "model " << model;
        EXPECT_TRUE(f.px == closed.px) << "model " << model;
        ComposeFrame(0, 0);
        EXPECT_TRUE(ReadCanvas().px == resting.px) << "model " << model << ": no closed eyes left";
    }
    // Out-of-range frames draw the resting face rather than reading past the slots.
    Frame resting = ComposeIntoCanvas(0, 0);
    EXPECT_TRUE(ComposeIntoCanvas(3, 2).px == resting.px);
    EXPECT_TRUE(ComposeIntoCanvas(-1, -5).px == resting.px);
}

// ComposeFrame draws what it can straight on the canvas's pixels; what it
// pushes is still to the byte what drawing every layer through the canvas
// context gives, with both models at every scale and in any colour: the
// cloth's half-transparent blend over the shirt is where the two ways part.
TEST_F(ModelChange, FramesAreThoseDrawnThroughTheCanvasContext) {
    for (int32_t dpi : {96, 120, 144, 192})
        for (int32_t model : {0, 1}) {
            S.Dpi = dpi;
            S.Model = model;
            LoadModel(model);
            SysMoveSizeWindow(MascotWindow, 300, 300, S.WindowWidth, S.WindowHeight);
            for (int32_t colour : {DefaultColour, 0x000000, 0xFFFFFF, 0x0000FF, 0x80C040}) {
                SetClothTint(colour);
                Frame through = ComposeIntoCanvas(2, 1);
                ComposeFrame(2, 1);
                Frame pushed = ReadCanvas();
                ASSERT_EQ(pushed.w, through.w);
                size_t differ = 0;
                for (size_t i = 0; i < pushed.px.size() && i < through.px.size(); i++)
                    differ += pushed.px[i] != through.px[i];
                EXPECT_EQ(differ, 0u) << "dpi " << dpi << " model " << model << " colour " << colour;
            }
        }
    S.Dpi = 96;
    SwitchModel(0);
    S.ClothColor = DefaultColour;
    SetClothTint(S.ClothColor);
}

// A face shown again is put back from the faces kept since it was composed,
// not composed anew: what is pushed must still be, to the byte, what
// composing it gives, in any order of faces, after a new colour, a new
// model and a new scale, and on a canvas made anew for a new size. No
// pixel may differ at all: a difference says which pixels and by how much.
TEST_F(ModelChange, KeptFacesAreTheFramesComposedAnew) {
    // Every face after every other, each twice in a row once, and out-of-
    // range frames, which show the resting face.
    static const int32_t Faces[][2] = {{0, 0}, {2, 1}, {1, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1},
                                       {0, 0}, {2, 1}, {1, 1}, {2, 0}, {0, 1}, {3, 2}, {1, 0},
                                       {2, 1}, {0, 0}};
    struct Case {
        int32_t dpi, model, colour;
    } cases[] = {
        {96, 0, DefaultColour}, {96, 1, 0xFFFFFF},           // the 1x set, pixel for pixel
        {120, 0, DefaultColour}, {120, 1, 0x0000FF},        // the 2x set scaled as one picture
        {144, 1, DefaultColour}, {144, 0, 0x000000},
        {192, 0, 0x80C040}, {192, 1, DefaultColour},        // the 2x set, pixel for pixel
        {96, 0, DefaultColour},                             // back to 100 %: a smaller canvas
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " model " << c.model << " colour " << c.colour);
        S.Dpi = c.dpi;
        S.Model = c.model;
        LoadModel(c.model);
        SysMoveSizeWindow(MascotWindow, 300, 300, S.WindowWidth, S.WindowHeight);
        SetClothTint(c.colour);
        for (int32_t round = 0; round < 2; round++) {
            // Composed anew first, each on a canvas of its own: the kept
            // canvas then stays from one frame to the next below.
            Frame anew[3][2];
            for (int32_t eye = 0; eye < 3; eye++)
                for (int32_t mouth = 0; mouth < 2; mouth++)
                    anew[eye][mouth] = ComposeIntoCanvas(eye, mouth);
            for (auto& face : Faces) {
                ComposeFrame(face[0], face[1]);
                Frame pushed = ReadCanvas();
                const Frame& want = face[0] > 2 ? anew[0][0] : anew[face[0]][face[1]];
                ASSERT_EQ(pushed.px.size(), want.px.size());
                size_t differ = 0;
                int32_t worst = 0, at = -1;
                for (size_t i = 0; i < want.px.size(); i++)
                    if (pushed.px[i] != want.px[i]) {
                        differ++;
                        for (int32_t shift = 0; shift < 32; shift += 8) {
                            int32_t d = abs((int32_t)(pushed.px[i] >> shift & 0xFF) - (int32_t)(want.px[i] >> shift & 0xFF));
                            if (d > worst) {
                                worst = d;
                                at = (int32_t)i;
                            }
                        }
                    }
                EXPECT_EQ(differ, 0u) << "face " << face[0] << "," << face[1] << " round " << round
                                      << ": worst by " << worst << " at " << at % want.w << "," << at / want.w;
            }
            EXPECT_EQ(FacesKept(), 6) << "every face is shown again without drawing";
            // The same faces again in another colour: none of the kept ones
            // may show.
            SetClothTint(round == 0 ? 0x3050A0 : c.colour);
        }
    }
    S.Dpi = 96;
    SwitchModel(0);
    S.ClothColor = DefaultColour;
    SetClothTint(S.ClothColor);
}

// The alpha that start-up judges her visible picture by is the body
// picture's own: its face hole reads as transparent, her body as solid.
TEST_F(ModelChange, BodyAlphaIsThePicturesOwn) {
    for (int32_t model : {0, 1}) {
        SwitchModel(model);
        std::vector<uint8_t> alpha;
        SysPictureAlpha(S.BodyImage, &alpha);
        ASSERT_EQ(alpha.size(), (size_t)S.WindowWidth * S.WindowHeight) << "model " << model;
        int32_t hole = 0, solid = 0;
        for (int32_t y = 0; y < S.WindowHeight; y++)
            for (int32_t x = 0; x < S.WindowWidth; x++) {
                uint8_t a = alpha[(size_t)y * S.WindowWidth + x];
                bool inEyes = x >= S.EyePos.x && x < S.EyePos.x + S.EyeSize.w && y >= S.EyePos.y &&
                              y < S.EyePos.y + S.EyeSize.h;
                bool inMouth = x >= S.MouthPos.x && x < S.MouthPos.x + S.MouthSize.w &&
                               y >= S.MouthPos.y && y < S.MouthPos.y + S.MouthSize.h;
                if (inEyes || inMouth)
                    hole += a == 0;
                solid += a == 255;
            }
        EXPECT_EQ(hole, model == 0 ? 272 : 233) << "model " << model;
        EXPECT_GT(solid, 2000) << "model " << model;
    }
}

// The screen's pixels of a window, row by row.
static std::vector<uint32_t> OnScreen(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    int32_t width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC screen = GetDC(0), to = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(to, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    std::vector<uint32_t> px;
    if (dib != 0 && bits != 0) {
        HGDIOBJ before = SelectObject(to, dib);
        BitBlt(to, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        px.assign((const uint32_t*)bits, (const uint32_t*)bits + (size_t)width * height);
        for (uint32_t& v : px)
            v &= 0x00FFFFFF;
        SelectObject(to, before);
    }
    if (dib != 0)
        DeleteObject(dib);
    DeleteDC(to);
    ReleaseDC(0, screen);
    return px;
}

static LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// After a frame that only changed her face, the window takes only the
// rectangle round it and keeps the rest of its picture. What the screen
// then shows of her must be, to the pixel, what it shows of a second window
// of her size that takes the same canvas whole, through a blink and a word,
// after she was hidden and shown again, at 100 % and at 150 %.
TEST_F(ModelChange, AFaceAloneShowsAsTheWholeFrame) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = "NopiWholeFrame";
    RegisterClassA(&wc);
    static const int32_t Faces[][2] = {{1, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 1}, {0, 0}};
    for (int32_t dpi : {96, 144}) {
        SCOPED_TRACE(testing::Message() << "dpi " << dpi);
        S.Dpi = dpi;
        S.Model = 0;
        LoadModel(0);
        SetClothTint(S.ClothColor);
        SysMoveSizeWindow(MascotWindow, 200, 200, S.WindowWidth, S.WindowHeight);
        HWND her = RtWindow(MascotWindow);
        HWND whole = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, "",
                                     WS_POPUP, 200 + S.WindowWidth + 60, 200, S.WindowWidth, S.WindowHeight,
                                     0, 0, wc.hInstance, 0);
        ASSERT_NE(whole, (HWND)0);
        SIZE size = {S.WindowWidth, S.WindowHeight};
        POINT origin = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // The same canvas, whole, into the second window; then the screen
        // read until it shows that window's new frame and her window the same.
        std::vector<uint32_t> before = OnScreen(whole);
        auto Same = [&](const char* what) {
            UpdateLayeredWindow(whole, 0, 0, &size, (HDC)S.CanvasDC, &origin, 0, &blend, ULW_ALPHA);
            std::vector<uint32_t> a, b;
            for (int32_t tries = 0; tries < 500; tries++) {
                PumpMessages();
                a = OnScreen(her);
                b = OnScreen(whole);
                if (b != before && a == b)
                    break;
                Sleep(10);
            }
            ASSERT_EQ(a.size(), b.size()) << what;
            EXPECT_NE(b, before) << what << ": the whole frame never reached the screen";
            size_t differ = 0;
            int32_t worst = 0, at = -1;
            for (size_t i = 0; i < a.size(); i++)
                if (a[i] != b[i]) {
                    differ++;
                    for (int32_t shift = 0; shift < 24; shift += 8) {
                        int32_t d = abs((int32_t)(a[i] >> shift & 0xFF) - (int32_t)(b[i] >> shift & 0xFF));
                        if (d > worst) {
                            worst = d;
                            at = (int32_t)i;
                        }
                    }
                }
            EXPECT_EQ(differ, 0u) << what << ": worst by " << worst << " at " << at % S.WindowWidth << ","
                                  << at / S.WindowWidth;
            before = b;
        };
        // Every face composed once, each pushed whole; the last one on screen.
        for (int32_t face = 0; face < 6; face++)
            ComposeFrame(face / 2, face % 2);
        ShowWindow(whole, SW_SHOWNOACTIVATE);
        Same("composed");
        ASSERT_EQ(FacesKept(), 6);
        for (auto& face : Faces) {
            ComposeFrame(face[0], face[1]);
            Same(face[1] == 1 ? "a word" : "a blink");
        }
        ShowWindow(her, SW_HIDE);
        PumpMessages();
        ShowWindow(her, SW_SHOWNOACTIVATE);
        ComposeFrame(1, 0);
        Same("shown again");
        DestroyWindow(whole);
    }
    S.Dpi = 96;
    SwitchModel(0);
}
