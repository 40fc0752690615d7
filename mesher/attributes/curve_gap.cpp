/*
 * Estimates how far one curve strays from another by projecting four sample points, and stops at
 * the first failure.
 */
#include "mesher/attributes/curve_gap.h"

#include <algorithm>

namespace tessara::mesher {

Status sampledSquaredGap(const Curve& sampled, int firstFifth, const Curve& other, double& largest) {
    constexpr int kSamples = 4;
    const Interval range = sampled.range();
    const double step = range.span() * 0.2;
    largest = 0.0;
    double guess = noStartParameter;
    // Over a range of 0 to 10, a first fifth of 1 samples 2, 4, 6 and 8.
    for (int i = firstFifth; i < firstFifth + kSamples; ++i) {
        Point3 sample;
        TS_TRY(sampled.evaluate(range.min + i * step, sample));
        CurvePoint nearest;
        TS_TRY(other.project(sample, guess, nearest));
        largest = std::max(largest, sample.squaredDistance(nearest.point));
        guess = nearest.t;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
