#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <ranges>

namespace tessara::mesher {

/// What directions and positions share: three Cartesian components, zero by default.
struct Triple {
    double x = 0, y = 0, z = 0;

    constexpr Triple() = default;
    constexpr Triple(double px, double py, double pz) : x(px), y(py), z(pz) {}
    constexpr explicit Triple(const std::array<double, 3>& xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}

    /// The axis is 0, 1 or 2.
    constexpr double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    constexpr double operator[](int axis) const { return component(axis); }
    constexpr double component(int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    /// An axis below 0 reads x, one above 2 reads z.
    constexpr double at(int axis) const { return component(std::clamp(axis, 0, 2)); }

    /// The axis of the component that is largest in magnitude, the first of equals, and that magnitude.
    int maxAbsAxis() const {
        const int axis = std::abs(y) > std::abs(x) ? 1 : 0;
        return std::abs(z) > std::abs(component(axis)) ? 2 : axis;
    }
    double maxAbsComponent() const { return std::abs(component(maxAbsAxis())); }

    constexpr std::array<double, 3> copyOut() const { return {x, y, z}; }
    /// Takes the components of a point or of a vector.
    constexpr void copyFrom(const Triple& other) { *this = other; }
    /// The same, read through the other's components by index.
    constexpr void assignFrom(const Triple& other) {
        x = other.component(0);
        y = other.component(1);
        z = other.component(2);
    }
    /// Element i of an array of points or of vectors.
    template <std::ranges::random_access_range Values>
    requires std::derived_from<std::ranges::range_value_t<Values>, Triple>
    static constexpr auto& atIndex(Values& values, int index) { return values[index]; }
    constexpr void setZero() { x = y = z = 0; }
    /// Exact; there is no tolerance.
    constexpr bool equals(const Triple& other) const { return x == other.x && y == other.y && z == other.z; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

/// A direction, or the difference of two positions.
struct Vector3 : Triple {
    using Triple::Triple;
    static constexpr Vector3 zero() { return {}; }

    constexpr Vector3 plus(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3 minus(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3 scaled(double s) const { return {s * x, s * y, s * z}; }
    constexpr Vector3& plusAssign(const Vector3& b) { return *this = plus(b); }
    constexpr double dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr Vector3 cross(const Vector3& b) const {
        return {y * b.z - b.y * z, z * b.x - b.z * x, x * b.y - b.x * y};
    }
    constexpr double squaredLength() const { return dot(*this); }
    double length() const { return std::sqrt(squaredLength()); }

    /// Scales to unit length and answers true. A vector of zero (or not-a-number) length stays as it is: false.
    bool normalize() {
        const double squared = squaredLength();
        if (!(squared > 0))
            return false;
        *this /= std::sqrt(squared);
        return true;
    }
    /// The unit vector; a zero vector comes back unchanged.
    Vector3 normalized() const {
        Vector3 unit = *this;
        unit.normalize();
        return unit;
    }

    constexpr Vector3 operator+(const Vector3& b) const { return plus(b); }
    constexpr Vector3 operator-(const Vector3& b) const { return minus(b); }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(double s) const { return scaled(s); }
    constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& b) { return plusAssign(b); }
    constexpr Vector3& operator-=(const Vector3& b) { return *this = minus(b); }
    constexpr Vector3& operator*=(double s) { return *this = scaled(s); }
    constexpr Vector3& operator/=(double s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3& b) const { return equals(b); }
    friend constexpr Vector3 operator*(double s, const Vector3& v) { return v.scaled(s); }
};

/// A position.
struct Point3 : Triple {
    using Triple::Triple;

    constexpr Vector3 minus(const Point3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Point3 plus(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Point3 minusVector(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Point3 scaled(double s) const { return {s * x, s * y, s * z}; }
    /// s * this + t * b.
    constexpr Point3 combine(double s, const Point3& b, double t) const {
        return {s * x + t * b.x, s * y + t * b.y, s * z + t * b.z};
    }
    constexpr Point3 midpoint(const Point3& b) const { return Point3(x + b.x, y + b.y, z + b.z).scaled(0.5); }
    constexpr Point3 centroid3(const Point3& b, const Point3& c) const {
        return Point3(x + b.x + c.x, y + b.y + c.y, z + b.z + c.z).scaled(1.0 / 3.0);
    }
    constexpr Point3 centroid4(const Point3& b, const Point3& c, const Point3& d) const {
        return Point3(x + b.x + c.x + d.x, y + b.y + c.y + d.y, z + b.z + c.z + d.z).scaled(0.25);
    }
    constexpr double squaredDistance(const Point3& b) const { return minus(b).squaredLength(); }
    double distance(const Point3& b) const { return std::sqrt(squaredDistance(b)); }

    constexpr Vector3 operator-(const Point3& b) const { return minus(b); }
    constexpr Point3 operator+(const Vector3& v) const { return plus(v); }
    constexpr Point3 operator-(const Vector3& v) const { return minusVector(v); }
    constexpr Point3& operator+=(const Vector3& v) { return *this = plus(v); }
    constexpr Point3& operator-=(const Vector3& v) { return *this = minusVector(v); }
    constexpr bool operator==(const Point3& b) const { return equals(b); }
};

/// The vector from the origin to a point.
constexpr Vector3 asVector3(const Triple& p) {
    return {p.x, p.y, p.z};
}
/// The point that a vector reaches from the origin.
constexpr Point3 asPoint3(const Triple& v) {
    return {v.x, v.y, v.z};
}

} // namespace tessara::mesher
