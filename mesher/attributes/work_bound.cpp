#include "mesher/attributes/work_bound.h"

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"
#include "mesher/geometry/curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace tessara::mesher {

namespace {

/// Chords along each edge. A full circle in 64 of them encloses 0.16 % less than the circle.
constexpr int kChordsPerEdge = 64;
/// The triangles of a face are larger on average than the equilateral one whose sides are the element size: on the
/// 46 test parts, by up to 1.74 times at slider 0, 1.28 at 1 and 1.22 at 2. The estimate takes twice its area, so as to
/// stay below the count made.
constexpr double kTriangleAreaFactor = 2.0;
/// The largest gap, over the length of the boundary, at which a face's loops still count as closed: well above what the
/// tolerance of a model leaves at its vertices, far below what a seam given once leaves, a tenth of the boundary or
/// more.
constexpr double kClosureFraction = 1e-4;

struct VectorArea {
    Vector3 twice;    ///< Twice the integral of the normal, so far.
    Vector3 drift;    ///< The sum of the edges' chords: zero for closed loops.
    double length{0}; ///< Of the chords.
};

/// Adds the chords of `curve`, in the direction in which the face runs along it, taking moments about `origin`. False
/// where the curve gives no point.
bool addEdge(const Curve& curve, bool sense, const Point3& origin, VectorArea& area) {
    const Interval range = curve.range();
    const double sign = sense ? 1.0 : -1.0;
    Point3 previous;
    if (curve.evaluate(range.min, previous) != Status::Ok)
        return false;
    for (int i = 1; i <= kChordsPerEdge; ++i) {
        Point3 point;
        if (curve.evaluate(range.min + range.span() * i / kChordsPerEdge, point) != Status::Ok)
            return false;
        area.twice += sign * (previous - origin).cross(point - origin);
        area.drift += sign * (point - previous);
        area.length += point.distance(previous);
        previous = point;
    }
    return true;
}

/// Not above the face's area. Nothing when its loops are not known to close, as where the host gives a seam once, or
/// when a curve of them gives no point: the run that follows will meet that curve for itself.
double faceAreaAtLeast(const QelEntity& face) {
    std::optional<Point3> origin;
    VectorArea sum;
    for (const QelUse& use : face.downUses()) {
        const QelEntity& edge = use.usedEntity();
        if (edge.dimension() != kEdgeDimension)
            continue;
        const Curve* curve = attributeOf(edge).curve();
        if (!curve || (!origin && curve->evaluate(curve->range().min, origin.emplace()) != Status::Ok) ||
            !addEdge(*curve, use.sense(), *origin, sum))
            return 0.0;
    }
    return sum.drift.length() <= kClosureFraction * sum.length ? 0.5 * sum.twice.length() : 0.0;
}

/// Two figures, which are all that an estimate knows: "41 million", "2.5 million", "870000".
std::string roughly(double count) {
    constexpr double kMillion = 1e6;
    const double scale = std::pow(10.0, std::floor(std::log10(std::max(count, 1.0))) - 1.0);
    const double rounded = std::round(count / scale) * scale;
    std::array<char, 32> text{};
    if (rounded >= kMillion)
        std::snprintf(text.data(), text.size(), "%g million", rounded / kMillion);
    else
        std::snprintf(text.data(), text.size(), "%.0f", rounded);
    return text.data();
}

} // namespace

void logCount(const char* kind, const char* what, double count) {
    if (!outputEnabled())
        return;
    if (TSConsole* console = mesherConsole())
        console->print("\n %s %s: %.0f \n", kind, what, count);
    mesherOutStream() << "\n " << kind << ' ' << what << ": " << static_cast<long long>(count) << std::endl;
}

double estimateBoundaryTriangles(std::span<const QelEntity* const> faces) {
    double area = 0.0;
    for (const QelEntity* face : faces)
        if (!attributeOf(*face).isSuppressed())
            area += faceAreaAtLeast(*face);
    const double size = getMesherParameter(Parameter::ElementSize);
    return area / (kTriangleAreaFactor * std::sqrt(3.0) / 4.0 * size * size);
}

Status refuseBeyond(double count, double most, const char* what) {
    logCount("Estimated", what, count);
    if (!(count > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: asks for about %s %s on this part, more than the %s that the mesher makes\n",
                       roughly(count).c_str(), what, roughly(most).c_str());
    return fail();
}

Status stopBeyond(double made, double most, const char* what) {
    if (!(made > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: asks for more than the %s %s that the mesher makes on a part\n",
                       roughly(most).c_str(), what);
    return fail();
}

Status stopRefinementBeyond(double made, double most) {
    if (!(made > most))
        return Status::Ok;
    if (TSConsole* console = mesherConsole())
        console->print("Too fine: the refinement would make more than the %s elements that a refinement makes\n",
                       roughly(most).c_str());
    return fail();
}

} // namespace tessara::mesher
