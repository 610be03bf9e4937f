// The libraries that are not part of every process are loaded by hand from
// the system directory, so that a DLL planted beside the exe never loads.
#include "runtime/win32/rt.h"

#include "render/gdiplus_win.h"

GdiplusApi Gdip;

// Casts a resolved entry to the type of the slot it fills.
template <typename F>
static bool Resolve(HMODULE module, const char* name, F* slot) {
    *slot = (F)(void*)GetProcAddress(module, name);
    return *slot != 0;
}

void LoadGdiplus() {
    static int32_t tried = 0;
    if (tried)
        return;
    tried = 1;
    HMODULE m = RtLoadSystemLibrary(L"gdiplus.dll");
    if (m == 0)
        return;
    GdiplusApi api = {};
    bool ok = Resolve(m, "GdiplusStartup", &api.Startup) &&
              Resolve(m, "GdiplusShutdown", &api.Shutdown) &&
              Resolve(m, "GdipCreateBitmapFromStream", &api.CreateBitmapFromStream) &&
              Resolve(m, "GdipGetImageWidth", &api.GetImageWidth) &&
              Resolve(m, "GdipGetImageHeight", &api.GetImageHeight) &&
              Resolve(m, "GdipDisposeImage", &api.DisposeImage) &&
              Resolve(m, "GdipCreateFromHDC", &api.CreateFromHDC) &&
              Resolve(m, "GdipDeleteGraphics", &api.DeleteGraphics) &&
              Resolve(m, "GdipDrawImageRectI", &api.DrawImageRectI) &&
              Resolve(m, "GdipCreateImageAttributes", &api.CreateImageAttributes) &&
              Resolve(m, "GdipSetImageAttributesColorMatrix", &api.SetImageAttributesColorMatrix) &&
              Resolve(m, "GdipDisposeImageAttributes", &api.DisposeImageAttributes) &&
              Resolve(m, "GdipDrawImageRectRect", &api.DrawImageRectRect);
    if (!ok) {
        FreeLibrary(m);
        return;
    }
    Gdip = api;   // the module stays loaded for the life of the process
}
