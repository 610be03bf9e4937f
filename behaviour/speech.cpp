#include "behaviour/behaviour.h"

#include "app/state.h"
#include "runtime/sys.h"

const int32_t ChoiceSound[8] = {9, 7, 8, 6, 11, 10, 12, 5};

void StepSpeech() {}
