#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

// The pseudo-random source behind graphic, clone, action and page ids. Instances made without a
// seed share one generator for the process, seeded once: making a graphic or an id generator costs
// no system entropy and no generator state. A seeded instance keeps its own stream. Tests replace
// the source of every instance at once.
class WbRandom {
public:
    WbRandom();
    explicit WbRandom(std::uint64_t seed);
    ~WbRandom();
    // A copy of a seeded instance continues the same stream on its own.
    WbRandom(const WbRandom& other);
    WbRandom& operator=(const WbRandom& other);
    WbRandom(WbRandom&&) noexcept = default;
    WbRandom& operator=(WbRandom&&) noexcept = default;

    // A number uniform in [0, bound); 0 when bound <= 0. GUI thread only for the shared source.
    [[nodiscard]] int nextInt(int bound) const;

    // The process-wide instance.
    [[nodiscard]] static const WbRandom& shared();

    // While set, every instance answers nextInt(bound) with source(bound) (taken modulo bound
    // when out of range). A null function restores the generators.
    static void setSourceForTest(std::function<int(int bound)> source);
    static void resetForTest();

private:
    std::unique_ptr<std::mt19937_64> own_;  // null: the shared generator
};
