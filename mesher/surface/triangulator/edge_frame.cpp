/*
 * Turns a front edge into a directed frame that tells where its triangle has to grow. The side
 * that still wants a triangle fixes the direction from A to B; the normal at the middle, crossed
 * with the tangent, then points into the open region. Each step reads what the one before it left
 * in the frame, so the ends and the middle come first, then the normals, then the growth
 * direction.
 */
#include "mesher/surface/triangulator/edge_frame.h"

#include "mesher/foundation/numeric.h"

namespace tessara::mesher::triangulator {

namespace {

Status setUpStraightMiddle(const FaceSurface& face, EdgeFrame& frame) {
    frame.mid.uv = meanUv(frame.a.uv, frame.b.uv);
    frame.mid.parametric = face.canInterpolate(frame.a, frame.b);
    const auto under = face.onSurface(frame.mid);
    if (!under)
        return fail();
    const auto normal = face.normalAt(under->uv);
    if (!normal)
        return fail();
    frame.mid.uv = asStored(under->uv);
    frame.faceNormal = *normal;
    return Status::Ok;
}

// A singular middle has no normal of its own, so the sum of the end normals stands in. If those
// are both zero or cancel each other, no direction is left and the set-up fails.
Status setUpCurvedMiddle(const FaceSurface& face, MBPoint& midPoint, EdgeFrame& frame) {
    Corner middle;
    TS_TRY(face.normalAtPoint(midPoint, middle));
    frame.mid = middle;
    frame.faceNormal = middle.singular ? frame.a.normal + frame.b.normal : middle.normal;
    return frame.faceNormal.normalize() ? Status::Ok : fail();
}

/// On a crease the surface has two normals. Those wanted are found a short step into the side that is being meshed.
Status takeNormalsBesideCrease(const FaceSurface& face, EdgeFrame& frame) {
    constexpr int kOftenSplit = 3;
    const double fraction = frame.frontEdge->getSignedCount() > kOftenSplit ? 0.2 : 0.1;
    const double du = frame.b.uv.u - frame.a.uv.u;
    const double dv = frame.b.uv.v - frame.a.uv.v;
    const double aspect = face.range.u.span() / face.range.v.span();
    const double toLeft = face.surface.sense() ? fraction : -fraction;

    const bool runsAlongV = std::abs(dv) > std::abs(du);
    const SurfDirection across = runsAlongV ? SurfDirection::U : SurfDirection::V;
    const double start = runsAlongV ? frame.mid.uv.u : frame.mid.uv.v;
    const double along = runsAlongV ? frame.mid.uv.v : frame.mid.uv.u;
    // The left of (du, dv) is (-dv, du), and the aspect converts between the spans of u and v.
    // With dv = 0.5, a fraction of 0.1, spans of 2 and 1 and a positive sense, the first step in u
    // is -0.1 * 0.5 * 2 = -0.1.
    double step = runsAlongV ? -toLeft * dv * aspect : toLeft * du / aspect;

    double length = 0.0;
    TS_TRY(face.nurbs->isoLength(across, start, start + step, along, length));
    // Rescales the step from parameters to real length, to cover about `fraction` of the edge:
    // with an edge of 10 and a fraction of 0.1, a step that measures 4 is cut to a quarter. A zero
    // length keeps the first guess.
    if (length > 0.0)
        step *= fraction * frame.edgeLength / length;

    // The parameters come by value, so the frame keeps its own. All three places get the same
    // value across the crease, counted from the middle, and differ only along it.
    const auto normalBeside = [&](Uv uv, Vector3& normal) {
        parameterAlong(across, uv) = start + step;
        const auto found = face.normalAt(uv);
        normal = found.value_or(Vector3{});
        return found ? Status::Ok : Status::Failed;
    };
    TS_TRY(normalBeside(frame.mid.uv, frame.faceNormal));
    TS_TRY(normalBeside(frame.a.uv, frame.a.normal));
    TS_TRY(normalBeside(frame.b.uv, frame.b.normal));
    return Status::Ok;
}

Status setUpSurfaceNormals(const FaceSurface& face, EdgeFrame& frame) {
    const MBE1& edge = *frame.frontEdge;
    if (!edge.isStraight() && edge.ownsMidPoint())
        TS_TRY(setUpCurvedMiddle(face, *edge.getOwnedMidPoint(), frame));
    else
        TS_TRY(setUpStraightMiddle(face, frame));

    if (face.nurbs && edge.isNearCrease() && (frame.a.onCrease || frame.b.onCrease))
        return takeNormalsBesideCrease(face, frame);
    // Without that step aside, an end on a crease borrows the normal of the middle, as its own is
    // not definite.
    for (Corner* end : {&frame.a, &frame.b})
        if (end->onCrease)
            end->normal = frame.faceNormal;
    return Status::Ok;
}

} // namespace

double EdgeFrame::degeneracyTolerance() const {
    return square(getMesherParameter(Parameter::DegeneracyTolerance) * edgeLength);
}

Status EdgeFrame::relaxMidPoint() {
    if (frontEdge->isStraight())
        return Status::Ok;
    TS_TRY(frontEdge->relaxMidPoint());
    mid.position = frontEdge->getMidPoint();
    return Status::Ok;
}

Status setUpEnds(const FaceSurface& face, MBE1& edge, EdgeFrame& frame) {
    frame = {};
    frame.frontEdge = &edge;
    frame.edgeLength = edge.getLength();
    if (frame.edgeLength == 0.0)
        return fail(kTriangularMeshing, 0, "Zero length edge");
    if (!edge.isOnFront())
        return fail(kTriangularMeshing, 0, "Cannot determine direction that face needs to grow");
    frame.reversed = !edge.needsTriangleOn(0);

    const auto [nodeA, nodeB] = edge.getOrderedMBE0s(!frame.reversed);
    TS_TRY(face.cornerAt(*nodeA, frame.a));
    TS_TRY(face.cornerAt(*nodeB, frame.b));

    MidPointTangent middle;
    // The tangent has to turn round with the ends, or the growth direction would point away from
    // the open side.
    TS_TRY(edge.getMidPointTangent(frame.reversed, middle));
    frame.mid.position = middle.position;
    frame.tangent = middle.direction;
    frame.markedEdge = isMarked(edge);
    return Status::Ok;
}

Status setUpFrontEdge(const FaceSurface& face, MBE1& edge, EdgeFrame& frame) {
    TS_TRY(setUpEnds(face, edge, frame));
    if (face.planeNormal)
        frame.faceNormal = *face.planeNormal;
    else
        TS_TRY(setUpSurfaceNormals(face, frame));
    // With the normal along +z and the tangent along +x this gives +y, the left of the edge.
    frame.growthDir = frame.faceNormal.cross(frame.tangent).normalized();
    return Status::Ok;
}

MBE1* findSharpCornerEdge(const EdgeFrame& frame, End end, double cosLimit) {
    const Corner& corner = end == End::A ? frame.a : frame.b;
    if (corner.singular)
        return nullptr;
    const Vector3 along = (frame.mid.position - corner.position).normalized();
    // At B `along` runs back toward A, so the factors swap to keep `inward` on the growing side.
    const Vector3 inward = end == End::A ? corner.normal.cross(along) : along.cross(corner.normal);

    MBE1* widest = nullptr;
    double leastCosine = HUGE_VAL;
    for (MBE1* other : corner.node->getMBE1List()) {
        if (other == frame.frontEdge || !other->isOnModelEdge() || !other->isOnFront())
            continue;
        const Vector3 direction = (other->getMidPoint() - corner.position).normalized();
        const double cosine = direction.dot(along);
        // The least cosine is the widest angle. With a limit of 0.5, edges at 30 and 50 degrees
        // (0.87 and 0.64) both pass and the second wins; one at 70 degrees (0.34) is out.
        if (direction.dot(inward) > 0.0 && cosine > cosLimit && cosine < leastCosine) {
            widest = other;
            leastCosine = cosine;
        }
    }
    return widest;
}

} // namespace tessara::mesher::triangulator
