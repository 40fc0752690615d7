// The face being triangulated: its surface, and how mesh points relate to it.
#pragma once

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe1.h"
#include "mesher/geometry/nurbs_surf.h"

#include <optional>

namespace tessara::mesher::triangulator {

/// The context of the triangulator's error messages.
inline constexpr const char* kTriangularMeshing = " triangular meshing ";

inline constexpr Uv kUnsetUv{GeomPoint::kUnset, GeomPoint::kUnset};

/// Parameters in the precision in which mesh points keep them.
inline Uv asStored(const Uv& uv) {
    return {static_cast<float>(uv.u), static_cast<float>(uv.v)};
}
inline Uv interpolate(const Uv& from, const Uv& to, double t) {
    return {from.u + t * (to.u - from.u), from.v + t * (to.v - from.v)};
}
inline Uv meanUv(const Uv& a, const Uv& b) {
    return asStored(interpolate(a, b, 0.5));
}

/// A position on or near the surface, with its parameters.
struct Spot {
    Point3 position;
    Uv uv = kUnsetUv;
    bool parametric = false; ///< the position is the surface's point at `uv`

    SurfacePoint asSurfacePoint() const { return {uv, position}; }
};

/// A corner of a triangle that may be built.
struct Corner : Spot {
    MBE0* node = nullptr; ///< null for a point that is no node yet
    Vector3 normal;       ///< of unit length; zero at a singular point
    bool singular = false;
    bool onCrease = false; ///< on a crease of this face

    /// Whether the surface has one definite normal here.
    bool hasNormal() const { return !singular && !onCrease; }
    /// A corner without a definite normal agrees with every direction.
    bool agreesWith(const Vector3& direction, double cosMin) const {
        return !hasNormal() || normal.dot(direction) >= cosMin;
    }
    /// The stricter `hasNormal` for the third corner, whose normal is also distrusted on a crease of a neighbour face.
    bool hasApexNormal() const { return !singular && !(node && node->getPoint().isNearCrease()); }
};

class FaceSurface {
public:
    /// With a `planeNormal` the face is known to be flat, and front edges are neither classified nor projected.
    FaceSurface(const MeshAttData& face, std::optional<Vector3> planeNormal);
    FaceSurface(const FaceSurface&) = delete;
    FaceSurface& operator=(const FaceSurface&) = delete;
    ~FaceSurface();

    const MeshAttData& attribute;
    const Topoid faceId;
    const Surface& surface;
    const NurbsSurf* const nurbs; ///< null for any other kind
    const UvRange range;
    const std::optional<Vector3> planeNormal;

    const bool planeSurface;
    const bool relaxedAngles; ///< defeaturing has moved the boundary off the surface
    const bool planarMode;    ///< every point lies in one plane, and sides are straight
    const bool simpleNurbs;   ///< parameters may be interpolated where other surfaces need a projection

    double cosMin = 0.0;        ///< least cosine between any two normals of one triangle
    double nearDistance2 = 0.0; ///< largest squared distance of the surface from the flat triangle
    /// Largest distance of a new mid-side point from the middle of its chord.
    double maxMidPointOffset = getMesherParameter(Parameter::ChordalTolerance);

    bool hasCreases() const;
    /// Plane, cylinder and cone never reach beyond the box of their boundary.
    bool staysInBoundaryBox() const;
    /// Farther than rounding from every side of the parameter range.
    bool isInterior(const Uv& uv) const;

    /// The point's record on this face, projected first when it has no valid one.
    Status classify(MBPoint& point, GeomPoint*& record) const;
    Status spotOf(MBPoint& point, Spot& spot) const;
    /// The node's corner. Its normal stays zero where the surface has none.
    Status cornerAt(MBE0& node, Corner& corner) const;
    /// The same for any mesh point, but a missing normal is a failure unless the point is known to be singular.
    Status normalAtPoint(MBPoint& point, Corner& corner) const;
    /// `normalAtPoint` for a node.
    Status apexAt(MBE0& node, Corner& corner) const;

    /// Of unit length; nothing where the surface has no normal.
    std::optional<Vector3> normalAt(const Uv& uv) const;
    /// Whether the surface point between two spots can be evaluated from their parameters.
    bool canInterpolate(const Spot& a, const Spot& b) const { return simpleNurbs && a.parametric && b.parametric; }
    /// The surface point at `near.uv` when `near` is parametric, else the one nearest to its position.
    std::optional<SurfacePoint> onSurface(const Spot& near) const;

private:
    Status readCorner(MBPoint& point, Corner& corner) const;

    double uTolerance_;
    double vTolerance_;
};

} // namespace tessara::mesher::triangulator
