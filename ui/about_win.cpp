// The About window: her picture and one line with the version and a credit.
#include "ui/ui.h"

#include <string>

#include "app/state.h"
#include "runtime/win32/rt.h"

void OpenAboutWindow() {
    std::string title = std::string("About ") + S.AppName;
    RtOpenWindow(AboutWindow, title.c_str(), 0, 0, 265, 102, WindowCaption | WindowCentred | WindowTool, -1);
}
