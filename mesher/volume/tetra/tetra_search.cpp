// The search for the fourth point of the current face: what lies in the search box, the candidates best first, and the
// tests that keep a new tetrahedron from cutting the front.

#include "mesher/surface/face_crossing.h"
#include "mesher/volume/tetra/inters_tet_data.h"
#include "mesher/volume/tetra/tet_planes.h"
#include "mesher/volume/tetra/tetra.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessara::mesher {

namespace {

/// The candidate tetrahedron on a face in growth order (node 0, 1, 2, candidate 3) has these side faces, each given
/// as it faces outward, and their edges as indices into (edge 0, edge 1, edge 2, 0-3, 1-3, 2-3).
constexpr std::array<std::array<int, 3>, 3> kSideCorners{{{0, 2, 3}, {2, 1, 3}, {1, 0, 3}}};
constexpr double kSplitThreshold = IntersTetData::kDefaultThreshold;

/// The tetrahedron on `base` in the order in which it is measured and built: (node 0, node 2, node 1, apex).
TetCandidate measuredTet(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex) {
    TetCandidate tet({base.positions[0], base.positions[2], base.positions[1], apex});
    tet.nodes = {base.nodes[0], base.nodes[2], base.nodes[1], apexNode};
    for (int i = 0; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[static_cast<std::size_t>(i)];
        const MBE0* from = tet.nodes[static_cast<std::size_t>(a)];
        const MBE0* to = tet.nodes[static_cast<std::size_t>(b)];
        const MBE1* edge = from && to ? from->findMBE1To(*to) : nullptr;
        tet.edges[static_cast<std::size_t>(i)] = edge;
        tet.midPoints[static_cast<std::size_t>(i)] = edge ? edge->getMidPosition() : nullptr;
    }
    return tet;
}

/// The side `s` of the candidate tetrahedron, as the base of the tetrahedron that would be built beyond it.
GrowthTriangle sideBeyond(const GrowthTriangle& base, const Candidate& candidate, std::size_t s) {
    const std::array<const MBE0*, 4> nodes{base.nodes[0], base.nodes[1], base.nodes[2], candidate.node};
    const std::array<Point3, 4> points{base.positions[0], base.positions[1], base.positions[2],
                                       candidate.point->position()};
    const auto [g, h, k] = kSideCorners[s];
    // In growth order for the tetrahedron beyond the side: the reverse of the side as it faces outward.
    GrowthTriangle side;
    side.nodes = {nodes[static_cast<std::size_t>(g)], nodes[static_cast<std::size_t>(k)],
                  nodes[static_cast<std::size_t>(h)]};
    side.positions = {points[static_cast<std::size_t>(g)], points[static_cast<std::size_t>(k)],
                      points[static_cast<std::size_t>(h)]};
    for (std::size_t e = 0; e < 3; ++e) {
        const MBE0* from = side.nodes[e];
        const MBE0* to = side.nodes[(e + 1) % 3];
        side.edges[e] = from && to ? from->findMBE1To(*to) : nullptr;
    }
    return side;
}

/// Whether the face of a side whose corners are all nodes is there already.
Status sideExists(const GrowthTriangle& side, bool& exists) {
    MBE2* existing = nullptr;
    TS_TRY(findMBE2ByMBE0s(*side.nodes[0], *side.nodes[1], *side.nodes[2], existing));
    exists = existing != nullptr;
    return Status::Ok;
}

/// What lies beyond the three sides of a candidate tetrahedron. A closed side has its face already and counts 1; an
/// open one counts the best quality of a tetrahedron that could be built on it, -HUGE_VAL while there is none.
struct SideOutlook {
    std::array<GrowthTriangle, 3> sides;
    std::array<double, 3> best{};
    std::array<bool, 3> open{};
    int factors = 1; ///< the key, and each open side

    /// The geometric mean of the key and the open sides' qualities.
    double rating(double key) const {
        double product = key;
        for (const double b : best)
            product *= b;
        return std::pow(product, 1.0 / factors);
    }
    bool hasDeadEnd() const {
        for (std::size_t s = 0; s < 3; ++s)
            if (open[s] && best[s] == -HUGE_VAL)
                return true;
        return false;
    }
    /// The sides by ascending quality, ties in their order.
    std::array<std::size_t, 3> worstFirst() const {
        std::array<std::size_t, 3> order{0, 1, 2};
        std::ranges::stable_sort(order, {}, [&](std::size_t s) { return best[s]; });
        return order;
    }
};

} // namespace

Status Tetra::quality(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool straightBase,
                      double& value) const {
    TetCandidate tet = measuredTet(base, apexNode, apex);
    tet.straightBase = straightBase;
    return tetQuality(in_.qualityMode, tet, value);
}

bool Tetra::isVisible(const Point3& x) const {
    const Vector3 v = asVector3(x);
    if (planar_)
        return planeNormals_[0].dot(v) - planeOffsets_[0] > 0.0;
    for (std::size_t k = 0; k < 4; ++k)
        if (planeNormals_[k].dot(v) - planeOffsets_[k] >= 0.0)
            return true;
    return false;
}

Status Tetra::getInterlPointList() {
    // Only what lies in the box is wanted, so the rest is left out before the bins' hits are sorted.
    TS_TRY(in_.pointBins.itemsInBoxF(searchBox_, boxPoints_,
                                     [&](const MBPoint* point) { return searchBox_.contains(point->position()); }));
    inBoxPoints_.reset();
    visiblePoints_.reset();
    if (alternative_)
        boxPoints_.addUnique(&idealPoint_);
    for (MBPoint* point : boxPoints_) {
        if (!searchBox_.contains(point->position()))
            continue;
        inBoxPoints_.append(point);
        if (isVisible(point->position()))
            visiblePoints_.append(point);
    }
    inBoxPoints_.untyped().setSortedFlag(true);
    visiblePoints_.untyped().setSortedFlag(true);
    return Status::Ok;
}

Status Tetra::getExterLists() {
    // The lists are gathered unsorted, with their sets saying what they hold.
    nearFaces_.reset();
    nearNodes_.reset();
    nearEdges_.reset();
    faceSet_.clear();
    nodeSet_.clear();
    edgeSet_.clear();
    TS_TRY(in_.searchFaceBins.visitItemsInBoxF(searchBox_, [&](MBE2* face) {
        if (face != face_ && !faceSet_.contains(face) && face->getBox().overlaps(searchBox_)) {
            faceSet_.insert(face);
            nearFaces_.append(face);
        }
    }));
    for (const MBE2* face : nearFaces_) {
        for (MBE0* node : face->getMBE0s())
            if (!face_->hasMBE0(*node) && nodeSet_.insert(node))
                nearNodes_.append(node);
        for (MBE1* edge : face->getMBE1s())
            if (!face_->hasMBE1(*edge) && edgeSet_.insert(edge))
                nearEdges_.append(edge);
    }
    nearNodes_.sort();
    gatherAdjacentFront();
    keepNearBoxes();

    candidateNodes_.reset();
    for (MBE0* node : nearNodes_)
        if (!face_->hasMBE0(*node) && searchBox_.contains(node->getPosition()) && isVisible(node->getPosition()))
            candidateNodes_.append(node);
    candidateNodes_.untyped().setSortedFlag(true);
    return Status::Ok;
}

void Tetra::keepNearBoxes() {
    recentBlockers_.clear();
    recentEdges_.clear();
    nearFaceBoxes_.clear();
    for (const MBE2* face : nearFaces_)
        nearFaceBoxes_.push_back(face->getBox());
    nearEdgeBoxes_.clear();
    for (const MBE1* edge : nearEdges_)
        nearEdgeBoxes_.push_back(edge->getBox());
    // Most probes join two points of the search box, and are grown by at most this much.
    Box inner = searchBox_;
    inner.inflate((1.02 * tolerance_ + 1e-9) * searchBox_.diagonal());
    faceGrid_.build(nearFaceBoxes_, searchBox_, inner);
    edgeGrid_.build(nearEdgeBoxes_, searchBox_, inner);
}

/// The crossing test looks into a face only when the segment enters the face's box, so the faces whose boxes the
/// segment passes by are enough, and the answer is the same as over all near faces. Only whether some face is crossed
/// is asked, so the order in which they are tried does not matter.
Status Tetra::crossesNearFace(const MBE0* node, const Point3& a, const Point3& b, bool& crossed) {
    TS_TRY(crossesRecentBlocker(node, a, b, crossed));
    if (crossed)
        return Status::Ok;
    faceGrid_.alongSegment(a, b, hits_);
    probeFaces_.reset();
    for (const int i : hits_)
        probeFaces_.untyped().append(nearFaces_.untyped().entries()[static_cast<std::size_t>(i)]);
    FaceCrossing crossing;
    TS_TRY(findCrossedFaceStrict(node, a, b, probeFaces_, tolerance_, crossing));
    crossed = crossing.crossed;
    if (crossing.face)
        for (std::size_t k = 0; k < hits_.size(); ++k)
            if (probeFaces_[static_cast<int>(k)] == crossing.face) {
                recentBlockers_.remember(hits_[k]);
                break;
            }
    return Status::Ok;
}

/// A crossing is a crossing of some face that the probe is given, so a face that the probe would be given and that the
/// segment crosses settles the answer, whatever the other faces do.
Status Tetra::crossesRecentBlocker(const MBE0* node, const Point3& a, const Point3& b, bool& crossed) {
    crossed = false;
    const std::vector<int>& recent = recentBlockers_.items();
    for (std::size_t place = 0; place < recent.size(); ++place) {
        const int i = recent[place];
        if (!faceGrid_.keepsAlongSegment(i, a, b))
            continue;
        probeFaces_.reset();
        probeFaces_.untyped().append(nearFaces_.untyped().entries()[static_cast<std::size_t>(i)]);
        FaceCrossing crossing;
        TS_TRY(findCrossedFaceStrict(node, a, b, probeFaces_, tolerance_, crossing));
        if (crossing.crossed) {
            recentBlockers_.promote(place);
            crossed = true;
            return Status::Ok;
        }
    }
    return Status::Ok;
}

/// Faces of the front that the bins miss but that share an edge with a nearby node still bound the new tetrahedron.
void Tetra::gatherAdjacentFront() {
    nodeCopy_.reset();
    nodeCopy_.appendAll(nearNodes_);
    for (const MBE0* node : nodeCopy_)
        for (MBE1* edge : node->getMBE1List()) {
            // Each tetrahedron round an edge takes a side of two of its triangles, and a triangle has two sides: as
            // many tetrahedra as triangles leave no side free.
            if (edge->tetCount() == edge->faceCount() || edgeSet_.contains(edge))
                continue;
            for (MBE2* face : edge->getMBE2List()) {
                // Most faces around a node are closed already; asking the face first spares them the look-up.
                if (face == face_ || !face->canTakeMBE3() || faceSet_.contains(face))
                    continue;
                faceSet_.insert(face);
                nearFaces_.append(face);
                for (MBE1* side : face->getMBE1s())
                    if (edgeSet_.insert(side))
                        nearEdges_.append(side);
                for (MBE0* corner : face->getMBE0s())
                    if (nodeSet_.insert(corner))
                        nearNodes_.append(corner);
            }
        }
    // The faces and edges are only asked whether one of them is crossed, so their order does not matter; the nodes
    // become candidates, whose order settles ties.
    nearNodes_.sort();
}

Status Tetra::getSortLists() {
    for (MBPoint* point : visiblePoints_) {
        const bool ideal = point == &idealPoint_;
        if (!ideal && ratedPoints_.contains(point))
            continue;
        double key = 0.0;
        TS_TRY(quality(base_, nullptr, point->position(), straight_, key));
        if (ideal && idealIndex_ >= 0) {
            keys_[static_cast<std::size_t>(idealIndex_)] = key;
            continue;
        }
        if (key < minQuality_)
            continue;
        if (ideal) {
            idealIndex_ = static_cast<int>(candidates_.size());
        } else {
            ratedPoints_.addUnique(point);
        }
        candidates_.push_back({point, nullptr});
        keys_.push_back(key);
    }
    for (MBE0* node : candidateNodes_) {
        MBPoint* point = &node->getPoint();
        if (ratedPoints_.contains(point))
            continue;
        double key = 0.0;
        TS_TRY(quality(base_, node, node->getPosition(), straight_, key));
        if (key < minQuality_)
            continue;
        ratedPoints_.addUnique(point);
        candidates_.push_back({point, node});
        keys_.push_back(key);
    }

    sorted_.reset();
    for (std::size_t i = 0; i < candidates_.size(); ++i)
        sorted_.append(keys_[i], static_cast<int>(i));
    sorted_.sort(SortDirection::Descending);
    return Status::Ok;
}

Status Tetra::sideFaceIsFree(const MBE0& a, const MBE0& b, const MBE0& c, const MBE1& edge, bool& free) const {
    MBE2* existing = nullptr;
    TS_TRY(findMBE2ByMBE0s(a, b, c, existing));
    free = true;
    if (!existing)
        return Status::Ok;
    const auto place = existing->findMBE1(edge);
    if (!place)
        return Status::Ok;
    const int side = (edge.getMBE0(0) == &a) != place->sense ? 1 : 0;
    free = existing->isSideFree(side);
    return Status::Ok;
}

Status Tetra::findGoodPoint(bool& found, Candidate& chosen) {
    double limit = threshold_, best = threshold_;
    found = false;
    for (const auto& [key, index] : sorted_) {
        if (key < limit)
            break;
        const Candidate candidate = candidates_[static_cast<std::size_t>(index)];
        if (candidate.node) {
            bool free = true;
            for (std::size_t i = 0; i < 3 && free; ++i)
                TS_TRY(
                    sideFaceIsFree(*base_.nodes[i], *base_.nodes[(i + 1) % 3], *candidate.node, *base_.edges[i], free));
            if (!free)
                continue;
        }
        bool clear = false;
        TS_TRY(leavesFrontClear(base_, candidate, centroid_, clear));
        if (!clear)
            continue;
        double rating = 0.0;
        TS_TRY(rateCandidate(candidate, key, limit, rating));
        if (rating >= best && rating > 0.0) {
            best = rating;
            limit = std::min(key, rating);
            chosen = candidate;
            found = true;
        }
    }
    return Status::Ok;
}

Status Tetra::rateCandidate(const Candidate& candidate, double key, double limit, double& rating) {
    rating = key;
    SideOutlook outlook;
    for (std::size_t s = 0; s < 3; ++s) {
        lookAhead_[s].clear();
        GrowthTriangle& side = outlook.sides[s] = sideBeyond(base_, candidate, s);
        bool closed = false;
        if (candidate.node)
            TS_TRY(sideExists(side, closed));
        if (closed) {
            outlook.best[s] = 1.0;
            continue;
        }
        outlook.open[s] = true;
        ++outlook.factors;
        TS_TRY(rateBeyondSide(side, lookAhead_[s], outlook.best[s]));
    }

    // A side left open with nothing beyond it to build on cannot be closed from here.
    if (outlook.hasDeadEnd()) {
        rating = 0.0;
        return Status::Ok;
    }
    rating = outlook.rating(key);
    if (rating < limit) {
        rating = 0.0;
        return Status::Ok;
    }

    // The open sides, worst first, are held to a look-ahead point that the front leaves free.
    for (const std::size_t s : outlook.worstFirst()) {
        if (!outlook.open[s])
            continue;
        double valid = 0.0;
        TS_TRY(firstFreeBeyondSide(outlook.sides[s], lookAhead_[s], valid));
        if (!(valid > minQuality_)) {
            rating = 0.0;
            return Status::Ok;
        }
        outlook.best[s] = valid;
        rating = outlook.rating(key);
        if (rating < limit) {
            rating = 0.0;
            return Status::Ok;
        }
    }
    return Status::Ok;
}

Status Tetra::rateBeyondSide(const GrowthTriangle& side, std::vector<std::pair<double, Candidate>>& ahead,
                             double& best) const {
    best = -HUGE_VAL;
    const Vector3 outward = (side.positions[2] - side.positions[0]).cross(side.positions[1] - side.positions[0]);
    const Vector3 n = outward.normalized();
    const double offset = n.dot(asVector3(side.positions[0]));
    const auto rate = [&](MBPoint* point, MBE0* node) -> Status {
        if (node && std::ranges::find(side.nodes, node) != side.nodes.end())
            return Status::Ok;
        if (!(n.dot(asVector3(point->position())) - offset > 0.0))
            return Status::Ok;
        double value = 0.0;
        TS_TRY(quality(side, node, point->position(), false, value));
        if (value >= minQuality_) {
            ahead.push_back({value, {point, node}});
            best = std::max(best, value);
        }
        return Status::Ok;
    };
    for (MBPoint* point : inBoxPoints_)
        TS_TRY(rate(point, nullptr));
    for (MBE0* node : nearNodes_)
        TS_TRY(rate(&node->getPoint(), node));
    return Status::Ok;
}

Status Tetra::firstFreeBeyondSide(const GrowthTriangle& side, std::vector<std::pair<double, Candidate>>& ahead,
                                  double& valid) {
    std::ranges::stable_sort(ahead, std::ranges::greater{}, &std::pair<double, Candidate>::first);
    const Point3 centre = side.positions[0].centroid3(side.positions[1], side.positions[2]);
    valid = minQuality_;
    for (const auto& [value, point] : ahead) {
        if (value < valid)
            break;
        bool clear = false;
        TS_TRY(leavesFrontClear(side, point, centre, clear));
        if (!clear)
            continue;
        valid = value;
        break;
    }
    return Status::Ok;
}

Status Tetra::leavesFrontClear(const GrowthTriangle& base, const Candidate& apex, const Point3& centre, bool& clear) {
    clear = false;
    bool crossed = false;
    TS_TRY(crossesNearFace(apex.node, apex.point->position(), centre, crossed));
    if (crossed)
        return Status::Ok;
    bool hit = false;
    TS_TRY(intersectsFront(base, apex.node, apex.point->position(), hit));
    clear = !hit;
    return Status::Ok;
}

Status Tetra::intersectsFront(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool& hit) {
    hit = false;
    IntersTetData& pieces = pieces_;
    Box box;
    TS_TRY(pieces.setUp(base.nodes, base.positions, base.edges, apexNode, apex, kSplitThreshold, box));
    box.inflate(2.0 * tolerance_ * box.diagonal());

    // Growth order is clockwise seen from the apex, so the height is negative and pushes the planes outward.
    const auto& [p0, p1, p2] = base.positions;
    const Vector3 u = (p1 - p0).cross(p2 - p0).normalized();
    const double height = (u.dot(asVector3(apex)) - u.dot(asVector3(p0))) * tolerance_;

    const auto isCorner = [&](const MBE0* node) {
        return node == apexNode || std::ranges::find(base.nodes, node) != base.nodes.end();
    };
    const auto isKept = [&](const MBE1& edge) { return !isCorner(edge.getMBE0(0)) || !isCorner(edge.getMBE0(1)); };
    bool split = false;
    TS_TRY(recentEdgeHits(box, isKept, height, split, hit));
    if (hit)
        return Status::Ok;

    keptEdges_.reset();
    edgeGrid_.overlapping(box, hits_);
    for (const int i : hits_) {
        MBE1* edge = nearEdges_[i];
        if (isKept(*edge))
            keptEdges_.append(edge);
    }
    if (keptEdges_.empty())
        return Status::Ok;

    if (!split)
        TS_TRY(pieces.splitAll());
    for (int i = 0; i < pieces.tetCount(); ++i)
        if (const int through = firstEdgeThrough(pieces.getSubTet(i), keptEdges_, height); through >= 0) {
            recentEdges_.remember(keptEdges_[through]);
            hit = true;
            return Status::Ok;
        }
    return Status::Ok;
}

/// An edge that the test would keep (its box meets `box`, as `NearGrid::overlapping` asks) and that passes through a
/// piece settles the answer, whatever the other edges do.
template <class Keep>
Status Tetra::recentEdgeHits(const Box& box, Keep isKept, double height, bool& split, bool& hit) {
    hit = false;
    const std::vector<MBE1*>& recent = recentEdges_.items();
    for (std::size_t place = 0; place < recent.size(); ++place) {
        MBE1* edge = recent[place];
        if (!edge->getBox().overlaps(box) || !isKept(*edge))
            continue;
        if (!std::exchange(split, true))
            TS_TRY(pieces_.splitAll());
        probeEdges_.reset();
        probeEdges_.append(edge);
        for (int i = 0; i < pieces_.tetCount(); ++i)
            if (subTetHitsEdges(pieces_.getSubTet(i), probeEdges_, height)) {
                recentEdges_.promote(place);
                hit = true;
                return Status::Ok;
            }
    }
    return Status::Ok;
}

} // namespace tessara::mesher
