#pragma once

// What the benchmark's own process holds, as the memory benchmarks count it (Linux, glibc).
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// Heap bytes in use, blocks the allocator maps on their own (long lists) included: unlike the
// resident set it does not hide allocations in memory that earlier benchmarks freed, and unlike the
// arena's figure alone it does not depend on whether an earlier benchmark left room for a long list.
inline long heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:").
inline long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The peak resident set starts again from the current one.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace bench
