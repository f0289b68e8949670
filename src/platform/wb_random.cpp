/*
 * Draws bounded integers from the first of three places that applies: a replacement function set
 * for tests, the instance's own seeded engine, or one engine shared by the process. The last two
 * statics live inside functions, so each is built on first use.
 */
#include "platform/wb_random.h"

namespace {
std::function<int(int)>& overrideSource() {
    static std::function<int(int)> source;
    return source;
}

std::mt19937_64& sharedEngine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
}  // namespace

WbRandom::WbRandom() = default;

WbRandom::WbRandom(std::uint64_t seed) : own_(std::make_unique<std::mt19937_64>(seed)) {}

WbRandom::~WbRandom() = default;

WbRandom::WbRandom(const WbRandom& other)
    : own_(other.own_ ? std::make_unique<std::mt19937_64>(*other.own_) : nullptr) {}

WbRandom& WbRandom::operator=(const WbRandom& other) {
    if (this != &other) own_ = other.own_ ? std::make_unique<std::mt19937_64>(*other.own_) : nullptr;
    return *this;
}

const WbRandom& WbRandom::shared() {
    static const WbRandom instance;
    return instance;
}

int WbRandom::nextInt(int bound) const {
    if (bound <= 0) {
        return 0;
    }
    if (const auto& source = overrideSource()) {
        // The remainder keeps the sign of the source's value, so a negative one is shifted into
        // range: with bound 10, -3 gives 7 and 23 gives 3.
        int v = source(bound) % bound;
        return v < 0 ? v + bound : v;
    }
    std::uniform_int_distribution<int> dist(0, bound - 1);
    return dist(own_ ? *own_ : sharedEngine());
}

void WbRandom::setSourceForTest(std::function<int(int)> source) { overrideSource() = std::move(source); }

void WbRandom::resetForTest() { overrideSource() = nullptr; }
