// The shape of a tetrahedron.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe3.h"

#include <cmath>

namespace tessara::mesher {

namespace {

/// A sixth, to the thirteen decimals with which volumes are reported.
constexpr double kSixth = 0.1666666666667;

// The quadratic shape functions at the centroid.
constexpr double kCornerWeight = -0.125;
// Four corners give -0.5 and six mid-side points 1.5, so the weights add up to 1, as a weighted
// mean of positions needs.
constexpr double kMidSideWeight = 0.25;

// Minus the cosine of a dihedral angle.
constexpr double kAcute = -0.5;       // 60 degrees
constexpr double kObtuse = 0.5;       // 120 degrees
constexpr double kVeryObtuse = 0.866; // 150 degrees
constexpr double kFlat = 0.978;       // 168 degrees

/// For each edge, minus the cosine of the dihedral angle; 0 beside a face without a normal.
std::array<double, 6> edgeOpenings(const MBE3& tet) {
    // With inward unit normals the dot product is minus the cosine: faces at a right angle give 0,
    // faces opened almost flat give nearly 1. A zero normal also gives 0, so its edges count as
    // neither obtuse nor acute.
    std::array<Vector3, 4> inward;
    for (int i = 0; i < 4; ++i)
        if (tet.getMBE2(i)->getOrientedNormal(tet.isFaceAligned(i), inward[i]) != Status::Ok)
            inward[i] = Vector3::zero();
    std::array<double, 6> openings{};
    for (int i = 0; i < 6; ++i)
        openings[i] = inward[MBE3::kEdgeFaces[i][0]].dot(inward[MBE3::kEdgeFaces[i][1]]);
    return openings;
}

// Expects two obtuse edges. One edge over the limit is enough to pick its opposite pair.
FaceAngles findSliver(const std::array<double, 6>& openings, double limit) {
    for (const auto& [a, b] : MBE3::kOppositeEdges)
        if (openings[a] > limit || openings[b] > limit)
            return {FaceAngleClass::Sliver, a, b};
    return {};
}

/// Given three obtuse edges and three acute ones: a cap has the acute ones around one face.
FaceAngles findCap(const std::array<double, 6>& openings) {
    for (int face = 0; face < 4; ++face)
        if (std::ranges::all_of(MBE3::kFaceEdges[face], [&](int edge) { return openings[edge] < kAcute; }))
            return {FaceAngleClass::Cap, MBE3::kNodeOppositeFace[face], face};
    // The three acute edges can also meet at one node, and then no face has them all.
    return {};
}

} // namespace

std::array<const Point3*, 4> MBE3::getCornerPositionPointers() const {
    return {&nodes_[0]->getPosition(), &nodes_[1]->getPosition(), &nodes_[2]->getPosition(), &nodes_[3]->getPosition()};
}

// Corners fill 0 to 3 and mid-side points 4 to 9, in edge order. The pointers must not outlive the
// nodes and edges.
std::array<const Point3*, 10> MBE3::getNodePositionPointers() const {
    std::array<const Point3*, 10> positions{};
    std::ranges::copy(getCornerPositionPointers(), positions.begin());
    std::ranges::transform(edges_, positions.begin() + 4, &MBE1::getMidPosition);
    return positions;
}

Tet10 MBE3::getNodePositions() const {
    Tet10 positions;
    std::ranges::transform(nodes_, positions.begin(), &MBE0::getPosition);
    std::ranges::transform(edges_, positions.begin() + 4, &MBE1::getMidPoint);
    return positions;
}

Point3 MBE3::getCentroid() const {
    if (straightSided_) {
        const auto [p0, p1, p2, p3] = getCornerPositions();
        return p0.centroid4(p1, p2, p3);
    }
    // With every mid-side point halfway along its edge this equals the plain mean: each corner
    // gets -0.125 + 3 * 0.25 / 2 = 0.25.
    Vector3 sum;
    for (const MBE0* node : nodes_)
        sum += asVector3(node->getPosition()) * kCornerWeight;
    for (const MBE1* edge : edges_)
        sum += asVector3(edge->getMidPoint()) * kMidSideWeight;
    return asPoint3(sum);
}

double MBE3::getSixVolume() const {
    const auto [p0, p1, p2, p3] = getCornerPositions();
    return sixTetVolume(p0, p1, p2, p3);
}

// Drops the sign, which depends on node order, and measures the corner tetrahedron even when edges
// are curved.
double MBE3::getVolume() const {
    return std::abs(getSixVolume()) * kSixth;
}

FaceAngles MBE3::classifyByFaceAngles() const {
    const std::array<double, 6> openings = edgeOpenings(*this);
    const auto obtuse = std::ranges::count_if(openings, [](double opening) { return opening > kObtuse; });
    const auto acute = std::ranges::count_if(openings, [](double opening) { return opening < kAcute; });
    // The counts must cover all six edges, so a single edge between 60 and 120 degrees rules out
    // both classes. A stored metric below the minimum lowers the sliver limit from 168 to 150
    // degrees, so the metric must be current.
    if (obtuse == 2 && acute == 4)
        return findSliver(openings,
                          getMetric() < getMesherParameter(Parameter::MinTetShapeMeasure) ? kVeryObtuse : kFlat);
    if (obtuse == 3 && acute == 3)
        return findCap(openings);
    return {};
}

Status MBE3::computeShapeMetric() {
    double metric = 0.0;
    if (straightSided_) {
        const auto [p0, p1, p2, p3] = getCornerPositions();
        if (tetQualityLinear(p0, p1, p2, p3, metric) != Status::Ok)
            return fail("MBE3", 1, " Error calculating tet shape metric ");
    } else {
        double squaredEdgeSum = 0.0;
        for (const MBE1* edge : edges_)
            squaredEdgeSum += edge->getLength() * edge->getLength();
        metric = quadTetQuality(getNodePositions(), squaredEdgeSum);
    }
    // Stored before the check, so a rejected element still holds the value. The negated comparison
    // below also catches NaN.
    setMetric(metric);
    if (entityModes.strictShapeCheck && !(shapeMetric_ > 0.0f))
        return fail("MBE3", 1, " zero valued shape parm not allowed ");
    return Status::Ok;
}

// One curved edge clears the flag; edges that are all straight do not set it again here.
Status MBE3::updateShapeMetric() {
    if (!std::ranges::all_of(edges_, &MBE1::isStraight))
        straightSided_ = false;
    return computeShapeMetric();
}

void MBE3::updateBox() {
    box_.setEmpty();
    for (const MBE2* face : faces_)
        box_.unite(face->getBox());
    box_.inflateRelative(kEntityBoxMargin);
}

// Listeners are told while the old box still stands, and again once the new one is in place. If
// the first notice fails, the old box stays.
Status MBE3::refreshAfterMove() {
    clearImprovementMark();
    TS_TRY(notify(MBEEvent::BeforeMove));
    updateBox();
    TS_TRY(notify(MBEEvent::AfterMove));
    return Status::Ok;
}

} // namespace tessara::mesher
