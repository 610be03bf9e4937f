// Reads the string fields of a file's version resource.
#include "ui/ui.h"

#include "runtime/win32/rt.h"

std::string ReadVersionInfo(const char*, uint32_t, int32_t) { return std::string(); }
