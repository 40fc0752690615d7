#pragma once

#include "mesher/foundation/vector3.h"

#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

namespace tessara::mesher {

/// A box in double precision: min x, y, z, then max x, y, z.
using BoxBounds = std::array<double, 6>;

/// An axis-aligned box, kept in single precision because every mesh entity may carry one. Bounds are rounded to the
/// nearest float, and so are the points tested against them. A new box is empty.
class Box {
public:
    Box() = default;
    static Box fromPoint(const Point3& point);
    static Box fromPoints(std::initializer_list<Point3> points);
    static Box fromDoubles(const BoxBounds& bounds);

    void setEmpty() { *this = Box(); }
    bool isEmpty() const { return !overlaps(*this); }
    float min(int axis) const { return min_[axis]; }
    float max(int axis) const { return max_[axis]; }
    Point3 minCorner() const { return {min_[0], min_[1], min_[2]}; }
    Point3 maxCorner() const { return {max_[0], max_[1], max_[2]}; }
    BoxBounds toDoubles() const { return {min_[0], min_[1], min_[2], max_[0], max_[1], max_[2]}; }
    Vector3 halfSize() const { return (maxCorner() - minCorner()) * 0.5; }
    Point3 centre() const { return minCorner() + halfSize(); }
    double squaredDiagonal() const { return maxCorner().squaredDistance(minCorner()); }
    double diagonal() const { return std::sqrt(squaredDiagonal()); }

    void extend(const Point3& point) {
        for (int axis = 0; axis < 3; ++axis) {
            if (point[axis] < min_[axis])
                min_[axis] = static_cast<float>(point[axis]);
            if (!(point[axis] <= max_[axis]))
                max_[axis] = static_cast<float>(point[axis]);
        }
    }
    void extendByPoints(std::span<const Point3> points);
    /// Null entries are skipped.
    void extendByPointPtrs(std::span<const Point3* const> points);
    /// The coordinates are x, y, z of one point after another.
    void extendByCoords(std::span<const double> coordinates);
    void unite(const Box& other);
    /// Moves every side outwards by the amount.
    void inflate(double amount);
    /// Moves every side outwards by the factor times half the diagonal.
    void inflateRelative(double factor);

    /// The bounds count as inside; a point with a not-a-number coordinate is outside.
    bool contains(const Point3& point) const {
        for (int axis = 0; axis < 3; ++axis) {
            const auto value = static_cast<float>(point[axis]);
            if (!(min_[axis] <= value && value <= max_[axis]))
                return false;
        }
        return true;
    }
    /// Touching counts.
    bool overlaps(const Box& other) const {
        for (int axis = 0; axis < 3; ++axis)
            if (!(min_[axis] <= other.max_[axis] && other.min_[axis] <= max_[axis]))
                return false;
        return true;
    }
    /// The point of the box nearest to the given one.
    Point3 clampPoint(const Point3& point) const;
    std::array<double, 3> clampCoords(const std::array<double, 3>& xyz) const {
        return clampPoint(Point3(xyz)).copyOut();
    }
    /// Zero inside and on the box. A coordinate that is not a number gives not a number rather than 0, so that a lost
    /// point is never taken for one inside.
    double squaredDistance(const Point3& point) const { return point.squaredDistance(clampPoint(point)); }
    /// The t in [0, 1] at which p + t (q - p) enters the closed box, 0 when p is inside; nothing when it misses.
    std::optional<double> segmentEntry(const Point3& p, const Point3& q) const;

    bool operator==(const Box&) const = default;

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    std::array<float, 3> min_{kInfinity, kInfinity, kInfinity};
    std::array<float, 3> max_{-kInfinity, -kInfinity, -kInfinity};
};

} // namespace tessara::mesher
