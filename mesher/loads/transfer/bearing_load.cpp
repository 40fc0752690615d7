// The bearing load of a `LoadPlacer`. The half of the hole that faces the force is covered, in the cylinder's parameter
// plane, by a grid of cells of constant intensity. Each mesh triangle takes the load of the pieces of cells it covers.

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/angles.h"
#include "mesher/geometry/cyl_surf.h"
#include "mesher/loads/transfer/load_placer.h"
#include "mesher/loads/transfer/triangle_clip.h"

#include <numeric>

namespace tessara::mesher {

namespace {

/// A force whose cosine with the axis is greater has no radial part.
constexpr double kAxialCosine = 0.99999;

/// The relative intensity in each strip of cells around the loaded half: a tent. Whole numbers, since the placed
/// forces are scaled to the radial force afterwards and only their proportions count.
constexpr std::array kStripWeights{1.0, 2.0, 3.0, 4.0, 5.0, 5.0, 4.0, 3.0, 2.0, 1.0};
constexpr int kStripCount = kStripWeights.size();

/// The four flat triangles of a 6-node triangle.
constexpr std::array<std::array<int, 3>, 4> kQuarters{{{0, 3, 5}, {1, 4, 3}, {2, 5, 4}, {3, 4, 5}}};

/// Scaling to the radial force would hide pieces that found no place in their triangle, so they must be this few.
constexpr double kMaxLostShare = 0.01;

struct Hole {
    Point3 base; ///< the centre of the first rim
    Vector3 axis;
    double radius = 0.0;
    double length = 0.0;
    int ringCount = 1; ///< of cells along the axis, each about as long as the mesh edges on the rims
};

double meanEdgeLength(const QelEntity& rim) {
    const PointerList<MBE1>& edges = *attributeOf(rim).getMBE1List();
    double sum = 0.0;
    for (const MBE1* edge : edges)
        sum += edge->getLength();
    return sum / edges.size();
}

/// A rim without a mesh is reported as an edge load, its missing attribute too: the message then names the edge that
/// lacks it, not the face, which has its own.
bool isMeshedRim(const QelUse* use) {
    return use && use->usedEntity().isFullCircle() && LoadedMesh::hasMesh(use->usedEntity().id());
}

Status readHole(const QelEntity& face, Hole& hole) {
    const QelUse* use = face.firstDownUse();
    if (face.closure() != Closure::FullCylinder || !isMeshedRim(use) || !isMeshedRim(use->nextDown()))
        return fail();
    const QelEntity& first = use->usedEntity();
    const QelEntity& second = use->nextDown()->usedEntity();

    hole.base = Point3(first.dataAs<QelCircleData>()->centre());
    hole.axis = Point3(second.dataAs<QelCircleData>()->centre()) - hole.base;
    hole.length = hole.axis.length();
    hole.radius = std::abs(face.dataAs<QelCylinderData>()->radius());
    // A hole of no length has no axis to press across: its forces would come out as no numbers at all.
    if (!hole.axis.normalize())
        return fail();
    const double meshSize = (meanEdgeLength(first) + meanEdgeLength(second)) / 2;
    hole.ringCount = std::max(1, static_cast<int>(std::lround(hole.length / meshSize)));
    return Status::Ok;
}

/// Spreads a load of arbitrary size, along a radial direction, over the triangles of a hole.
class RadialSpread {
public:
    RadialSpread(const Hole& hole, const Vector3& direction)
        : hole_(hole), direction_(direction), quarterTurn_(kPi / 2 * hole.radius),
          stripWidth_(2 * quarterTurn_ / kStripCount), ringHeight_(hole.length / hole.ringCount) {}

    /// Puts u = 0 in the middle of the loaded half.
    Status setUpCylinder() {
        CoordSystem frame;
        // A hole without a radius has no wall to spread the force over.
        if (!(hole_.radius > 0.0) ||
            frame.setFrameNormalized(hole_.base, direction_, hole_.axis.cross(direction_), hole_.axis) != Status::Ok)
            return fail("bearing load", 0, " error creating a surface  ");
        cylinder_.setFrom(frame, hole_.radius, hole_.length, /*sense=*/true);
        return Status::Ok;
    }

    /// Gives no forces for a triangle that covers no cell. Each quarter is clipped against the cells that its box
    /// meets, with no first test for a corner on the loaded half: the clipping alone decides what is loaded, and the
    /// scaling to the radial force keeps the total exact.
    Status load(const Tri6& triangle, std::optional<Tri6Forces>& forces) {
        for (const auto& [i, j, k] : kQuarters) {
            FlatTriangle flat{triangle[i], triangle[j], triangle[k]};
            TS_TRY(unroll(flat));
            TS_TRY(loadCellsUnder(flat, triangle, forces));
        }
        return Status::Ok;
    }

    /// The load on all pieces so far, whether it reached the nodes or not.
    double offered() const { return offered_; }

private:
    /// Takes the corners to (u, v, 0), all on one side of the seam. A triangle across the seam would otherwise reach
    /// from one end of u to the other and cover cells of the loaded half that lie nowhere near it.
    Status unroll(FlatTriangle& corners) const {
        for (Point3& corner : corners) {
            SurfacePoint nearest;
            TS_TRY(cylinder_.project(kNoStartUv, corner, nearest));
            corner = {nearest.uv.u, nearest.uv.v, 0.0};
        }
        const double front = std::ranges::min(corners, {}, [](const Point3& p) { return std::abs(p.x); }).x;
        for (Point3& corner : corners)
            corner.x = front + std::remainder(corner.x - front, 4 * quarterTurn_);
        return Status::Ok;
    }

    Status loadCellsUnder(const FlatTriangle& flat, const Tri6& triangle, std::optional<Tri6Forces>& forces) {
        const auto [uMin, uMax] = std::minmax({flat[0].x, flat[1].x, flat[2].x});
        const auto [vMin, vMax] = std::minmax({flat[0].y, flat[1].y, flat[2].y});
        const auto stripAt = [this](double u) {
            return static_cast<int>(std::floor((u + quarterTurn_) / stripWidth_));
        };
        const auto ringAt = [this](double v) { return static_cast<int>(v / ringHeight_); };

        for (int ring = ringAt(vMin); ring <= std::min(ringAt(vMax), hole_.ringCount - 1); ++ring)
            for (int strip = std::max(stripAt(uMin), 0); strip <= std::min(stripAt(uMax), kStripCount - 1); ++strip)
                for (const FlatTriangle& half : halvesOfCell(ring, strip))
                    TS_TRY(loadPolygon(clipTriangle(half, flat), kStripWeights[strip], triangle, forces));
        return Status::Ok;
    }

    std::array<FlatTriangle, 2> halvesOfCell(int ring, int strip) const {
        const auto corner = [&](int around, int along) {
            return Point3((strip + around) * stripWidth_ - quarterTurn_, (ring + along) * ringHeight_, 0.0);
        };
        return {{{corner(0, 0), corner(1, 0), corner(0, 1)}, {corner(1, 0), corner(1, 1), corner(0, 1)}}};
    }

    Status loadPolygon(ClipPolygon polygon, double weight, const Tri6& triangle, std::optional<Tri6Forces>& forces) {
        for (Point3& point : polygon)
            TS_TRY(cylinder_.evaluate({point.x, point.y}, point));
        for (std::size_t j = 2; j < polygon.size(); ++j) {
            const FlatTriangle piece{polygon[0], polygon[j - 1], polygon[j]};
            offered_ += weight * (piece[1] - piece[0]).cross(piece[2] - piece[0]).length() / 2;
            if (!forces)
                forces.emplace();
            std::ranges::transform(*forces, wedgeMappedLoad(triangle, piece, direction_ * weight), forces->begin(),
                                   std::plus{});
        }
        return Status::Ok;
    }

    const Hole& hole_;
    Vector3 direction_;
    double quarterTurn_; ///< as an arc length, like u
    double stripWidth_;
    double ringHeight_;
    CylSurf cylinder_;
    double offered_ = 0.0;
};

/// Forces on nodes; a node may come more than once.
struct NodeForces {
    std::vector<std::int32_t> nodes;
    std::vector<Vector3> forces;
};

Status spreadRadialForce(const Hole& hole, const std::vector<HostTriangle>& triangles, const Vector3& force,
                         NodeForces& result) {
    RadialSpread spread(hole, force.normalized());
    TS_TRY(spread.setUpCylinder());
    for (const HostTriangle& triangle : triangles) {
        std::optional<Tri6Forces> forces;
        TS_TRY(spread.load(triangle.positions, forces));
        if (forces) {
            result.nodes.insert(result.nodes.end(), triangle.nodes.begin(), triangle.nodes.end());
            result.forces.insert(result.forces.end(), forces->begin(), forces->end());
        }
    }

    // The flat pieces do not have the area of the wall, least of all a thin one; only their proportions count.
    const double placed = std::accumulate(result.forces.begin(), result.forces.end(), Vector3()).length();
    if (!(placed > (1.0 - kMaxLostShare) * spread.offered()))
        return fail();
    const double scale = force.length() / placed;
    for (Vector3& share : result.forces)
        share *= scale;
    return Status::Ok;
}

} // namespace

Status LoadPlacer::applyBearingLoad(Topoid face, const Vector3& force) {
    Hole hole;
    TS_TRY(readHole(findAttribute(face)->entity(), hole));
    // A zero force has no direction to face.
    if (force.squaredLength() == 0.0)
        return Status::Ok;

    const double cosine = std::abs(hole.axis.dot(force.normalized()));
    const Vector3 axial = cosine > kAxialCosine ? force : hole.axis * hole.axis.dot(force);
    if (cosine != 0.0)
        applyFaceTraction(face, axial / faceArea(face));
    if (cosine <= kAxialCosine) {
        NodeForces radial;
        TS_TRY(spreadRadialForce(hole, mesh_.trianglesOn(face), force - axial, radial));
        addForces(radial.nodes, radial.forces);
    }
    return Status::Ok;
}

} // namespace tessara::mesher
