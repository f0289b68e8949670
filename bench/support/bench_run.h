#pragma once

#include <cstdlib>
#include <cstring>

namespace bench {

// WB_BENCH_SHORT=1 (bench/run-short, CI) asks for a brief run: the largest sizes are left out.
inline bool shortRun() {
    const char* value = std::getenv("WB_BENCH_SHORT");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace bench
