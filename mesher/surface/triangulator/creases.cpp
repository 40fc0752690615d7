#include "mesher/surface/triangulator/creases.h"

#include "mesher/foundation/distance.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/foundation/numeric.h"
#include "mesher/foundation/tree_map.h"

#include <vector>

namespace tessara::mesher::triangulator {

namespace {

/// Half the width, over the parameter range, of the band in which front edges are examined.
constexpr double kBand = 0.05;
/// The distance, over the size of the surface, within which a node is moved onto a crease rather than joined by
/// another.
constexpr double kSnapDistance = 0.001;
constexpr int kMaxSnapRounds = 10;

/// The front edges at a node, and how many of them run along a crease.
struct OpenEdges {
    int count = 0;
    int alongCrease = 0;
};

OpenEdges countOpenEdges(const MBE0& node) {
    OpenEdges open;
    for (const MBE1* edge : node.getMBE1List()) {
        open.count += edge->isOnFront();
        open.alongCrease += edge->isOnFront() && edge->isNearCrease();
    }
    return open;
}

double meanEdgeLength(const MBE0& node) {
    double sum = 0.0;
    for (const MBE1* edge : node.getMBE1List())
        sum += edge->getLength();
    return sum / node.edgeCount();
}

/// Whether a chain that has just reached the node would leave the face there.
bool leavesFaceAt(const MBE0& node) {
    constexpr int kBoundaryAndChain = 3;
    const auto isInner = [](const MBE1* edge) { return edge->isSideOpen(0) && edge->isSideOpen(1); };
    return countOpenEdges(node).count == kBoundaryAndChain && !std::ranges::all_of(node.getMBE1List(), isInner);
}

/// One line u = c or v = c. A point's parameters are named by their role here: across the line, and along it.
class CreaseLine {
public:
    CreaseLine(Front& front, CreaseDirection direction, double value, double snapDistance2)
        : front_(front), face_(front.face()), direction_(direction), value_(value),
          band_(kBand * (isU() ? face_.range.u : face_.range.v).span()), snapDistance2_(snapDistance2) {}

    Status insert() {
        KeyedArray<MBE1*> nearby;
        TS_TRY(findEdgesInBand(nearby));
        for (const auto& entry : nearby)
            TS_TRY(meet(*entry.value));
        TS_TRY(buildChains());
        return Status::Ok;
    }

private:
    /// An end of a front edge as the line sees it.
    struct EdgeEnd {
        MBE0* node = nullptr;
        double across = 0.0;
        double along = 0.0;
        Point3 onLine; ///< the line's point at `along`

        double distance2() const { return node->getPosition().squaredDistance(onLine); }
    };
    struct Crossing {
        double along;
        MBE0* node;
        double meanEdgeLength; ///< before any chain of this line reaches the node
    };

    bool isU() const { return direction_ == CreaseDirection::U; }
    Uv uvAt(double along) const { return isU() ? Uv{value_, along} : Uv{along, value_}; }
    double alongOf(const Uv& uv) const { return isU() ? uv.v : uv.u; }

    bool passesBetween(const EdgeEnd& a, const EdgeEnd& b, double margin) const {
        return std::min(a.across, b.across) - margin <= value_ && value_ <= std::max(a.across, b.across) + margin;
    }

    Status readEnds(const MBE1& edge, std::array<EdgeEnd, 2>& ends) const {
        for (int i = 0; i < 2; ++i) {
            Spot spot;
            TS_TRY(face_.spotOf(edge.getMBE0(i)->getPoint(), spot));
            ends[i] = {edge.getMBE0(i), isU() ? spot.uv.u : spot.uv.v, alongOf(spot.uv), {}};
            TS_TRY(face_.surface.evaluate(uvAt(ends[i].along), ends[i].onLine));
        }
        return Status::Ok;
    }

    Status findEdgesInBand(KeyedArray<MBE1*>& edges) const {
        for (MBE1* edge : front_.edges()) {
            std::array<EdgeEnd, 2> ends;
            TS_TRY(readEnds(*edge, ends));
            if (passesBetween(ends[0], ends[1], band_))
                edges.append((ends[0].along + ends[1].along) / 2.0, edge);
        }
        edges.sort();
        return Status::Ok;
    }

    /// Marks an edge that runs along the line; gives one that crosses it a node there.
    Status meet(MBE1& edge) {
        std::array<EdgeEnd, 2> ends;
        TS_TRY(readEnds(edge, ends));
        const auto& [a, b] = ends;
        const double extent = std::hypot(b.across - a.across, b.along - a.along);
        if (extent == 0.0)
            return fail();

        if (std::abs(a.across - value_) < band_ && std::abs(b.across - value_) < band_) {
            if (std::abs(b.along - a.along) >= 0.5 * extent)
                return markEdge(edge);
            if (!passesBetween(a, b, 0.0))
                return Status::Ok;
            const EdgeEnd& nearer = a.distance2() <= b.distance2() ? a : b;
            return nearer.distance2() <= snapDistance2_ ? addCrossing(*nearer.node) : splitAtLine(edge, a, b);
        }
        if (!passesBetween(a, b, face_.nurbs->paramTol()))
            return Status::Ok;
        const bool nearA = a.distance2() < snapDistance2_;
        const bool nearB = b.distance2() < snapDistance2_;
        if (nearA && nearB)
            return markEdge(edge);
        return nearA || nearB ? addCrossing(*(nearA ? a : b).node) : splitAtLine(edge, a, b);
    }

    Status markPoint(MBPoint& point) const {
        GeomPoint* record = nullptr;
        TS_TRY(face_.classify(point, record));
        record->setCreaseDirection(direction_);
        point.setNearCrease(true);
        return Status::Ok;
    }

    Status markEdge(MBE1& edge) const {
        edge.setNearCrease(true);
        for (const MBE0* end : edge.getMBE0s())
            TS_TRY(markPoint(end->getPoint()));
        return Status::Ok;
    }

    Status addCrossing(MBE0& node) {
        MBPoint& point = node.getPoint();
        if (!point.isOnVertex())
            TS_TRY(snapNodeToCrease(node));
        TS_TRY(markPoint(point));
        if (crossingNodes_.addUnique(&node))
            crossings_.insert(alongOf(point.findGeomPoint(face_.faceId)->getUV()), &node);
        return Status::Ok;
    }

    /// Splits near the line, but never so near an end that a half would be tiny before its node is moved.
    Status splitAtLine(MBE1& edge, const EdgeEnd& a, const EdgeEnd& b) {
        constexpr double kTowardMiddle = 0.2;
        const Point3 mid = edge.getMidPoint();
        const Point3& farther = (a.distance2() >= b.distance2() ? b : a).node->getPosition();
        Point3 where = farther.combine(1.0 - kTowardMiddle, mid, kTowardMiddle);
        for (const MBE0* end : {a.node, b.node}) {
            const Point3& from = end->getPosition();
            const PointOnSegment foot = closestPointOnSegment(b.onLine, from, mid);
            if (!foot.inside)
                continue;
            where = from.distance(foot.point) < mid.distance(foot.point) ? from.midpoint(mid) : foot.point;
            break;
        }
        SplitHalves halves;
        TS_TRY(front_.splitAtPoint(edge, where, halves));
        TS_TRY(addCrossing(*halves.first->getMBE0(1)));
        return Status::Ok;
    }

    Status putOnLine(MBPoint& point) const {
        GeomPoint* record = nullptr;
        TS_TRY(face_.classify(point, record));
        const Uv uv = uvAt(alongOf(record->getUV()));
        record->setUV(uv);
        Point3 position;
        TS_TRY(face_.surface.evaluate(uv, position));
        point.forcePosition(position);
        point.invalidateParameters();
        return Status::Ok;
    }

    /// A node of a model edge is projected onto the edge and the line in turn, until it is where they cross.
    Status snapNodeToCrease(MBE0& node) const {
        MBPoint target = node.getPoint();
        const Topoid owner = target.getPrimeTopoid();
        const bool onModelEdge = topoidDimension(owner) == kEdgeDimension;
        if (!onModelEdge && topoidDimension(owner) != kFaceDimension)
            return fail();
        TS_TRY(putOnLine(target));
        for (int round = 0; onModelEdge && round < kMaxSnapRounds; ++round) {
            Classification onEdge;
            TS_TRY(target.classifyOn(owner, onEdge, Move::OntoGeometry));
            TS_TRY(putOnLine(target));
            if (target.squaredDistanceTo(onEdge.position) <= snapDistance2_)
                break;
        }
        TS_TRY(node.moveTo(target, front_.minSplitLength()));
        return Status::Ok;
    }

    Status buildChains() {
        std::vector<Crossing> crossings;
        for (const auto& [along, node] : crossings_)
            crossings.push_back({along, node, meanEdgeLength(*node)});
        if (crossings.size() < 2)
            return Status::Ok;

        // The line enters the face at the first crossing from which the boundary does not itself follow it.
        std::size_t from = 0;
        for (; from < crossings.size(); ++from) {
            const OpenEdges open = countOpenEdges(*crossings[from].node);
            if (open.count != 2)
                return fail();
            if (open.alongCrease == 0)
                break;
        }
        while (from + 1 < crossings.size()) {
            const Crossing& to = crossings[from + 1];
            TS_TRY(buildChain(crossings[from], to));
            from += leavesFaceAt(*to.node) ? 2 : 1;
        }
        return Status::Ok;
    }

    /// The size of a chain's edges is the mean of five: the element size, and at each end the size wanted and found.
    Status countChainEdges(const Crossing& from, const Crossing& to, int& count) const {
        double length = 0.0;
        TS_TRY(
            face_.nurbs->isoLength(isU() ? SurfDirection::V : SurfDirection::U, from.along, to.along, value_, length));
        double sum = getMesherParameter(Parameter::ElementSize);
        for (const Crossing* end : {&from, &to})
            sum += front_.sizeAt(end->node->getPosition()) + end->meanEdgeLength;
        count = std::max(1, static_cast<int>(std::lround(length / (sum / 5.0))));
        return Status::Ok;
    }

    Status buildChain(const Crossing& from, const Crossing& to) {
        int count = 0;
        TS_TRY(countChainEdges(from, to, count));
        MBE0* previous = from.node;
        for (int k = 1; k <= count; ++k) {
            Corner next;
            next.node = to.node;
            if (k < count) {
                next.uv = uvAt(from.along + k * (to.along - from.along) / count);
                TS_TRY(face_.surface.evaluate(next.uv, next.position));
                TS_TRY(front_.makeNode(next));
                TS_TRY(markPoint(next.node->getPoint()));
            }
            MBE1* edge =
                MBE1::initWithGeometricMidPoint(face_.faceId, false, *previous, *next.node, front_.links().edges);
            if (!edge)
                return fail();
            openBothSides(*edge);
            edge->setNearCrease(true);
            previous = next.node;
        }
        return Status::Ok;
    }

    Front& front_;
    const FaceSurface& face_;
    const CreaseDirection direction_;
    const double value_;
    const double band_;
    const double snapDistance2_;
    TreeMap<double, MBE0*> crossings_; ///< by their parameter along the line
    NearList<MBE0> crossingNodes_;
};

Status insertCreaseDirection(Front& front, CreaseDirection direction, const GenArray<double>& values) {
    const NurbsSurf& surface = *front.face().nurbs;
    const auto& [u, v] = front.face().range;
    double width = 0.0;
    double height = 0.0;
    TS_TRY(surface.isoLength(SurfDirection::U, u.min, u.max, v.middle(), width));
    TS_TRY(surface.isoLength(SurfDirection::V, v.min, v.max, u.middle(), height));
    const double snapDistance2 = square(kSnapDistance * std::hypot(width, height));
    for (const double value : values)
        TS_TRY(CreaseLine(front, direction, value, snapDistance2).insert());
    return Status::Ok;
}

} // namespace

Status insertCreaseLines(Front& front) {
    if (!front.face().hasCreases())
        return Status::Ok;
    const NurbsSurf& surface = *front.face().nurbs;
    TS_TRY(insertCreaseDirection(front, CreaseDirection::U, surface.getUCreaseList()));
    TS_TRY(insertCreaseDirection(front, CreaseDirection::V, surface.getVCreaseList()));
    TS_TRY(front.sortQueue());
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
