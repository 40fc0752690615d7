// The shape of a triangle.

#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe2.h"

#include <cmath>

namespace tessara::mesher {

namespace {

/// A relaxation that leaves a triangle worse than this is taken back.
constexpr double kMinRelaxedQuality = 0.01;

/// The points that stand for the triangle's plane: its corners when straight-sided, else its mid-side points.
std::array<Point3, 3> referencePoints(const MBE2& face) {
    if (face.isStraightSided())
        return face.getCornerPositions();
    return {face.getMBE1(0)->getMidPoint(), face.getMBE1(1)->getMidPoint(), face.getMBE1(2)->getMidPoint()};
}

// The result is the right-hand normal of the point order, and its length is twice the triangle's
// area: (0,0,0), (1,0,0) and (0,1,0) give (0,0,1), whose length 1 is twice 0.5.
Vector3 normalOf(const std::array<Point3, 3>& p) {
    return (p[0] - p[2]).cross(p[1] - p[2]);
}

/// Where the point of a curved edge was before it relaxed.
struct MidPointPlace {
    MBE1* edge;
    Point3 position;
    Topoid topoid;
    Uv uv;
};

bool hasVeryPoorTriangle(const MBE1& edge) {
    // Goes by the quality that each triangle last stored and computes nothing anew; an edge
    // without triangles gives false.
    return std::ranges::any_of(edge.getMBE2List(),
                               [](const MBE2* face) { return face->getQuality() < kMinRelaxedQuality; });
}

} // namespace

std::array<const Point3*, 6> MBE2::getSixPositions() const {
    const auto [p0, p1, p2] = getCornerPositionPointers();
    return {p0, p1, p2, edges_[0]->getMidPosition(), edges_[1]->getMidPosition(), edges_[2]->getMidPosition()};
}

Tri6 MBE2::getNodePositions() const {
    const auto [p0, p1, p2] = getCornerPositions();
    return {p0, p1, p2, edges_[0]->getMidPoint(), edges_[1]->getMidPoint(), edges_[2]->getMidPoint()};
}

Point3 MBE2::getCentroid() const {
    const auto [a, b, c] = referencePoints(*this);
    return a.centroid3(b, c);
}

Status MBE2::getNormal(int side, Vector3& normal) const {
    normal = normalOf(referencePoints(*this));
    // The points come in corner order, so the normal belongs to side 0 at first; any other value
    // of `side` turns it round.
    if (side != 0)
        normal = -normal;
    return normal.normalize() ? Status::Ok : fail();
}

double MBE2::getArea() const {
    return isStraightSided() ? getCornerArea() : quadTriArea(getNodePositions());
}

double MBE2::cachedArea() const {
    // Zero stands for "nothing kept", so a triangle whose area really is 0 is computed again on
    // each call, as is one whose area came out as NaN.
    if (area_ == 0.0f || std::isnan(area_))
        area_ = static_cast<float>(getArea());
    return area_;
}

double MBE2::getCornerArea() const {
    return 0.5 * normalOf(getCornerPositions()).length();
}

double MBE2::getMaxRelativeBulge() const {
    return hasStraightEdges() ? 0.0 : maxRelativeBulge(getNodePositions());
}

double MBE2::getMaxMidPointOffset() const {
    return hasStraightEdges() ? 0.0 : maxMidPointOffset(getNodePositions());
}

double MBE2::computeQuality() const {
    // Only the edges decide here, while `getArea` also asks for planarity: a triangle with three
    // straight edges that is not planar still gets the corner formula.
    if (!hasStraightEdges())
        return quadTriQuality(getNodePositions());
    return triQuality(nodes_[0]->getPosition(), nodes_[1]->getPosition(), nodes_[2]->getPosition());
}

double MBE2::updateQuality() {
    const double quality = computeQuality();
    setQuality(quality);
    return quality;
}

double MBE2::getMetric() const {
    switch (entityModes.metricMode) {
    case MetricMode::CornerQuality:
        return triQuality(nodes_[0]->getPosition(), nodes_[1]->getPosition(), nodes_[2]->getPosition());
    case MetricMode::TwiceCornerArea:
        return 2.0 * getCornerArea();
    case MetricMode::WeightedArea:
        // This mode reads the stored quality, so after a move `updateQuality` has to run first. A
        // quality of 0.8, a corner area of 2 and a bulge of 0.25 give 0.8 * 2 * 0.75 = 1.2.
        return getQuality() * getCornerArea() * (1.0 - getMaxRelativeBulge());
    case MetricMode::CornerArea:
        return getCornerArea();
    }
    return 0.0;
}

void MBE2::buildBox() {
    box_.setEmpty();
    // The extent comes from the edges' boxes alone, so those must be up to date before this runs.
    for (const MBE1* edge : edges_)
        box_.unite(edge->getBox());
    box_.inflateRelative(kEntityBoxMargin);
}

Status MBE2::refreshAfterMove() {
    clearCachedArea();
    clearTransientFlags();
    // Listeners hear `BeforeMove` while the box is still the old one and `AfterMove` once it is
    // the new one, so the rebuild has to stay between the two calls.
    TS_TRY(notify(MBEEvent::BeforeMove));
    buildBox();
    TS_TRY(notify(MBEEvent::AfterMove));
    if (MeshAttData* attribute = findAttribute(topoid_))
        attribute->setMeshChanged(true);
    return Status::Ok;
}

Status MBE2::relaxEdgeMidPoints() {
    if (std::ranges::any_of(edges_, [](const MBE1* edge) { return edge->tetCount() > 0; }))
        return Status::Ok;

    SmallVector<MidPointPlace, 3> relaxed;
    for (MBE1* edge : edges_) {
        if (edge->isStraight())
            continue;
        // The place must be noted before the edge relaxes. An edge that does not own its mid-side
        // point, or whose point has no prime geometry point, is relaxed too but cannot be put
        // back.
        if (const GeomPoint* prime = edge->ownsMidPoint() ? edge->getOwnedMidPoint()->getPrimeGeomPoint() : nullptr)
            relaxed.push_back({edge, edge->getMidPoint(), prime->getTopoid(), prime->getUV()});
        TS_TRY(edge->relaxMidPoint());
    }
    // The check waits until all three edges have been relaxed, because the shape of this triangle
    // depends on all of them.
    for (const MidPointPlace& before : relaxed)
        if (hasVeryPoorTriangle(*before.edge))
            TS_TRY(before.edge->setMidPointOnSurface(before.position, before.topoid, before.uv));
    return Status::Ok;
}

} // namespace tessara::mesher
