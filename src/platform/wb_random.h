#pragma once

#include <cstdint>
#include <functional>
#include <random>

// The pseudo-random generator behind graphic, clone, action and page ids. Each owner keeps its
// own instance (seeded from the system); tests replace the source of every instance at once.
class WbRandom {
public:
    WbRandom();
    explicit WbRandom(std::uint64_t seed);

    // A number uniform in [0, bound); 0 when bound <= 0.
    [[nodiscard]] int nextInt(int bound);

    // While set, every instance answers nextInt(bound) with source(bound) (taken modulo bound
    // when out of range). A null function restores the generators.
    static void setSourceForTest(std::function<int(int bound)> source);
    static void resetForTest();

private:
    std::mt19937_64 engine_;
};
