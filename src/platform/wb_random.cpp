#include "platform/wb_random.h"

namespace {
std::function<int(int)>& overrideSource() {
    static std::function<int(int)> source;
    return source;
}
}  // namespace

WbRandom::WbRandom() : engine_(std::random_device{}()) {}

WbRandom::WbRandom(std::uint64_t seed) : engine_(seed) {}

int WbRandom::nextInt(int bound) {
    if (bound <= 0) {
        return 0;
    }
    if (const auto& source = overrideSource()) {
        int v = source(bound) % bound;
        return v < 0 ? v + bound : v;
    }
    std::uniform_int_distribution<int> dist(0, bound - 1);
    return dist(engine_);
}

void WbRandom::setSourceForTest(std::function<int(int)> source) { overrideSource() = std::move(source); }

void WbRandom::resetForTest() { overrideSource() = nullptr; }
