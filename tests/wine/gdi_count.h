// Live GDI objects of this process, for the tests that show a loop leaves
// none behind.
#pragma once

#include <windows.h>

#include <stdint.h>

// Wine answers GetGuiResources with 0; there a handle's low word alone finds
// its entry, so count the live ones.
inline int32_t GdiObjects() {
    int32_t n = (int32_t)GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (n != 0)
        return n;
    for (ULONG_PTR i = 1; i < 65536; i++)
        if (GetObjectType((HGDIOBJ)i) != 0)
            n++;
    return n;
}
