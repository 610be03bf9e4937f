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

// The scale of a display of w x h pixels as Windows can give it: 100 % to
// 500 % (DEVICE_SCALE_FACTOR, shtypes.h, the largest it names; Display
// settings take custom scales from 100 to 500), and on a small display no
// more than leaves it the smallest desktop Windows 10 is made for, 800 x 600
// effective pixels either way round ("Windows 10 minimum hardware
// requirements", Display). Display settings stop there too: 1366 x 768 at
// 125 %, 1920 x 1080 at 175 %, 3840 x 2160 at 350 %. A registry value
// outside it (LogPixels) would make her and the dialogs as large as no
// screen is, or too small to see or take hold of. A dpi of 0 or less is one
// not read, and counts as 100 %; a size of 0 is a display not known, held
// to 500 % alone.
constexpr int32_t MaxDpi = 480;
constexpr int32_t LeastDesktopLong = 800, LeastDesktopShort = 600;

inline int32_t DpiTheDisplayCanHave(int32_t dpi, int32_t w, int32_t h) {
    if (dpi <= BaseDpi)
        return BaseDpi;
    int64_t most = MaxDpi;
    if (w > 0 && h > 0) {
        int64_t longSide = w > h ? w : h, shortSide = w > h ? h : w;
        int64_t byLong = longSide * BaseDpi / LeastDesktopLong, byShort = shortSide * BaseDpi / LeastDesktopShort;
        most = byLong < most ? byLong : most;
        most = byShort < most ? byShort : most;
        most = most < BaseDpi ? BaseDpi : most;
    }
    return dpi > most ? (int32_t)most : dpi;
}
