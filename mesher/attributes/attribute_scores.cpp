// An entity's tolerance, and the scores that put the hardest faces first.

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/nurbs_surf.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

/// The smallest radius of curvature that the host states for a face; 0 when it states none.
double hostRadius(const QelEntity& face, SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::Cylinder:
    case SurfaceKind::Cone:
        // The kind selects the data type asked of the entity, so each case has to name the one
        // that belongs to its kind.
        return face.dataAs<QelCylinderData>()->radius();
    case SurfaceKind::Sphere:
        return face.dataAs<QelSphereData>()->radius();
    case SurfaceKind::Torus:
        return face.dataAs<QelTorusData>()->minorRadius();
    default:
        return 0.0;
    }
}

// These weights are small beside those of surfaces, because a face adds up the scores of its
// edges.
int kindScore(CurveKind kind) {
    switch (kind) {
    case CurveKind::Line:
        return 1;
    case CurveKind::Circle:
        return 2;
    case CurveKind::Nurbs:
        return 7;
    case CurveKind::HostEvaluated:
        return 10;
    }
    return 0;
}

// The parts add up: a creased surface that is not simple gets 200 + 300 + 50 = 550, more than a
// host-evaluated one.
int nurbsScore(const NurbsSurf& surface) {
    constexpr int kPlain = 200, kCreased = 300, kNotSimple = 50;
    const bool creased = !surface.getUCreaseList().empty() || !surface.getVCreaseList().empty();
    return kPlain + (creased ? kCreased : 0) + (surface.isSimple() ? 0 : kNotSimple);
}

int kindScore(const Surface& surface) {
    switch (surface.surfaceKind()) {
    case SurfaceKind::Plane:
        return 10;
    case SurfaceKind::Cylinder:
    case SurfaceKind::Sphere:
        return 20;
    case SurfaceKind::Cone:
        return 30;
    case SurfaceKind::Torus:
        return 50;
    case SurfaceKind::Nurbs:
        return nurbsScore(static_cast<const NurbsSurf&>(surface));
    case SurfaceKind::HostEvaluated:
        return 400;
    }
    return 0;
}

/// A point for every ten widths in the face's length.
int slendernessScore(const Box& box, float sizeMeasure) {
    constexpr double kMost = 250.0;
    // A zero measure would divide by zero, and one that is not finite says nothing about the
    // width.
    if (sizeMeasure == 0.0f || !std::isfinite(sizeMeasure))
        return 0;
    // A diagonal of 500 with a measure of 2 gives 25. The cap applies before the conversion, so a
    // huge ratio cannot overflow the int.
    return static_cast<int>(std::min(kMost, 0.1 * box.diagonal() / sizeMeasure));
}

} // namespace

void MeshAttData::computeTolerance() {
    constexpr double kSquaredFraction = 1e-8; // 1e-4 of the entity's size
    const double radius = surface() ? hostRadius(entity(), surface()->surfaceKind()) : 0.0;
    // The tolerance is a squared length: a radius of 5 gives 2.5e-7, the square of 0.0005.
    tolerance_ = radius * radius * kSquaredFraction;
    // Entities without a stated radius, edges among them, take their size from the box; an empty
    // box counts as size 1.
    if (tolerance_ == 0.0)
        tolerance_ = (box_.isEmpty() ? 1.0 : box_.squaredDiagonal()) * kSquaredFraction;
}

void MeshAttData::computeEdgePriority() {
    constexpr int kClosed = 3, kNoVertex = 3;
    const auto vertices = static_cast<int>(cellClosure(entity(), kVertexDimension).size());
    // A straight edge with two vertices ends at 2 + 1 = 3, a closed circle with one vertex at 1 +
    // 2 + 3 = 6.
    priority_ = vertices == 0 ? kNoVertex : vertices;
    if (curve())
        priority_ += kindScore(curve()->kind()) + (curve()->isClosed() ? kClosed : 0);
}

void MeshAttData::computeFacePriority() {
    constexpr int kSingularPoints = 50, kClosed = 100;
    priority_ = slendernessScore(box_, sizeMeasure_);
    if (surface()) {
        priority_ += kindScore(*surface());
        priority_ += (surface()->hasSingularPoints() ? kSingularPoints : 0) + (surface()->isClosed() ? kClosed : 0);
    }
    // The edges need their own priorities by now. Four straight edges with two vertices each add
    // 12.
    for (const QelEntity* edge : cellClosure(entity(), kEdgeDimension))
        priority_ += attributeOf(*edge).getPriority();
}

} // namespace tessara::mesher
