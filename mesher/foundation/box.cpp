#include "mesher/foundation/box.h"

namespace tessara::mesher {

Box Box::fromPoint(const Point3& point) {
    return fromDoubles({point.x, point.y, point.z, point.x, point.y, point.z});
}

Box Box::fromPoints(std::initializer_list<Point3> points) {
    Box box;
    box.extendByPoints(points);
    return box;
}

Box Box::fromDoubles(const BoxBounds& bounds) {
    Box box;
    for (int axis = 0; axis < 3; ++axis) {
        box.min_[axis] = static_cast<float>(bounds[axis]);
        box.max_[axis] = static_cast<float>(bounds[axis + 3]);
    }
    return box;
}

void Box::extendByPoints(std::span<const Point3> points) {
    for (const Point3& point : points)
        extend(point);
}

void Box::extendByPointPtrs(std::span<const Point3* const> points) {
    for (const Point3* point : points)
        if (point)
            extend(*point);
}

void Box::extendByCoords(std::span<const double> coordinates) {
    for (std::size_t i = 0; i + 2 < coordinates.size(); i += 3)
        extend({coordinates[i], coordinates[i + 1], coordinates[i + 2]});
}

void Box::unite(const Box& other) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!(other.min_[axis] >= min_[axis]))
            min_[axis] = other.min_[axis];
        if (other.max_[axis] > max_[axis])
            max_[axis] = other.max_[axis];
    }
}

void Box::inflate(double amount) {
    const auto step = static_cast<float>(amount);
    for (int axis = 0; axis < 3; ++axis) {
        min_[axis] -= step;
        max_[axis] += step;
    }
}

void Box::inflateRelative(double factor) {
    if (!isEmpty())
        inflate(diagonal() * 0.5 * static_cast<float>(factor));
}

Point3 Box::clampPoint(const Point3& point) const {
    Point3 nearest;
    for (int axis = 0; axis < 3; ++axis)
        nearest[axis] = min_[axis] > point[axis] ? min_[axis] : point[axis] <= max_[axis] ? point[axis] : max_[axis];
    return nearest;
}

// Every one of the six planes is tried. A segment that enters through an upper plane of an axis crosses the box as
// surely as one through a lower plane, and a pre-test that missed it would hide the faces in the box from the search.
std::optional<double> Box::segmentEntry(const Point3& p, const Point3& q) const {
    if (contains(p))
        return 0.0;
    if (isEmpty())
        return std::nullopt;

    // What the box was built around may stick out by the rounding of a bound, so a hit is judged on slabs that are
    // wider by that much. The parameter is taken from the bounds themselves.
    constexpr double kRounding = std::numeric_limits<float>::epsilon() / 2;
    double first = 0, last = 1, entry = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = min_[axis] - kRounding * std::abs(min_[axis]) - p[axis];
        const double high = max_[axis] + kRounding * std::abs(max_[axis]) - p[axis];
        const double step = q[axis] - p[axis];
        if (step > 0 || step < 0) {
            first = std::max(first, (step > 0 ? low : high) / step);
            last = std::min(last, (step > 0 ? high : low) / step);
            entry = std::max(entry, ((step > 0 ? min_[axis] : max_[axis]) - p[axis]) / step);
        } else if (!(step == 0 && low <= 0 && high >= 0)) {
            return std::nullopt;
        }
    }
    if (first > last)
        return std::nullopt;
    return std::clamp(entry, first, last);
}

} // namespace tessara::mesher
