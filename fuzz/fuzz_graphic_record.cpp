/*
 * Feeds libFuzzer's inputs to the graphicRecord entry under an offscreen Qt application.
 */
#include "fuzz_target.h"

WB_FUZZ_TARGET(fuzzentries::graphicRecord)
