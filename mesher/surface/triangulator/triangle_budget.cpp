#include "mesher/surface/triangulator/triangle_budget.h"

#include "mesher/surface/sizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessara::mesher::triangulator {

namespace {

/// A valid face needs far fewer triangles than this many times the count of the smallest that would cover it.
constexpr double kTriangleMultiple = 10.0;
/// Cells along each side of the parameter range for the measure of the surface.
constexpr int kAreaCells = 32;

bool isBounded(const UvRange& range) {
    return std::isfinite(range.u.span()) && std::isfinite(range.v.span());
}

/// The area of the surface over its parameter range, from a grid of flat triangles on it.
Status surfaceArea(const Surface& surface, const UvRange& range, double& area) {
    std::vector<Point3> points((kAreaCells + 1) * (kAreaCells + 1));
    for (int i = 0; i <= kAreaCells; ++i)
        for (int j = 0; j <= kAreaCells; ++j) {
            const Uv uv{range.u.min + range.u.span() * i / kAreaCells, range.v.min + range.v.span() * j / kAreaCells};
            TS_TRY(surface.evaluate(uv, points[i * (kAreaCells + 1) + j]));
        }
    area = 0.0;
    const auto at = [&](int i, int j) { return points[i * (kAreaCells + 1) + j]; };
    for (int i = 0; i < kAreaCells; ++i)
        for (int j = 0; j < kAreaCells; ++j) {
            const Point3 corner = at(i, j);
            const Vector3 alongU = at(i + 1, j) - corner;
            const Vector3 alongV = at(i, j + 1) - corner;
            const Vector3 across = at(i + 1, j + 1) - corner;
            area += 0.5 * (alongU.cross(across).length() + across.cross(alongV).length());
        }
    return Status::Ok;
}

/// Beyond a bounded range the area is only known within the box of the front: that of the box's sides.
double boxArea(const Box& box) {
    const Vector3 size = box.halfSize() * 2.0;
    return 2.0 * (size.x * size.y + size.y * size.z + size.z * size.x);
}

} // namespace

Status triangleBudget(const Front& front, const Sizer& sizer, int& budget) {
    Box box;
    double frontLength = 0.0;
    for (const MBE1* edge : front.edges()) {
        box.unite(edge->getBox());
        frontLength += edge->getLength();
    }
    double area = 0.0;
    if (isBounded(front.face().range))
        TS_TRY(surfaceArea(front.face().surface, front.face().range, area));
    else
        area = boxArea(box);

    // The front's own edges are sizes that the face must meet, whether or not the sizer holds them as sources: their
    // mean, since a sliver among them needs few triangles and would lift the bound far above a runaway front.
    const double meanEdge = frontLength / std::max(front.edges().size(), 1);
    const double least = std::min(sizer.leastSizeIn(box), meanEdge);
    const double smallestTriangle = std::sqrt(3.0) / 4.0 * least * least;
    const double count = kTriangleMultiple * area / smallestTriangle;
    budget = count < INT_MAX ? static_cast<int>(count) : INT_MAX;
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
