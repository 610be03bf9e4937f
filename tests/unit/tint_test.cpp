#include <gtest/gtest.h>

#include <string.h>

#include "base/state.h"
#include "render/render.h"

// SetClothTint writes red-to-red, red-to-green, red-to-blue and
// alpha-to-alpha and nothing else; every other element keeps what it held.
TEST(ClothTint, MatrixFromColourAndModel) {
    struct Case {
        int32_t colour;
        int32_t model;
        float red, green, blue, alpha;
    } cases[] = {
        {10843246, 0, 1.1f, 1.16f, 1.65f, 0.7f},               // default colour, kneels
        {10843246, 1, 0.7333f, 0.7733f, 1.1f, 0.5f},           // default colour, sits
        {(int32_t)0xFFA5746E, 1, 0.7333f, 0.7733f, 1.1f, 0.5f},// top byte ignored
        {0x7FA5746E, 0, 1.1f, 1.16f, 1.65f, 0.7f},             // so is a partial one
        {0x00FFFFFF, 0, 2.55f, 2.55f, 2.55f, 0.7f},            // white: red 100 and up saturates
        {0, 0, 0, 0, 0, 0.7f},                                 // black keeps the opacity
        {0, 1, 0, 0, 0, 0.5f},
        {0x00FF0000, 1, 0, 0, 1.7f, 0.5f},                     // blue lands in blue only
        {0x000000FF, 1, 1.7f, 0, 0, 0.5f},                     // red in red only
        {0x0000FF00, 0, 0, 2.55f, 0, 0.7f},                    // green in green only
        {0x00969696, 1, 1.0f, 1.0f, 1.0f, 0.5f},               // red = divisor: the colour itself
    };
    for (auto& c : cases) {
        memset(&S, 0, sizeof S);
        for (float& e : S.TintMatrix)
            e = -9.0f;
        S.TintDivisor = ModelTable[c.model].tintDivisor;
        S.ClothOpacity = ModelTable[c.model].clothOpacity;
        SetClothTint(c.colour);
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << c.colour << " model " << c.model);
        // The figures are rounded to four places; the quotients are exact
        // to single precision.
        EXPECT_NEAR(S.TintMatrix[0], c.red, 5e-5);
        EXPECT_NEAR(S.TintMatrix[1], c.green, 5e-5);
        EXPECT_NEAR(S.TintMatrix[2], c.blue, 5e-5);
        EXPECT_NEAR(S.TintMatrix[18], c.alpha, 1e-7);
        uint32_t u = (uint32_t)c.colour;
        float d = (float)S.TintDivisor;
        EXPECT_EQ(S.TintMatrix[0], (float)(u & 0xFF) / d);
        EXPECT_EQ(S.TintMatrix[1], (float)((u >> 8) & 0xFF) / d);
        EXPECT_EQ(S.TintMatrix[2], (float)((u >> 16) & 0xFF) / d);
        for (int i = 0; i < 25; i++)
            if (i != 0 && i != 1 && i != 2 && i != 18)
                EXPECT_EQ(S.TintMatrix[i], -9.0f) << "element " << i;
    }
}
