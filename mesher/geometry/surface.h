#pragma once

#include "interfaces/archive.h"
#include "interfaces/console.h"
#include "interfaces/host_model.h"
#include "mesher/foundation/status.h"
#include "mesher/geometry/parameters.h"

#include <memory>
#include <span>

namespace tessara::mesher {

enum class SurfaceKind { HostEvaluated = 5, Plane = 6, Cylinder = 7, Cone = 8, Sphere = 9, Torus = 10, Nurbs = 12 };

/// Room that always suffices for `Surface::getSingularPoints`.
inline constexpr int kMaxSingularPoints = 8;

/// The geometry of one host face. After `init` its normal points to the side of the face's normal.
class Surface {
public:
    virtual ~Surface() = default;

    /// Takes the geometry of `face`, which must outlive the surface.
    virtual Status init(const QelEntity& face) = 0;
    virtual Status evaluate(Uv uv, Point3& point) const = 0;
    /// The normal need not have unit length, and is zero on a collapsed side of a NURBS surface.
    virtual Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const = 0;
    /// The surface point nearest to `target`. `start` is a hint, or `kNoStartUv`.
    virtual Status project(Uv start, const Point3& target, SurfacePoint& nearest) const = 0;
    virtual UvRange parameterRange() const = 0;
    virtual SurfaceKind surfaceKind() const = 0;
    /// True for plane, cylinder, cone, sphere and torus.
    virtual bool isAnalytic() const = 0;
    /// Singular points are a cone's apex and the collapsed sides of a NURBS surface; a sphere's poles are not.
    virtual bool hasSingularPoints() const { return numSingularPoints() > 0; }
    /// Writes the first `numSingularPoints()` elements of `points`.
    virtual Status getSingularPoints(std::span<Point3> points) const;
    virtual int numSingularPoints() const { return 0; }
    /// Whether the surface may close on itself, so that its parameters can jump at a seam.
    virtual bool isClosed() const = 0;
    virtual bool save(TSArchive& archive) const;
    virtual bool restore(TSArchive& archive, int version);
    /// Prints the class name; gives the result of the print.
    virtual int list(PrintFunction print) const;
    /// A whole copy, of the same class and with the same sense.
    virtual std::unique_ptr<Surface> clone() const = 0;

    /// `project`, then the normal at the point found.
    Status projectWithNormal(Uv start, const Point3& target, SurfacePoint& nearest, Vector3& normal) const;

    /// True when the class's natural normal is the face's, false when it has to be reversed.
    bool sense() const { return sense_; }
    void setSense(bool sense) { sense_ = sense; }
    void flipSense() { sense_ = !sense_; }
    void copySense(const Surface& other) { sense_ = other.sense_; }

protected:
    Surface() = default;
    Surface(const Surface&) = default;
    Surface& operator=(const Surface&) = default;

    /// The face's normal for a natural normal of the class.
    Vector3 oriented(const Vector3& natural) const { return sense_ ? natural : -natural; }

private:
    bool sense_ = true;
};

} // namespace tessara::mesher
