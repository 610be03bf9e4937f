// The composed canvas against the layering rules: the body's premultiplied
// pixels, the opaque eye and mouth frames in their rectangles, and the cloth
// tinted to min(255, red x C / divisor) with alpha x opacity / 10, source
// over what lies beneath. Expected pixels are computed from the pictures as
// GDI+ decoded them.
#include "tests/wine/render_support.h"

#include <math.h>

#include <algorithm>

// Premultiplied, in exact arithmetic.
struct Px {
    double b, g, r, a;
};

static Px Premultiplied(Rgba s) {
    double k = s.a / 255.0;
    return Px{s.b * k, s.g * k, s.r * k, (double)s.a};
}

static Px Over(Px src, Px dst) {
    double k = 1.0 - src.a / 255.0;
    return Px{src.b + dst.b * k, src.g + dst.g * k, src.r + dst.r * k, src.a + dst.a * k};
}

static Px TintedCloth(Rgba cloth, int32_t colour) {
    double d = S.TintDivisor;
    double r = std::min(255.0, cloth.r * (colour & 0xFF) / d);
    double g = std::min(255.0, cloth.r * ((colour >> 8) & 0xFF) / d);
    double b = std::min(255.0, cloth.r * ((colour >> 16) & 0xFF) / d);
    double alpha = cloth.a * S.ClothOpacity / 10.0;
    double k = alpha / 255.0;
    return Px{b * k, g * k, r * k, alpha};
}

static bool Inside(int32_t x, int32_t y, PointI pos, SizeI size) {
    return x >= pos.x && y >= pos.y && x < pos.x + size.w && y < pos.y + size.h;
}

// What the canvas must hold at (x, y): the layers in the order they are drawn.
static Px ExpectedAt(int32_t x, int32_t y, int32_t eye, int32_t mouth, int32_t colour) {
    Px p = Premultiplied(PicturePixel(S.BodyImage, x, y));
    if (Inside(x, y, S.EyePos, S.EyeSize))
        p = Over(Premultiplied(PicturePixel(S.EyeImages[eye], x - S.EyePos.x, y - S.EyePos.y)), p);
    if (Inside(x, y, S.MouthPos, S.MouthSize))
        p = Over(Premultiplied(PicturePixel(S.MouthImages[mouth], x - S.MouthPos.x, y - S.MouthPos.y)), p);
    if (Inside(x, y, S.ClothPos, S.ClothSize))
        p = Over(TintedCloth(PicturePixel(S.ClothImage, x - S.ClothPos.x, y - S.ClothPos.y), colour), p);
    return p;
}

struct Deviation {
    double worst = 0;
    int32_t x = -1, y = -1;
    int32_t outsideTolerance = 0;
};

// GDI+ keeps 8-bit channels between the steps and truncates: the colour
// matrix's output, the cloth's scaled alpha and the premultiplied colour
// each lose up to one step, and the blend rounds once more. Everything else
// (the opaque face frames, the pixels nothing is drawn over) matches
// exactly, which the checks below ask for separately.
static const double Tolerance = 3.0;

static Deviation Compare(const Frame& f, int32_t eye, int32_t mouth, int32_t colour) {
    Deviation d;
    for (int32_t y = 0; y < f.h; y++)
        for (int32_t x = 0; x < f.w; x++) {
            Px e = ExpectedAt(x, y, eye, mouth, colour);
            Rgba got = f.at(x, y);
            double worst = std::max({fabs(got.b - e.b), fabs(got.g - e.g), fabs(got.r - e.r),
                                     fabs(got.a - e.a)});
            if (worst > Tolerance)
                d.outsideTolerance++;
            if (worst > d.worst) {
                d.worst = worst;
                d.x = x;
                d.y = y;
            }
        }
    return d;
}

static void UseModel(int32_t model, int32_t colour, int32_t dpi = 96) {
    S.Dpi = dpi;
    S.Model = model;
    LoadModel(model);
    S.ClothColor = colour;
    SetClothTint(colour);
}

class Compose : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StartForDrawing();
        LoadModel(0);
        OpenLayeredMascot(100, 100);
    }
};

// The real pictures of both models, every pixel of the frame: at 100 % the
// 1x set, at 200 % the 2x set, each composed at its own size by the same
// rules (at 200 % her geometry is the 2x set's own).
TEST_F(Compose, FrameFollowsTheLayersForBothModels) {
    struct Case {
        int32_t model, eye, mouth, colour, dpi;
    } cases[] = {
        {0, 0, 0, 10843246, 96},    // default colour, eyes open, mouth closed
        {0, 1, 1, 0x00FFFFFF, 96},  // white: every cloth red of 100 and more saturates
        {0, 2, 0, 0, 96},           // black: the shirt darkened by 70 %
        {0, 2, 1, 0x000080FF, 96},  // orange
        {1, 0, 1, 10843246, 96},
        {1, 1, 0, 0x00FFFFFF, 96},
        {1, 2, 1, 0, 96},           // black at 50 %
        {1, 0, 0, 0x00FF4010, 96},  // a blue
        {0, 0, 0, 10843246, 192},   // the 2x set, pixel for pixel
        {0, 2, 1, 0x000080FF, 192},
        {1, 1, 0, 0x00FFFFFF, 192},
        {1, 0, 1, 0, 192},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " eye " << c.eye << " mouth "
                                        << c.mouth << " colour " << c.colour << " dpi " << c.dpi);
        UseModel(c.model, c.colour, c.dpi);
        Frame f = ComposeIntoCanvas(c.eye, c.mouth);
        ASSERT_EQ(f.w, S.WindowWidth);
        ASSERT_EQ(f.h, S.WindowHeight);
        Deviation d = Compare(f, c.eye, c.mouth, c.colour);
        EXPECT_EQ(d.outsideTolerance, 0) << "worst " << d.worst << " at " << d.x << "," << d.y;

        // The face frames fill their rectangles exactly: opaque pictures
        // over the body's hole, and no cloth over them.
        for (int32_t y = 0; y < S.EyeSize.h; y++)
            for (int32_t x = 0; x < S.EyeSize.w; x++) {
                Rgba want = PicturePixel(S.EyeImages[c.eye], x, y);
                Rgba got = f.at(S.EyePos.x + x, S.EyePos.y + y);
                ASSERT_EQ(got.a, 255) << "eye " << x << "," << y;
                ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                    << "eye " << x << "," << y;
            }
        for (int32_t y = 0; y < S.MouthSize.h; y++)
            for (int32_t x = 0; x < S.MouthSize.w; x++) {
                Rgba want = PicturePixel(S.MouthImages[c.mouth], x, y);
                Rgba got = f.at(S.MouthPos.x + x, S.MouthPos.y + y);
                ASSERT_EQ(got.a, 255) << "mouth " << x << "," << y;
                ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
                    << "mouth " << x << "," << y;
            }
    }
}

// Nothing of the frame is see-through where her face is, whichever frames,
// also where the frame is scaled as a whole (125 %, 150 %, 250 %).
TEST_F(Compose, NoHoleInTheFace) {
    struct Case {
        int32_t model, dpi;
    } cases[] = {{0, 96}, {1, 96}, {0, 120}, {1, 144}, {0, 144}, {1, 192}, {0, 240}, {1, 240}};
    for (auto& c : cases) {
        UseModel(c.model, 10843246, c.dpi);
        for (int32_t eye = 0; eye < 3; eye++)
            for (int32_t mouth = 0; mouth < 2; mouth++) {
                Frame f = ComposeIntoCanvas(eye, mouth);
                int32_t holes = 0;
                for (int32_t y = 0; y < f.h; y++)
                    for (int32_t x = 0; x < f.w; x++)
                        if ((Inside(x, y, S.EyePos, S.EyeSize) ||
                             Inside(x, y, S.MouthPos, S.MouthSize)) &&
                            f.at(x, y).a != 255)
                            holes++;
                EXPECT_EQ(holes, 0) << "model " << c.model << " at " << c.dpi << " dpi, eye " << eye
                                    << " mouth " << mouth;
            }
    }
    UseModel(0, 10843246);
}

// A cloth of chosen reds and alphas (green and blue scrambled), laid over
// the body: every pixel of it follows the tint formula.
TEST_F(Compose, ClothPixelsOfChosenRedAndAlpha) {
    static const int32_t Reds[] = {0, 1, 37, 99, 100, 101, 146, 150, 151, 181, 220, 255};
    static const int32_t Alphas[] = {0, 1, 64, 127, 128, 200, 254, 255};
    struct Case {
        int32_t model, colour;
    } cases[] = {
        {0, 10843246},    // factors 1.1, 1.16, 1.65 and 0.7
        {1, 10843246},    // factors 0.7333, 0.7733, 1.1 and 0.5
        {0, 0x00FFFFFF},  // red 100 and up: white
        {1, 0x00FFFFFF},  // red 150 and up: white
        {0, 0},           // black
        {1, 0},
        {1, 0x00969696},  // red 150 gives exactly (150, 150, 150)
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " colour " << c.colour);
        UseModel(c.model, c.colour);
        GpImage* real = S.ClothImage;
        GpImage* made = 0;
        ASSERT_EQ(TG.CreateBitmap(S.ClothSize.w, S.ClothSize.h, 0, PixelFormat32bppARGB, 0, &made), 0);
        for (int32_t y = 0; y < S.ClothSize.h; y++)
            for (int32_t x = 0; x < S.ClothSize.w; x++) {
                uint32_t r = Reds[x % 12], a = Alphas[y % 8];
                uint32_t g = (x * 37 + y * 11) & 0xFF, b = (x * y * 5) & 0xFF;
                TG.SetPixel(made, x, y, (a << 24) | (r << 16) | (g << 8) | b);
            }
        S.ClothImage = made;
        Frame f = ComposeIntoCanvas(0, 0);
        Deviation d = Compare(f, 0, 0, c.colour);
        EXPECT_EQ(d.outsideTolerance, 0) << "worst " << d.worst << " at " << d.x << "," << d.y;

        // Where the tinted colour saturates over an opaque shirt pixel the
        // result is at least the tint's share of white.
        if (c.colour == 0x00FFFFFF)
            for (int32_t y = 0; y < S.ClothSize.h; y++)
                for (int32_t x = 0; x < S.ClothSize.w; x++) {
                    int32_t cx = S.ClothPos.x + x, cy = S.ClothPos.y + y;
                    if (Reds[x % 12] < S.TintDivisor || Alphas[y % 8] != 255 ||
                        PicturePixel(S.BodyImage, cx, cy).a != 255 ||
                        Inside(cx, cy, S.EyePos, S.EyeSize) || Inside(cx, cy, S.MouthPos, S.MouthSize))
                        continue;
                    Rgba got = f.at(cx, cy);
                    int32_t least = 255 * S.ClothOpacity / 10 - 1;
                    ASSERT_TRUE(got.r >= least && got.g >= least && got.b >= least)
                        << cx << "," << cy;
                }
        S.ClothImage = real;
        Gdip.DisposeImage(made);
    }
}

// The top byte of the colour and the cloth's green and blue never reach the
// screen: the frames are identical bit for bit.
TEST_F(Compose, TopByteAndClothGreenBlueChangeNothing) {
    for (int32_t model : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        UseModel(model, 10843246);
        Frame plain = ComposeIntoCanvas(0, 0);
        ASSERT_FALSE(plain.px.empty());

        for (uint32_t top : {0xFF000000u, 0x01000000u, 0x80000000u}) {
            SetClothTint((int32_t)(top | 10843246));
            EXPECT_TRUE(ComposeIntoCanvas(0, 0).px == plain.px) << std::hex << top;
        }

        SetClothTint(10843246);
        GpImage* real = S.ClothImage;
        GpImage* recoloured = 0;
        ASSERT_EQ(TG.CloneImage(real, &recoloured), 0);
        for (int32_t y = 0; y < S.ClothSize.h; y++)
            for (int32_t x = 0; x < S.ClothSize.w; x++) {
                DWORD v = 0;
                TG.GetPixel(real, x, y, &v);
                DWORD g = 255 - ((v >> 8) & 0xFF), b = (DWORD)(x * 9 + y * 3) & 0xFF;
                TG.SetPixel(recoloured, x, y, (v & 0xFFFF0000u) | (g << 8) | b);
            }
        S.ClothImage = recoloured;
        EXPECT_TRUE(ComposeIntoCanvas(0, 0).px == plain.px) << "cloth recoloured";
        S.ClothImage = real;
        Gdip.DisposeImage(recoloured);
    }
}
