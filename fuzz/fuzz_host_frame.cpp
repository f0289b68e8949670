// The bytes a host writes, through the local socket channel, the frame codec and the plugin.
#include "fuzz_target.h"

WB_FUZZ_TARGET(fuzzentries::hostFrame, fuzzentries::kMaxInput)
