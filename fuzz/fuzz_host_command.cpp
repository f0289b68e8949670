// Host commands carried out on a real window.
#include "fuzz_target.h"

WB_FUZZ_TARGET(fuzzentries::hostCommand, fuzzentries::kMaxInput)
