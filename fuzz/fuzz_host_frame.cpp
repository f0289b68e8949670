// The bytes a host writes, through the line reader, the frame codec and the plugin.
#include "fuzz_target.h"

// Frames carry texts of any length (a snapshot background among them); a megabyte reaches the caps.
WB_FUZZ_TARGET(fuzzentries::hostFrame, std::size_t(1) << 20)
