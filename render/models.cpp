#include "render/render.h"

// Where each model's parts lie in her window and how her cloth is tinted.
const ModelConstants ModelTable[2] = {
    //  anchorOffset  clothPos   eyePos    mouthPos  divisor opacity
    {{2, 11},       {22, 27},  {45, 18}, {51, 27}, 100,    7},   // 0: kneels
    {{11, 27},      {37, 29},  {44, 15}, {51, 24}, 150,    5},   // 1: sits
};
