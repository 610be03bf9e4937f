// Lengths at a display's scale. Her pictures, her geometry and the dialogs
// are laid out for 96 dots per inch, 100 %; on a display of `dpi` every
// length is dpi / 96 times as long, rounded to the nearest pixel with
// halves away from zero, so that she is the same size in inches on every
// display and a length and its negative scale alike.
#pragma once

#include <stdint.h>

constexpr int32_t BaseDpi = 96;

// A dpi of 0 or less is one not read yet, and counts as 100 %.
inline int32_t ScaleBy(int32_t length, int32_t dpi) {
    if (dpi <= 0)
        dpi = BaseDpi;
    int64_t twice = (int64_t)length * dpi * 2;
    int64_t q = (twice >= 0 ? twice + BaseDpi : twice - BaseDpi) / (2 * BaseDpi);
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : (int32_t)q;
}
