#pragma once

#include "mesher/foundation/vector3.h"

#include <random>

namespace tessara::testing {

/// The same sequence on every run and with every standard library.
class RandomSource {
public:
    int below(int limit) { return static_cast<int>(engine_() % limit); }
    double between(double low, double high) { return low + (high - low) * std::ldexp(engine_(), -32); }
    mesher::Point3 point(double low, double high) {
        return {between(low, high), between(low, high), between(low, high)};
    }
    mesher::Vector3 vector(double reach) { return asVector3(point(-reach, reach)); }

private:
    std::mt19937 engine_;
};

} // namespace tessara::testing
