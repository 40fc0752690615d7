#include "mesher/foundation/least_squ_fit.h"

#include "mesher/foundation/dense.h"

#include <vector>

namespace tessara::mesher {
namespace {

/// The columns 1, x, y and z of the shifted points.
std::vector<double> designMatrix(std::span<const Point3* const> points) {
    const std::size_t count = points.size();
    std::vector<double> design(4 * count, 1.0);
    double shift = 0.001;
    for (std::size_t i = 0; i < count; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            shift = -shift;
            design[i + (axis + 1) * count] = static_cast<double>(i) * shift + points[i]->component(axis);
        }
    return design;
}

} // namespace

Status LeastSquFit::fit(std::span<const Point3* const> points, std::span<const double> values) {
    const int count = static_cast<int>(points.size());
    if (count < kTerms)
        return Status::Failed;

    // The normal equations X^T X c = X^T y.
    const std::vector<double> design = designMatrix(points);
    std::array<double, kTerms*(kTerms + 1)> system{};
    const Doubles solution = Doubles(system).last(kTerms);
    matMulTransposedA(design, design, system, count, count, kTerms, kTerms, kTerms, count);
    matTransposedVec(design, values.first(count), solution);
    if (!solveByElimination(system, kTerms, 1))
        return fail(" least square fit ", 0, " Fitting error ");
    vecCopy(solution, coefficients_);
    return Status::Ok;
}

Status LeastSquFit::fitFromAddresses(std::span<const std::uintptr_t> addresses, std::span<const double> values) {
    if (addresses.empty())
        return Status::Ok;
    std::vector<const Point3*> points;
    try {
        points.reserve(addresses.size());
    } catch (const std::bad_alloc&) {
        return fail(" least square fit ", 0, " Fitting error ");
    }
    for (const std::uintptr_t address : addresses)
        points.push_back(reinterpret_cast<const Point3*>(address));
    TS_TRY(fit(points, values));
    return Status::Ok;
}

} // namespace tessara::mesher
