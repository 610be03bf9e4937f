#include "render/render.h"

#include "base/state.h"

// Only the cloth's red channel reaches the screen: it becomes the chosen
// colour scaled by red / divisor, so a red equal to the divisor shows the
// colour itself, and alpha is scaled by the model's opacity.
void SetClothTint(int32_t colour) {
    uint32_t c = (uint32_t)colour;
    float divisor = (float)S.TintDivisor;
    S.TintMatrix[0] = (float)(c & 0xFF) / divisor;
    S.TintMatrix[1] = (float)((c >> 8) & 0xFF) / divisor;
    S.TintMatrix[2] = (float)((c >> 16) & 0xFF) / divisor;
    S.TintMatrix[18] = (float)S.ClothOpacity / 10.0f;
}
