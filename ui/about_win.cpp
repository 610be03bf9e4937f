// The About window: her picture and one line with the version and a credit.
// It lives hidden from start-up to exit, because it also hosts the tray icon
// and owns the tray menu.
#include "ui/ui.h"

#include <string>

#include "app/state.h"
#include "runtime/win32/rt.h"

static const char Credit[] = "by the Nopi team, 2026";

static const ControlSpec AboutControls[] = {
    {AboutPicture, ControlPicture, 0, 0, 266, 105, ""},
    {AboutText, ControlTextCentred, 7, 85, 252, 14, ""},
};

static std::string AboutLine() { return std::string(S.AppVersion) + " " + Credit; }

void OpenAboutWindow() {
    std::string title = std::string("About ") + S.AppName;
    RtOpenWindow(AboutWindow, title.c_str(), 0, 0, 265, 102, WindowCaption | WindowCentred | WindowTool, -1);
    for (const ControlSpec& row : AboutControls)
        RtCreateControl(AboutWindow, row);
    RtSetPicture(AboutPicture, AboutImage);
    RtSetControlText(AboutText, AboutLine().c_str());

    // The line lies on the picture's band and is drawn on the band's colour.
    if (HDC dc = RtStartDrawing(AboutImage)) {
        COLORREF band = GetPixel(dc, AboutControls[1].x, AboutControls[1].y);
        RtStopDrawing(AboutImage);
        if (band != CLR_INVALID)
            RtSetTextBackground(AboutText, band);
    }
}
