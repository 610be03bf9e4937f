// The libraries that are not part of every process are loaded by hand from
// the system directory, so that a DLL planted beside the exe never loads.
#include "runtime/win32/rt.h"
