// The libraries that are not part of every process are loaded by hand from
// the system directory, so that a DLL planted beside the exe never loads.
#include "runtime/win32/rt.h"

#include "render/gdiplus_win.h"

#include <shellapi.h>

GdiplusApi Gdip;

HMODULE RtLoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, 0, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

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
    // GDI+ loads its picture codecs, windowscodecs.dll, itself, and under
    // Wine that DLL's own imports (the property system, propsys.dll) are
    // then looked for beside the exe first, whatever SetDefaultDllDirectories
    // said. Loaded from the system directory beforehand, its imports come
    // from there too, and GDI+ finds it already loaded. On Windows this only
    // loads a moment early what the first picture would load.
    RtLoadSystemLibrary(L"windowscodecs.dll");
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
              Resolve(m, "GdipBitmapLockBits", &api.BitmapLockBits) &&
              Resolve(m, "GdipBitmapUnlockBits", &api.BitmapUnlockBits) &&
              Resolve(m, "GdipDrawImageRectRect", &api.DrawImageRectRect);
    if (!ok) {
        FreeLibrary(m);
        return;
    }
    Gdip = api;   // the module stays loaded for the life of the process
}

typedef BOOL(WINAPI* ShellNotifyIconFn)(DWORD, NOTIFYICONDATAA*);

// The exe imports no shell32: an import is resolved before WinMain can set
// where DLLs may come from, and shell32's own imports would then be looked
// for beside the exe.
BOOL RtShellNotifyIcon(DWORD action, NOTIFYICONDATAA* data) {
    static ShellNotifyIconFn notify = 0;
    static int32_t tried = 0;
    if (!tried) {
        tried = 1;
        HMODULE m = RtLoadSystemLibrary(L"shell32.dll");
        if (m != 0)
            notify = (ShellNotifyIconFn)(void*)GetProcAddress(m, "Shell_NotifyIconA");
    }
    return notify != 0 ? notify(action, data) : FALSE;
}
