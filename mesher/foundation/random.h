#pragma once

#include <cstdint>

namespace tessara::mesher {

/// A 15-bit linear congruential generator. Each search makes its own, so that a mesh depends neither on the platform's
/// `rand` nor on what was meshed before.
class Random15 {
public:
    static constexpr int kMax = 32767;

    explicit Random15(std::uint32_t seed = 1) : state_(seed) {}

    /// In 0..kMax.
    int next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>(state_ >> 16) & kMax;
    }
    /// In [-1, 1].
    double nextSigned() { return 2.0 * next() / kMax - 1.0; }

private:
    std::uint32_t state_;
};

} // namespace tessara::mesher
