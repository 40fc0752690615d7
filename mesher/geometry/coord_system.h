#pragma once

#include "interfaces/archive.h"
#include "interfaces/console.h"
#include "mesher/foundation/matrix3x3.h"
#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <cstdint>
#include <optional>

namespace tessara::mesher {

/// How local coordinates are written. Angles are in degrees; theta runs about the z axis from the x axis.
enum class CoordKind : std::int32_t {
    Cartesian = 0,   ///< (x, y, z)
    Cylindrical = 1, ///< (r, theta, z)
    Spherical = 2,   ///< (r, theta, phi), phi the latitude
    Toroidal = 3,    ///< (r, theta, phi), r and phi about the circle of radius `scale1`
};

inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
inline constexpr int kAxisZ = 2;

/// A local frame: an origin and three axes. It is unusable until a builder has run; builders leave the kind alone.
class CoordSystem {
public:
    bool save(TSArchive& archive) const;
    bool restore(TSArchive& archive, int version);
    int list(PrintFunction print) const;

    Status setAxis(int index, const Vector3& axis);
    Status getAxis(int index, Vector3& axis) const;
    const Vector3& zAxis() const { return axes_.row(kAxisZ); }
    void setOrigin(const Point3& origin) { origin_ = origin; }
    const Point3& origin() const { return origin_; }

    /// Takes the axes as they are.
    void setFrame(const Point3& origin, const Vector3& x, const Vector3& y, const Vector3& z);
    Status setFrameNormalized(const Point3& origin, Vector3 x, Vector3 y, Vector3 z);
    /// The x axis points to `onX`; `inXy` lies in the xy plane, on the side of positive y.
    Status fromThreePoints(const Point3& origin, const Point3& onX, const Point3& inXy);
    /// The x axis points to `onX`; the z axis is the part of `normal` perpendicular to it.
    Status fromPointAndVector(const Point3& origin, const Point3& onX, const Vector3& normal);
    Status fromAxisPoint(const Point3& origin, int index, const Point3& onAxis);
    /// A right-handed frame whose axis `index` runs along `direction`.
    Status fromAxis(const Point3& origin, int index, Vector3 direction);

    CoordKind kind() const { return kind_; }
    void setKind(CoordKind kind) { kind_ = kind; }
    /// `scale1` stretches y in cylindrical and spherical coordinates and is the major radius in toroidal ones;
    /// `scale2` stretches z in spherical coordinates.
    void setScales(double scale1, double scale2 = 1.0);
    /// Makes `toLocal` add 360 to a negative theta or phi (and to a theta of 0, unless toroidal).
    void setPositiveAngles(bool theta, bool phi);
    std::int32_t instanceNumber() const { return instance_.value; }

    Point3 toLocal(const Point3& global) const;
    Point3 toGlobal(const Point3& local) const;

private:
    /// Every frame, made or copied, draws a number of its own.
    struct InstanceNumber {
        InstanceNumber();
        InstanceNumber(const InstanceNumber&) : InstanceNumber() {}
        InstanceNumber& operator=(const InstanceNumber&);
        std::int32_t value;
    };

    Point3 toCurvilinear(Vector3 cartesian) const;
    Vector3 fromCurvilinear(const Point3& local) const;

    Matrix3X3 axes_; ///< one axis in each row
    Point3 origin_;
    double scale1_ = 1.0;
    double scale2_ = 1.0;
    CoordKind kind_ = CoordKind::Cartesian;
    std::int32_t thetaPositive_ = 0;
    std::int32_t phiPositive_ = 0;
    InstanceNumber instance_;
};

/// A direction about the z axis, measured from the x axis.
struct Bearing {
    double cosine = 1.0;
    double sine = 0.0;

    /// In radians, within [-pi, pi].
    double angle() const;
};

/// The bearing of a point given in Cartesian local coordinates; nothing for a point on the z axis.
std::optional<Bearing> bearingAboutZ(const Point3& local);

} // namespace tessara::mesher
