// History deliveries through the posting table, the port queue and the screen behind it.
#include "fuzz_target.h"

WB_FUZZ_TARGET(fuzzentries::portHistory, fuzzentries::kMaxInput)
