// History deliveries through the port reader and the dispatch behind it.
#include "fuzz_target.h"

WB_FUZZ_TARGET(fuzzentries::portHistory, fuzzentries::kMaxInput)
