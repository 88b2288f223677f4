// CP437 lives in platform/cp437.h (the data set needs it without the
// terminal); this header keeps code written before the move compiling.
#pragma once
#include "platform/cp437.h"
