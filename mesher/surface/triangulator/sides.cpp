/*
 * Finds the middle of a triangle's side and decides whether the side may be used at all. An edge
 * already in the mesh is taken over with its middle, while a new side gets one on the surface,
 * held to the face's limits on normals and offset. An empty result rules the side out and is not
 * an error. The tests on whole triangles rely on the corner order a, b, apex.
 */
#include "mesher/surface/triangulator/sides.h"

#include "mesher/entities/mid_point.h"

namespace tessara::mesher::triangulator {

namespace {

/// Squared move over the squared chord beyond which a mid-side point is no longer the one first placed.
constexpr double kUnmovedTolerance = 1e-8;

/// The middle of the chord, with the parameters from which the surface point beside it is found.
Spot chordMiddle(const FaceSurface& face, const Corner& p, const Corner& q) {
    return {p.position.midpoint(q.position), meanUv(p.uv, q.uv), face.canInterpolate(p, q)};
}

std::optional<Spot> placeMidPoint(const FaceSurface& face, const Corner& p, const Corner& q) {
    // Ends that coincide have no chord to place a middle on and give nothing.
    const double chord2 = p.position.squaredDistance(q.position);
    const auto placed = chord2 > 0.0 ? face.onSurface(chordMiddle(face, p, q)) : std::nullopt;
    if (!placed)
        return std::nullopt;

    SurfacePoint balanced = *placed;
    if (balanceMidPoint(face.surface, face.simpleNurbs, p.asSurfacePoint(), q.asSurfacePoint(), balanced) != Status::Ok)
        return std::nullopt;
    // The middle counts as parametric only if balancing hardly moved it. The tolerance is on
    // squares, so with a chord of length 2 the move may be at most 0.0002.
    Spot mid{balanced.point, balanced.uv, balanced.point.squaredDistance(placed->point) <= kUnmovedTolerance * chord2};

    // With an end off the surface, no point of the surface need give an acceptable curve.
    if (!p.parametric || !q.parametric) {
        mid.position = drawnTowardChord(p.position, balanced.point, q.position);
        // Once drawn away from the surface point, the middle no longer matches its parameters.
        mid.parametric = mid.parametric && mid.position == balanced.point;
    }
    return mid;
}

std::optional<SideRecord> existingSide(const FaceSurface& face, MBE1& edge, const Corner& apex, const Corner& end) {
    // An edge inside another face cannot be a side here.
    const Topoid owner = edge.getTopoid();
    if (topoidDimension(owner) == kFaceDimension && owner != face.faceId)
        return std::nullopt;

    SideRecord side{&edge, {edge.getMidPoint()}};
    if (face.planarMode)
        return side;
    if (MBPoint* own = edge.getMidMBPoint())
        return face.spotOf(*own, side.mid) == Status::Ok ? std::optional(side) : std::nullopt;

    // The edge has no middle point of its own, so its position stays at the middle of the chord,
    // and the projection only supplies the parameters.
    side.mid = chordMiddle(face, apex, end);
    const auto under = face.onSurface(side.mid);
    if (!under)
        return std::nullopt;
    side.mid.uv = under->uv;
    return side;
}

} // namespace

Status SideRecord::relaxEdge() {
    if (edge->isStraight())
        return Status::Ok;
    // `edge` must not be null. Only the position is read back; the parameters and their flag keep
    // their earlier values.
    TS_TRY(edge->relaxMidPoint());
    mid.position = edge->getMidPoint();
    return Status::Ok;
}

double quadQuality(const EdgeFrame& frame, const Proposal& triangle) {
    // The middles follow the corners in the order a-b, b-apex, apex-a, which puts side B before
    // side A.
    return quadTriQuality({frame.a.position, frame.b.position, triangle.apex.position, frame.mid.position,
                           triangle.sideB.mid.position, triangle.sideA.mid.position});
}

bool existingSidesAreOpen(const EdgeFrame& frame, const Proposal& triangle) {
    // Going round a, b, apex, side A starts at the apex and side B at b, so each is checked from
    // that node. A side without an edge counts as open.
    return (!triangle.sideA.edge || isOpenFrom(*triangle.sideA.edge, *triangle.apex.node)) &&
           (!triangle.sideB.edge || isOpenFrom(*triangle.sideB.edge, *frame.b.node));
}

bool facesTheRightWay(const FaceSurface& face, const EdgeFrame& frame, const Corner& apex, Vector3 normal) {
    // The normal comes by value because it is normalized here; one that cannot be, as for a flat
    // triangle, fails. With cosMin at -1, as connectHardNodes sets it, every direction passes the
    // comparisons.
    return normal.normalize() && (!apex.hasApexNormal() || normal.dot(apex.normal) >= face.cosMin) &&
           frame.endsAgreeWith(normal, face.cosMin);
}

std::optional<SideRecord> newSideMidPoint(const FaceSurface& face, const Corner& apex, const Corner& end) {
    const auto mid = placeMidPoint(face, apex, end);
    if (!mid)
        return std::nullopt;
    if (!face.planarMode) {
        // The normal at the middle has to agree with both ends, and the middle must stay near the
        // chord: at an offset limit of 0.1, one that lies 0.12 from the chord's middle is refused.
        const auto normal = face.normalAt(mid->uv);
        if (!normal || !apex.agreesWith(*normal, face.cosMin) || !end.agreesWith(*normal, face.cosMin) ||
            mid->position.distance(apex.position.midpoint(end.position)) > face.maxMidPointOffset)
            return std::nullopt;
    }
    return SideRecord{nullptr, *mid};
}

// Looks for an edge between the two nodes first, so both corners must have one. A point without a
// node yet goes to newSideMidPoint directly.
std::optional<SideRecord> sideMidPoint(const FaceSurface& face, const Corner& apex, const Corner& end) {
    const auto joining = findOrientedEdge(*apex.node, *end.node);
    if (!joining)
        return std::nullopt;
    if (joining->edge)
        return existingSide(face, *joining->edge, apex, end);
    if (face.planarMode)
        return SideRecord{nullptr, {apex.position.midpoint(end.position)}};
    return newSideMidPoint(face, apex, end);
}

} // namespace tessara::mesher::triangulator
