// The About window: her picture and one line with the version and a credit.
// It lives hidden from start-up to exit, because it also hosts the tray icon
// and owns the tray menu.
#include "ui/ui.h"

#include <string>

#include "base/state.h"
#include "runtime/sys.h"

static const char Credit[] = "by the Nopi team, 2026";

static const ControlRow AboutControls[] = {
    {AboutPicture, ControlPicture, 0, 0, 266, 105, ""},
    {AboutText, ControlTextCentred, 7, 85, 252, 14, ""},
};

static std::string AboutLine() { return std::string(S.AppVersion) + " " + Credit; }

void OpenAboutWindow() {
    std::string title = std::string("About ") + S.AppName;
    SysOpenWindow(AboutWindow, title.c_str(), 0, 0, 265, 102,
                  WindowCaption | WindowCentred | WindowTool | WindowScaled, -1);
    for (const ControlRow& row : AboutControls)
        SysCreateControl(AboutWindow, row);
    SysSetPicture(AboutPicture, AboutImage);
    SysSetControlText(AboutText, AboutLine().c_str());

    // The line lies on the picture's band and is drawn on the band's colour.
    if (ContextRef dc = SysStartDrawing(AboutImage)) {
        int32_t band = SysContextPixel(dc, AboutControls[1].x, AboutControls[1].y);
        SysStopDrawing(AboutImage);
        if (band >= 0)
            SysSetTextBackground(AboutText, band);
    }
}
