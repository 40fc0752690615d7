#include "mesher/surface/boundary/refine_edges.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/foundation/distance.h"
#include "mesher/foundation/gen_stack.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/foundation/numeric.h"
#include "mesher/surface/boundary/boundary_edges.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

constexpr double kDefaultPasses = 2;
/// Within one pass, the pieces of an edge are split again only while longer than this fraction of it.
constexpr double kFirstPassPieceLimit = 0.33333333333333;
constexpr double kLaterPassPieceLimit = 0.2;
/// The half width of the box in which neighbours are sought, in lengths of the edge.
constexpr double kSearchHalfWidth = 0.51;

// Lengths that agree to a millionth of the shortest count as equal in the order of work.
constexpr double kKeysPerShortestLength = 1e6;
constexpr double kMaxKey = 2e9;
constexpr double kZeroLengthStandIn = 1e-10;
/// The first room and the growth of the stack of pieces still to be split.
constexpr int kPendingChunk = 20;
constexpr int kPendingGrowthPercent = 50;

/// In rising order of urgency.
enum class Proximity { Clear, LongForGap, TooClose };

/// The chord of a straight edge, or the two halves of a curved one.
SmallVector<Segment, 2> piecesOf(const MBE1& edge) {
    const auto [a, b] = edge.getEndPositions();
    if (edge.isStraight())
        return {Segment(a, b)};
    return {Segment(a, edge.getMidPoint()), Segment(edge.getMidPoint(), b)};
}

double squaredGap(const MBE1& edge, const Segment& piece, const MBE1& other, const Segment& otherPiece) {
    const double parallelTolerance = square(edge.getLength() * getMesherParameter(Parameter::DegeneracyTolerance));
    double gap = squaredDistSegmentSegment(piece, otherPiece, parallelTolerance);
    for (const Point3& end : other.getEndPositions())
        gap = std::min(gap, squaredDistPointSegmentDir(end, piece));
    for (const Point3& end : edge.getEndPositions())
        gap = std::min(gap, squaredDistPointSegmentDir(end, otherPiece));
    return gap;
}

double squaredGap(const MBE1& edge, const MBE1& other) {
    double gap = HUGE_VAL;
    for (const Segment& piece : piecesOf(edge))
        for (const Segment& otherPiece : piecesOf(other))
            gap = std::min(gap, squaredGap(edge, piece, other, otherPiece));
    return gap;
}

/// Edges of one model edge, and edges that meet, are close by nature.
bool areConnected(const MBE1& edge, const MBE1& other) {
    return edge.getTopoid() == other.getTopoid() || other.hasEnd(*edge.getMBE0(0)) || other.hasEnd(*edge.getMBE0(1));
}

Status shareFace(const MBE1& edge, const MBE1& other, bool& shared) {
    TopoidSet faces;
    TopoidSet otherFaces;
    TS_TRY(edge.collectTopoids(faces));
    TS_TRY(other.collectTopoids(otherFaces));
    shared = shareTopoid(faces, otherFaces);
    return Status::Ok;
}

void traceCause(const MBE1& edge, const MBE1& other, const char* measure, double value) {
    if (isDebugOn())
        debugStream() << " Split mbe1 " << edge.getId() << " because " << other.getId() << measure << value
                      << std::endl;
}

/// An edge that needs no split carries the walk mark, until a split near it takes that away.
class EdgeRefiner {
public:
    explicit EdgeRefiner(double tolerance) : squaredTolerance_(square(tolerance)) {}

    Status run(const Box& box, double meanLength, int passes) {
        TS_TRY(bins_.init(box, meanLength));
        for (MBE1* edge : MBE1::getRegistry())
            edge->setWalkMark(false);
        for (int pass = 0; pass < passes; ++pass) {
            const int countBefore = MBE1::getCount();
            TS_TRY(runPass(pass == 0));
            if (MBE1::getCount() == countBefore)
                break;
        }
        return Status::Ok;
    }

private:
    /// The unmarked edges, longest first and of equals the youngest.
    static KeyedArray<MBE1*> workOrder() {
        const BoundaryMeasures measures = measureBoundaryEdges();
        const double shortest =
            measures.minLength > 0.0 ? measures.minLength : kZeroLengthStandIn * measures.meanLength();
        KeyedArray<MBE1*> order;
        for (MBE1* edge : MBE1::getRegistry()) {
            const double rank = std::trunc(std::min(edge->getLength() * kKeysPerShortestLength / shortest, kMaxKey));
            if (!edge->hasWalkMark())
                order.append(rank + static_cast<double>(edge->getId()) / MBE1::getNextId(), edge);
        }
        order.sort(SortDirection::Descending);
        return order;
    }

    Status runPass(bool first) {
        TS_TRY(reportProgress(0, stage::kRefineEdges));
        const KeyedArray<MBE1*> order = workOrder();
        for (int i = 0; i < order.size(); ++i) {
            TS_TRY(reportProgress(i * 100 / order.size(), stage::kRefineEdges));
            MBE1& edge = *order[i].value;
            Proximity proximity = Proximity::Clear;
            TS_TRY(splitEdgesByProximity(edge, proximity));
            if (proximity == Proximity::Clear) {
                edge.setWalkMark(true);
            } else if (first || proximity == Proximity::LongForGap) {
                if (isDebugOn())
                    debugStream() << " Split mbe1 " << edge.getId() << " parameter = " << order[i].key << std::endl;
                TS_TRY(subdivide(edge, (first ? kFirstPassPieceLimit : kLaterPassPieceLimit) * edge.getLength()));
            }
        }
        return Status::Ok;
    }

    /// No split can help a piece that is too close; closing such a gap is for the defeaturing.
    Status subdivide(MBE1& edge, double pieceLimit) {
        PtrStack<MBE1> pending(kPendingChunk, kPendingGrowthPercent);
        pending.push(&edge);
        while (MBE1* piece = pending.pop()) {
            TS_TRY(checkCancel());
            if (isDebugOn())
                debugStream() << " Split mbe1 " << piece->getId() << std::endl;
            SplitHalves halves;
            TS_TRY(piece->split({}, bins_.links(), halves));
            for (MBE1* half : {halves.first, halves.second}) {
                Proximity proximity = Proximity::Clear;
                if (half->getLength() > pieceLimit)
                    TS_TRY(splitEdgesByProximity(*half, proximity));
                if (proximity == Proximity::LongForGap)
                    pending.push(half);
            }
        }
        return Status::Ok;
    }

    /// Says whether the edge needs a split; if so, its neighbours are to be looked at again.
    Status splitEdgesByProximity(const MBE1& edge, Proximity& proximity) {
        Box search = Box::fromPoint(edge.getMidPoint());
        search.inflate(kSearchHalfWidth * edge.getLength());
        TS_TRY(bins_.edgesOverlapping(search, near_));
        proximity = Proximity::Clear;
        for (const MBE1* other : near_)
            if (proximity != Proximity::TooClose && !areConnected(edge, *other))
                TS_TRY(weighNeighbour(edge, *other, proximity));
        if (proximity != Proximity::Clear)
            for (MBE1* other : near_)
                other->setWalkMark(false);
        return Status::Ok;
    }

    Status weighNeighbour(const MBE1& edge, const MBE1& other, Proximity& proximity) const {
        const double gap = squaredGap(edge, other);
        const bool tooClose = gap <= squaredTolerance_;
        const double squaredRatio = tooClose ? HUGE_VAL : square(edge.getLength()) / gap;
        bool counts = squaredRatio > square(getMesherParameter(Parameter::ProximitySplitRatio));
        if (counts)
            TS_TRY(shareFace(edge, other, counts));
        if (counts) {
            proximity = tooClose ? Proximity::TooClose : Proximity::LongForGap;
            traceCause(edge, other, tooClose ? " dist2 = " : " ratio2 = ", tooClose ? gap : squaredRatio);
        }
        return Status::Ok;
    }

    const double squaredTolerance_;
    BoundaryEdgeBins bins_;
    PointerList<MBE1> near_;
};

} // namespace

Status refineEdges(const Box& box, double tolerance, double meanLength) {
    const double passes = readNumberSetting("tsmesh refinetimes").value_or(kDefaultPasses);
    TS_TRY(EdgeRefiner(tolerance).run(box, meanLength, static_cast<int>(std::clamp<double>(passes, 0, kHugeInt))));

    const double refinedMean = measureBoundaryEdges().meanLength();
    const double elementSize = getMesherParameter(Parameter::ElementSize);
    if (refinedMean < elementSize)
        setMesherParameter(Parameter::ElementSize, 0.5 * (refinedMean + elementSize));
    return Status::Ok;
}

} // namespace tessara::mesher
