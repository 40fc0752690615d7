#include "mesher/geometry/cubic_interpolation.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tessara::mesher {
namespace {

constexpr int kDegree = 3;

KnotVector fillKnots(std::span<const CurvePoint> samples, int order) {
    KnotVector knots{order, std::vector<double>(order - 1, samples.front().t)};
    for (const CurvePoint& sample : samples)
        knots.values.push_back(sample.t);
    knots.values.insert(knots.values.end(), order - 1, samples.back().t);
    return knots;
}

/// The four basis functions that do not vanish on the span of u; the last knot belongs to the last span.
Status cubicBasis(const KnotVector& knots, double u, std::array<double, kDegree + 1>& basis) {
    const std::vector<double>& t = knots.values;
    if (!(u >= knots.first()))
        return fail();
    const auto span = std::upper_bound(t.begin() + knots.order, t.begin() + knots.poleCount(), u) - t.begin() - 1;
    basis = {1.0};
    for (int degree = 1; degree <= kDegree; ++degree) {
        double carried = 0.0;
        for (int r = 0; r < degree; ++r) {
            const double right = t[span + r + 1] - u;
            const double left = u - t[span + r + 1 - degree];
            if (right + left == 0.0)
                return fail();
            const double share = basis[r] / (right + left);
            basis[r] = carried + right * share;
            carried = left * share;
        }
        basis[degree] = carried;
    }
    return Status::Ok;
}

/// The two control points at each end follow from the tangents. Every interior sample i gives the equation
/// a P[i] + b P[i+1] + c P[i+2] = Q[i]; the system is tridiagonal and totally positive, so it needs no pivoting.
Status solveInterpolation(std::span<const CurvePoint> samples, const Vector3& startTangent, const Vector3& endTangent,
                          const KnotVector& knots, std::vector<Vector3>& poles) {
    const std::size_t n = samples.size();
    const auto q = [&](std::size_t i) { return asVector3(samples[i].point); };
    poles.resize(n + 2);
    poles[0] = q(0);
    poles[1] = q(0) + startTangent * ((q(1) - q(0)).length() / kDegree);
    poles[n] = q(n - 1) - endTangent * ((q(n - 1) - q(n - 2)).length() / kDegree);
    poles[n + 1] = q(n - 1);

    // After elimination, P[j] = poles[j] - upper[j] P[j+1].
    std::vector<double> upper(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        std::array<double, kDegree + 1> basis;
        TS_TRY(cubicBasis(knots, samples[i].t, basis));
        const double pivot = basis[1] - basis[0] * upper[i];
        if (pivot == 0.0)
            return fail();
        poles[i + 1] = (q(i) - poles[i] * basis[0]) / pivot;
        upper[i + 1] = basis[2] / pivot;
    }
    for (std::size_t j = n - 1; j >= 2; --j)
        poles[j] -= poles[j + 1] * upper[j];
    return Status::Ok;
}

} // namespace

Status interpolateCubic(std::span<const CurvePoint> samples, const Vector3& startTangent, const Vector3& endTangent,
                        ControlCurve& cubic) {
    if (samples.size() < kDegree)
        return fail();
    cubic = {};
    cubic.knots = fillKnots(samples, kDegree + 1);
    std::vector<Vector3> poles;
    TS_TRY(solveInterpolation(samples, startTangent, endTangent, cubic.knots, poles));
    for (const Vector3& pole : poles)
        cubic.poles.push_back(Homogeneous::weighted(asPoint3(pole)));
    return Status::Ok;
}

} // namespace tessara::mesher
