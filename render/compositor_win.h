// The Win32 side of the compositor, beside render/render.h.
#pragma once

#include <windows.h>

#include <stdint.h>

// Draws one frame's layers onto the 32-bit canvas selected into dc: body,
// eye frame, mouth frame, then the cloth through TintMatrix, each source
// over what lies beneath, leaving premultiplied alpha. ComposeFrame uses it
// on its own canvas; tests use it on a canvas whose bits they read back.
void DrawMascotLayers(HDC dc, int32_t eye, int32_t mouth);
