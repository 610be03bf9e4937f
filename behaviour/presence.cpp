#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

void StepClock() {}
void StepPresence() {}
void StepAlarm() {}
int32_t TalkIntervalFor(int32_t voiceDist) { return (voiceDist + 1) * 5000; }
