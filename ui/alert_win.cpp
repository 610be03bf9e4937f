// The Alert dialog.
#include "ui/ui.h"

#include "runtime/win32/rt.h"

void RunAlertDialog() {}
