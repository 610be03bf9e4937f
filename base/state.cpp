#include "base/state.h"

// Zero-filled by the loader before anything runs, as start-up requires.
MascotState S;
