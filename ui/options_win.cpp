// The Options dialog.
#include "ui/ui.h"

#include "runtime/win32/rt.h"

void RunOptionsDialog() {}
