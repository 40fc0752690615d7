/*
 * Maps points between global space and a local frame with Cartesian, cylindrical, spherical or
 * toroidal coordinates, whose angles are in degrees. The frame is an origin and three axes held as
 * matrix rows. The builders that start from points or a direction derive right-handed unit axes,
 * and the conversions rely on such axes, since the transposed matrix serves as the inverse.
 * Curvilinear coordinates take a further step through Cartesian ones, shaped by the two scales.
 */
#include "mesher/geometry/coord_system.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/archive_values.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr double kFullTurn = 360.0;
constexpr double kRelativeNoise = 1e-10;
constexpr int kNoNormalError = 2;

/// An angle in degrees at which coordinates are ambiguous, and the value just inside it that is used in its place.
struct AngleLimit {
    double limit;
    double inside;
};
constexpr AngleLimit kSeam{180.0, 179.99999999999};
constexpr AngleLimit kPole{90.0, 89.99999999999};

// Only angles within 1e-10 degrees of the limit are moved, and the sign is kept: -180 becomes
// -179.99999999999. At a pole this leaves a cosine of about 1.7e-13 instead of rounding noise, so
// the direction from the axis still carries theta.
double radiansInside(double degrees, AngleLimit bound) {
    constexpr double kTolerance = 1e-10;
    if (std::abs(std::abs(degrees) - bound.limit) < kTolerance)
        degrees = std::copysign(bound.inside, degrees);
    return degrees * kRadiansPerDegree;
}

std::int32_t nextInstanceNumber() {
    static std::uint32_t counter = 0;
    return static_cast<std::int32_t>(counter++);
}

} // namespace

CoordSystem::InstanceNumber::InstanceNumber() : value(nextInstanceNumber()) {}

// Assignment draws a new number, so the target does not take over that of its source. Even
// self-assignment changes it.
CoordSystem::InstanceNumber& CoordSystem::InstanceNumber::operator=(const InstanceNumber&) {
    value = nextInstanceNumber();
    return *this;
}

bool CoordSystem::save(TSArchive& archive) const {
    axes_.save(archive);
    writeDoubles(archive, origin_.x, origin_.y, origin_.z, scale1_, scale2_);
    for (const std::int32_t value : {static_cast<std::int32_t>(kind_), thetaPositive_, phiPositive_, instance_.value})
        archive.writeInt(value);
    return !archive.failed();
}

bool CoordSystem::restore(TSArchive& archive, int version) {
    axes_.restore(archive, version);
    readDoubles(archive, origin_.x, origin_.y, origin_.z, scale1_, scale2_);
    std::int32_t kind = 0;
    for (std::int32_t* value : {&kind, &thetaPositive_, &phiPositive_, &instance_.value})
        archive.readInt(*value);
    // The integer is checked before the cast, so an unknown kind fails the archive and leaves
    // `kind_` as it was.
    if (kind < static_cast<std::int32_t>(CoordKind::Cartesian) || kind > static_cast<std::int32_t>(CoordKind::Toroidal))
        archive.markFailed();
    else
        kind_ = static_cast<CoordKind>(kind);
    return !archive.failed();
}

int CoordSystem::list(PrintFunction print) const {
    return print("CoordSystem::list\n");
}

Status CoordSystem::setAxis(int index, const Vector3& axis) {
    TS_TRY(axes_.setRow(index, axis));
    return Status::Ok;
}

Status CoordSystem::getAxis(int index, Vector3& axis) const {
    TS_TRY(axes_.getRow(index, axis));
    return Status::Ok;
}

// Stores the axes as given. They must already be perpendicular unit vectors for `toLocal` and
// `toGlobal` to undo each other.
void CoordSystem::setFrame(const Point3& origin, const Vector3& x, const Vector3& y, const Vector3& z) {
    origin_ = origin;
    axes_ = Matrix3X3::fromRows(x, y, z);
}

// Corrects lengths only; the right angles are up to the caller.
Status CoordSystem::setFrameNormalized(const Point3& origin, Vector3 x, Vector3 y, Vector3 z) {
    if (!x.normalize() || !y.normalize() || !z.normalize())
        return fail();
    setFrame(origin, x, y, z);
    return Status::Ok;
}

// Fails when the three points lie on one line, as the cross product is then zero. y needs no
// normalising, being the product of two perpendicular unit vectors.
Status CoordSystem::fromThreePoints(const Point3& origin, const Point3& onX, const Point3& inXy) {
    Vector3 x = onX - origin;
    if (!x.normalize())
        return fail();
    Vector3 z = x.cross(inXy - origin);
    if (!z.normalize())
        return fail();
    setFrame(origin, x, z.cross(x), z);
    return Status::Ok;
}

// The x direction is kept and the normal gives way: for x = (1, 0, 0) and normal (1, 0, 1), y is
// (0, 1, 0) and z is (0, 0, 1). A normal that is zero or parallel to x fails.
Status CoordSystem::fromPointAndVector(const Point3& origin, const Point3& onX, const Vector3& normal) {
    Vector3 x = onX - origin;
    if (!x.normalize())
        return fail();
    Vector3 y = normal.cross(x);
    if (!y.normalize())
        return fail();
    setFrame(origin, x, y, x.cross(y));
    return Status::Ok;
}

Status CoordSystem::fromAxisPoint(const Point3& origin, int index, const Point3& onAxis) {
    TS_TRY(fromAxis(origin, index, onAxis - origin));
    return Status::Ok;
}

Status CoordSystem::fromAxis(const Point3& origin, int index, Vector3 direction) {
    if (index < kAxisX || index > kAxisZ)
        return fail();
    if (!direction.normalize())
        return fail();

    // The first global axis not parallel to the direction settles the other two. For Z along (0,
    // 0, 1), the first trial gives Y = (0, 1, 0) and X = (1, 0, 0). For a direction of (1, 0, 0)
    // its product is zero, and the second trial is used.
    for (const Vector3& trial : {Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0}, Vector3{0.0, 0.0, 1.0}}) {
        Vector3 across = direction.cross(trial);
        if (!across.normalize())
            continue;
        std::array<Vector3, 3> axes;
        // Cyclic indices keep the frame right-handed whichever axis is given.
        axes[index] = direction;
        axes[(index + 1) % 3] = across.cross(direction);
        axes[(index + 2) % 3] = across;
        setFrame(origin, axes[kAxisX], axes[kAxisY], axes[kAxisZ]);
        return Status::Ok;
    }
    return fail("CoordSystem", kNoNormalError, " Cannot find normal to vector ");
}

// `scale1` stretches y in cylindrical and spherical frames and is the radius of the tube's centre
// circle in toroidal ones; `scale2` stretches z in spherical frames. `toLocal` divides by the
// stretches, so they must not be 0.
void CoordSystem::setScales(double scale1, double scale2) {
    scale1_ = scale1;
    scale2_ = scale2;
}

void CoordSystem::setPositiveAngles(bool theta, bool phi) {
    thetaPositive_ = theta ? 1 : 0;
    phiPositive_ = phi ? 1 : 0;
}

Point3 CoordSystem::toLocal(const Point3& global) const {
    const Vector3 cartesian = axes_.multiply(global - origin_);
    return kind_ == CoordKind::Cartesian ? asPoint3(cartesian) : toCurvilinear(cartesian);
}

Point3 CoordSystem::toGlobal(const Point3& local) const {
    const Vector3 cartesian = kind_ == CoordKind::Cartesian ? asVector3(local) : fromCurvilinear(local);
    return origin_ + axes_.multiplyTransposed(cartesian);
}

Point3 CoordSystem::toCurvilinear(Vector3 cartesian) const {
    // Rounding noise must not decide on which side of a seam or an axis the point falls.
    double size = std::abs(cartesian.x);
    if (kind_ == CoordKind::Cylindrical)
        size = std::max(size, std::abs(cartesian.z));
    else if (kind_ == CoordKind::Toroidal)
        size = std::max(size, scale1_);
    if (size <= 0.0)
        size = 1.0;
    // For a spherical point with x = 5 the cut-off is 5e-10, so y = -1e-12 counts as 0.
    const auto denoised = [size](double value) { return std::abs(value) / size < kRelativeNoise ? 0.0 : value; };

    const bool toroidal = kind_ == CoordKind::Toroidal;
    const double x = denoised(cartesian.x);
    const double y = denoised(cartesian.y) / (toroidal ? 1.0 : scale1_);
    const double z = denoised(cartesian.z) / (kind_ == CoordKind::Spherical ? scale2_ : 1.0);

    double theta = angleDegrees(y, x);
    // A theta of 0 becomes 360 here, but stays 0 in toroidal frames.
    if (thetaPositive_ > 0 && (toroidal ? theta < 0.0 : theta <= 0.0))
        theta += kFullTurn;
    const double fromAxis = std::sqrt(x * x + y * y);
    if (kind_ == CoordKind::Cylindrical)
        return {fromAxis, theta, z};

    // In a toroidal frame with `scale1` 10, the point (12, 0, 2) has outward 2, so phi is 45 and
    // the distance sqrt(8). Points nearer the axis than the centre circle have a negative outward,
    // which lets phi cover the full turn.
    const double outward = toroidal ? fromAxis - scale1_ : fromAxis;
    double phi = angleDegrees(z, outward);
    if (phiPositive_ > 0 && phi < 0.0)
        phi += kFullTurn;
    return {std::sqrt(outward * outward + z * z), theta, phi};
}

Vector3 CoordSystem::fromCurvilinear(const Point3& local) const {
    const double r = local.x;
    const double theta = radiansInside(local.y, kSeam);
    // With r = 2, `scale1` 3 and theta 90, y is 6; `toCurvilinear` divides by 3 first and finds 2
    // again.
    if (kind_ == CoordKind::Cylindrical)
        return {r * std::cos(theta), r * scale1_ * std::sin(theta), local.z};

    if (kind_ == CoordKind::Toroidal) {
        const double phi = radiansInside(local.z, kSeam);
        const double fromAxis = r * std::cos(phi) + scale1_;
        return {fromAxis * std::cos(theta), fromAxis * std::sin(theta), r * std::sin(phi)};
    }

    const double phi = radiansInside(local.z, kPole);
    return {r * std::cos(theta) * std::cos(phi), r * scale1_ * std::sin(theta) * std::cos(phi),
            r * scale2_ * std::sin(phi)};
}

double Bearing::angle() const {
    return angleFromSinCos(sine, cosine);
}

// Height is ignored: (3, 4, 7) gives cosine 0.6 and sine 0.8. A point on the axis has no bearing,
// and testing for it avoids a division by zero. The clamp keeps rounding from giving values that
// no sine or cosine can have.
std::optional<Bearing> bearingAboutZ(const Point3& local) {
    const double fromAxis = std::sqrt(local.x * local.x + local.y * local.y);
    if (fromAxis == 0.0)
        return std::nullopt;
    return Bearing{std::clamp(local.x / fromAxis, -1.0, 1.0), std::clamp(local.y / fromAxis, -1.0, 1.0)};
}

} // namespace tessara::mesher
