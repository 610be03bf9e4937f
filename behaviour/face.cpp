#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

void StepLipSync() {}
void StepBlink() {}
