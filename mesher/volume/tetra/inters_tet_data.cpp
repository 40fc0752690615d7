/*
 * Turns a tetrahedron with curved edges into a set of flat ones, and tests such pieces against
 * mesh edges. setUp stores the corners and mid-side points, splitAll replaces each piece that
 * still has an edge point by two or four smaller ones until none has, and getSubTet then gives the
 * pieces out. A piece is a record of ten indices into one shared list of points: four corners,
 * then six edge slots. The fixed tables say how the slots pass from a piece to its parts and where
 * a split may need a new point.
 */
#include "mesher/volume/tetra/inters_tet_data.h"

#include "mesher/entities/mbe3.h"
#include "mesher/volume/tetra/tet_planes.h"

#include <algorithm>
#include <new>

namespace tessara::mesher {

namespace split_tables {

// In the split rows an entry from 0 to 9 copies that slot of the piece being split, N leaves the
// slot without a point, and a negative entry -m - 1 asks for row m of kNewPoints: -1 is row 0 and
// -12 is row 11.
constexpr int N = IntersTetData::kNoPoint;

// For a piece with a face that has all three edge points, one block per face. The first row joins
// these points to the opposite corner; the others each keep one corner of the face. In the second
// row, with corners 6, 0, 4 and 3, the edge from 0 to 3 keeps old slot 7, while -3 and -1 stand
// for the new edges from 6 and from 4 to corner 3.
const std::array<std::array<Row, 4>, 4> kByFace{{
    {{{4, 5, 6, 3, N, N, N, N, N, N},
      {6, 0, 4, 3, N, N, N, -3, 7, -1},
      {4, 1, 5, 3, N, N, N, -1, 8, -2},
      {5, 2, 6, 3, N, N, N, -2, 9, -3}}},
    {{{7, 8, 4, 2, N, N, N, N, N, N},
      {4, 0, 7, 2, N, N, N, -4, 6, -5},
      {8, 1, 4, 2, N, N, N, -6, 5, -4},
      {7, 3, 8, 2, N, N, N, -5, 9, -6}}},
    {{{5, 8, 9, 0, N, N, N, N, N, N},
      {5, 1, 8, 0, N, N, N, -7, 4, -8},
      {9, 2, 5, 0, N, N, N, -9, 6, -7},
      {8, 3, 9, 0, N, N, N, -8, 7, -9}}},
    {{{6, 9, 7, 1, N, N, N, N, N, N},
      {7, 0, 6, 1, N, N, N, -11, 4, -10},
      {6, 2, 9, 1, N, N, N, -10, 5, -12},
      {9, 3, 7, 1, N, N, N, -12, 8, -11}}},
}};

// For a split in two at one edge point, one block per slot from 4 to 9. The halves of the split
// edge are straight from then on, hence the N. Both parts share the two new edges from the split
// point to the corners off that edge, so the same two negative entries occur in both rows.
const std::array<std::array<Row, 2>, 6> kByEdge{{
    {{{0, 2, 3, 4, 6, 9, 7, N, -4, -1}, {1, 3, 2, 4, 8, 9, 5, N, -1, -4}}},
    {{{0, 2, 3, 5, 6, 9, 7, -7, N, -2}, {0, 3, 1, 5, 7, 8, 4, -7, -2, N}}},
    {{{0, 3, 1, 6, 7, 8, 4, N, -3, -10}, {1, 3, 2, 6, 8, 9, 5, -10, -3, N}}},
    {{{0, 1, 2, 7, 4, 5, 6, N, -11, -5}, {1, 3, 2, 7, 8, 9, 5, -11, N, -5}}},
    {{{0, 1, 2, 8, 4, 5, 6, -8, N, -6}, {0, 2, 3, 8, 6, 9, 7, -8, -6, N}}},
    {{{0, 1, 2, 9, 4, 5, 6, -9, -12, N}, {0, 3, 1, 9, 7, 8, 4, -9, N, -12}}},
}};

// A row holds an edge slot, the corner across the face from it, and that face. Each of the six
// edges belongs to two faces, which makes twelve rows. Row 0 is the segment from slot 4 to corner
// 3 on face 1, whose corners are 0, 1 and 3.
const std::array<NewPoint, 12> kNewPoints{{{3, 4, 1},
                                           {5, 3, 2},
                                           {6, 3, 3},
                                           {4, 2, 0},
                                           {7, 2, 3},
                                           {8, 2, 2},
                                           {5, 0, 0},
                                           {8, 0, 1},
                                           {9, 0, 3},
                                           {6, 1, 0},
                                           {7, 1, 1},
                                           {9, 1, 2}}};

// Three corners of a face, then its edge slots, with slot k between corners k and k + 1, counted
// round. In face 1, slot 4 joins 0 and 1, slot 8 joins 1 and 3, and slot 7 joins 3 and 0.
// makeSplitPoint depends on this order.
const std::array<std::array<int, 6>, 4> kFacePositions{
    {{0, 1, 2, 4, 5, 6}, {0, 1, 3, 4, 8, 7}, {1, 2, 3, 5, 9, 8}, {0, 2, 3, 6, 9, 7}}};

} // namespace split_tables

namespace {

constexpr const char* kContext = " inters tet data ";
constexpr int kFirstEdgeSlot = 4;
// Indices 0 to 9 belong to the corners and edges of the tetrahedron and the last one stays empty,
// so points made by splits start at index 11.
constexpr int kPointsReserved = 11;
/// A face whose edge points lie this close to the plane of its corners, relative to the segment, counts as flat.
constexpr double kFlatFace = 1e-4;
/// Splits of one candidate; far more than any curved tetrahedron needs.
constexpr int kMostTets = 4096;

// The edge slots of each face. The place in this list is the face number that kByFace, kNewPoints
// and kFacePositions use, so the four tables must keep the same order.
constexpr std::array<std::array<int, 3>, 4> kFaceSlots{{{4, 5, 6}, {4, 7, 8}, {5, 8, 9}, {6, 9, 7}}};

/// Planes of a sub-tetrahedron through each corner: all but the one opposite it.
constexpr std::array<std::array<int, 3>, 4> kPlanesAtCorner{{{0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {1, 2, 3}}};

// Corners made by a split have no node, so a null has to be turned away first or it would match
// them.
bool isCornerOf(const SubTet& piece, const MBE0* node) {
    return node && std::ranges::find(piece.nodes, node) != piece.nodes.end();
}

} // namespace

bool subTetHitsEdges(const SubTet& piece, const PointerList<MBE1>& edges, double height) {
    return firstEdgeThrough(piece, edges, height) >= 0;
}

// Gives the place of the first edge, in list order, that passes through the piece, or -1. An edge
// that ends at a corner touches the piece in any case, so it gets a test of its own. If both its
// ends are corners, the first one decides.
int firstEdgeThrough(const SubTet& piece, const PointerList<MBE1>& edges, double height) {
    const TetPlanes planes = tetFacePlaneOffsets(piece.positions, height);
    for (int index = 0; index < edges.size(); ++index) {
        const MBE1* edge = edges[index];
        const auto [end0, end1] = edge->getMBE0s();
        const Point3 mid = edge->getMidPoint();
        const MBE0* atCorner = isCornerOf(piece, end0) ? end0 : isCornerOf(piece, end1) ? end1 : nullptr;
        if (atCorner) {
            // From a corner, the edge enters the piece when its middle lies within the planes that meet there.
            const auto corner =
                static_cast<std::size_t>(std::ranges::find(piece.nodes, atCorner) - piece.nodes.begin());
            const auto values = planes.valuesAt(mid);
            // The plane opposite the corner is left out, as the edge may go on through it: at
            // corner 0 only planes 0, 2 and 3 count. A value of 0 lies on the plane and still
            // passes.
            if (std::ranges::all_of(kPlanesAtCorner[corner],
                                    [&](int plane) { return values[static_cast<std::size_t>(plane)] <= 0.0; }))
                return index;
            continue;
        }
        const auto a = planes.valuesAt(end0->getPosition()), b = planes.valuesAt(end1->getPosition());
        if (edge->isStraight()) {
            if (segmentIntersectsTet(a, b))
                return index;
            continue;
        }
        // A curved edge is tested as two straight halves that meet at its middle.
        const auto m = planes.valuesAt(mid);
        if (segmentIntersectsTet(a, m) || segmentIntersectsTet(m, b))
            return index;
    }
    return -1;
}

// The box is extended and not reset, and it stays as it was when memory runs out. Mid-side points
// go into it too, since a curved edge can reach outside the box of the corners.
Status IntersTetData::setUp(const std::array<const MBE0*, 3>& baseNodes, const std::array<Point3, 3>& basePositions,
                            const std::array<const MBE1*, 3>& baseEdges, const MBE0* apexNode,
                            const Point3& apexPosition, double threshold, Box& box) {
    try {
        setUpRecord(baseNodes, basePositions, baseEdges, apexNode, apexPosition, threshold);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    for (const auto& point : points_)
        if (point)
            box.extend(*point);
    return Status::Ok;
}

Status IntersTetData::outOfMemory() {
    return fail(kContext, 0, " Out of memory in IntersTetData");
}

void IntersTetData::setUpRecord(const std::array<const MBE0*, 3>& baseNodes, const std::array<Point3, 3>& basePositions,
                                const std::array<const MBE1*, 3>& baseEdges, const MBE0* apexNode,
                                const Point3& apexPosition, double threshold) {
    threshold_ = threshold;
    nodes_ = {baseNodes[0], baseNodes[1], baseNodes[2], apexNode};
    edges_ = {baseEdges[0], baseEdges[1], baseEdges[2], nullptr, nullptr, nullptr};
    // Without an apex node there are no edges to look up, and two nodes may have no edge between
    // them. Such a side stays null and is taken as straight.
    if (apexNode)
        for (int i = 0; i < 3; ++i)
            edges_[3 + i] = baseNodes[i] ? baseNodes[i]->findMBE1To(*apexNode) : nullptr;
    straight_ = std::ranges::none_of(edges_, [](const MBE1* edge) { return edge && !edge->isStraight(); });

    const std::array<Point3, 4> corners{basePositions[0], basePositions[1], basePositions[2], apexPosition};
    // With no curved edge the four corners are enough, and splitAll returns at once.
    points_.assign(straight_ ? 4 : kPointsReserved, std::nullopt);
    for (int i = 0; i < 4; ++i)
        points_[static_cast<std::size_t>(i)] = corners[static_cast<std::size_t>(i)];
    if (!straight_)
        for (int i = 0; i < 6; ++i)
            if (const MBE1* edge = edges_[static_cast<std::size_t>(i)])
                points_[static_cast<std::size_t>(kFirstEdgeSlot) + static_cast<std::size_t>(i)] = edge->getMidPoint();
    SubTetRecord whole{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // In a curved tetrahedron even a straight edge keeps its mid-side point; only a missing edge
    // loses its slot. At this stage slot and point index are the same number.
    for (std::size_t i = 0; i < 6; ++i)
        if (straight_ || !edges_[i])
            whole[kFirstEdgeSlot + i] = kNoPoint;
    tets_.assign(1, whole);
    done_.assign(1, false);
}

// Null for an index out of range and for an empty entry. The pointer goes into points_, so it must
// not be used after another point is added.
const Point3* IntersTetData::point(int index) const {
    if (index < 0 || index >= static_cast<int>(points_.size()))
        return nullptr;
    const auto& entry = points_[static_cast<std::size_t>(index)];
    return entry ? &*entry : nullptr;
}

bool IntersTetData::hasEdgePoints(const SubTetRecord& record) {
    return std::any_of(record.begin() + kFirstEdgeSlot, record.end(), [](int index) { return index != kNoPoint; });
}

// Each split starts the search again from the first piece, because it adds pieces and may move
// tets_, which would leave `record` dangling. Pieces found without edge points are marked in done_
// and skipped in later rounds. The limit is tested before a split, so 4095 pieces may still become
// 4098.
Status IntersTetData::splitAll() {
    if (straight_)
        return Status::Ok;
    for (bool changed = true; changed;) {
        changed = false;
        const int count = tetCount();
        for (int i = 0; i < count && !changed; ++i) {
            if (done_[static_cast<std::size_t>(i)])
                continue;
            const SubTetRecord& record = tets_[static_cast<std::size_t>(i)];
            if (!hasEdgePoints(record)) {
                done_[static_cast<std::size_t>(i)] = true;
                continue;
            }
            if (tetCount() >= kMostTets)
                return fail(kContext, 0, " Too many pieces in IntersTetData");
            // A face with all three edge points is preferred, as one split then deals with all of
            // them. Only when there is no such face is the piece split at its first edge point.
            const auto face = std::ranges::find_if(kFaceSlots, [&](const std::array<int, 3>& slots) {
                return std::ranges::all_of(slots, [&](int slot) { return record[slot] != kNoPoint; });
            });
            if (face != kFaceSlots.end())
                TS_TRY(splitByFace(i, static_cast<int>(face - kFaceSlots.begin())));
            else
                TS_TRY(splitByEdge(i, static_cast<int>(std::find_if(record.begin() + kFirstEdgeSlot, record.end(),
                                                                    [](int index) { return index != kNoPoint; }) -
                                                       record.begin())));
            changed = true;
        }
    }
    return Status::Ok;
}

namespace {

/// Applies split rows to `before`, making each new point once.
template <std::size_t Pieces>
Status applySplit(IntersTetData& data, const SubTetRecord& before, const std::array<split_tables::Row, Pieces>& rows,
                  std::array<SubTetRecord, Pieces>& pieces) {
    // Keeps the index of each new point, with -1 for one not asked for yet, so that parts sharing
    // an edge get the same point. An answer of kNoPoint is kept as well. `before` may refer into
    // tets_, because making points appends to points_ only.
    std::array<int, 12> made;
    made.fill(-1);
    for (std::size_t p = 0; p < Pieces; ++p) {
        for (std::size_t k = 0; k < 10; ++k) {
            const int entry = rows[p][k];
            if (entry >= 0 && entry < IntersTetData::kNoPoint) {
                pieces[p][k] = before[static_cast<std::size_t>(entry)];
            } else if (entry == IntersTetData::kNoPoint) {
                pieces[p][k] = IntersTetData::kNoPoint;
            } else {
                const auto m = static_cast<std::size_t>(-entry - 1);
                if (made[m] < 0)
                    TS_TRY(data.makeSplitPoint(static_cast<int>(m), before, made[m]));
                pieces[p][k] = made[m];
            }
        }
    }
    return Status::Ok;
}

} // namespace

// The pieces are built aside and written back by place, so a failure on the way leaves tets_
// unchanged.
Status IntersTetData::splitByFace(int tet, int face) {
    if (tet < 0 || tet >= tetCount() || face < 0 || face > 3)
        return fail();
    std::array<SubTetRecord, 4> pieces;
    TS_TRY(applySplit(*this, tets_[static_cast<std::size_t>(tet)],
                      split_tables::kByFace[static_cast<std::size_t>(face)], pieces));
    return place(tet, pieces);
}

Status IntersTetData::splitByEdge(int tet, int slot) {
    if (tet < 0 || tet >= tetCount() || slot < kFirstEdgeSlot || slot > 9)
        return fail();
    std::array<SubTetRecord, 2> pieces;
    TS_TRY(applySplit(*this, tets_[static_cast<std::size_t>(tet)],
                      split_tables::kByEdge[static_cast<std::size_t>(slot - kFirstEdgeSlot)], pieces));
    return place(tet, pieces);
}

// The first piece takes the place of the one that was split and the others go to the end, so a
// split into four adds three records.
Status IntersTetData::place(int tet, std::span<const SubTetRecord> pieces) {
    // Room first, growing as the vectors would, so that a failure leaves the record as it was.
    const std::size_t need = tets_.size() + pieces.size() - 1;
    try {
        // Doubling avoids a move of the list at each split. Once both lists have room, the appends
        // below need no memory, so tets_ and done_ stay equally long.
        if (tets_.capacity() < need)
            tets_.reserve(std::max(need, 2 * tets_.capacity()));
        if (done_.capacity() < need)
            done_.reserve(std::max(need, 2 * done_.capacity()));
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    tets_[static_cast<std::size_t>(tet)] = pieces[0];
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        tets_.push_back(pieces[p]);
        done_.push_back(false);
    }
    return Status::Ok;
}

// `index` comes back as kNoPoint with status Ok when the new edge is straight enough; that is a
// result and not a failure.
Status IntersTetData::makeSplitPoint(int m, const SubTetRecord& record, int& index) {
    index = kNoPoint;
    if (m < 0 || m >= 12)
        return fail();
    const auto [a, b, face] = split_tables::kNewPoints[static_cast<std::size_t>(m)];
    const Point3* pa = point(record[static_cast<std::size_t>(a)]);
    const Point3* pb = point(record[static_cast<std::size_t>(b)]);
    if (!pa || !pb)
        return fail(kContext, 0, "Corner pont not defined ");
    const double length = pa->distance(*pb);

    const auto& positions = split_tables::kFacePositions[static_cast<std::size_t>(face)];
    std::array<Point3, 6> p;
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3* corner = point(record[static_cast<std::size_t>(positions[k])]);
        if (!corner)
            return fail(kContext, 0, "Corner pont not defined ");
        p[k] = *corner;
    }
    // An edge without a point is straight, so its midpoint completes the six-node triangle.
    for (std::size_t k = 0; k < 3; ++k) {
        const Point3* onEdge = point(record[static_cast<std::size_t>(positions[3 + k])]);
        p[3 + k] = onEdge ? *onEdge : p[k].midpoint(p[(k + 1) % 3]);
    }

    // Only the distance from the plane of the corners is measured. If all three edge points are
    // near enough to it, the new edge stays straight, even where the sides curve within the plane.
    const Vector3 normal = (p[1] - p[0]).cross(p[2] - p[0]).normalized();
    const double offset = normal.dot(asVector3(p[0]));
    if (std::all_of(p.begin() + 3, p.end(),
                    [&](const Point3& q) { return std::abs(normal.dot(asVector3(q)) - offset) <= kFlatFace * length; }))
        return Status::Ok;

    // The six-node triangle at barycentric 1/2 for the segment's corner and 1/4 for the others: the corner's shape
    // function vanishes there, each other corner's is -1/8, the two edges at the corner weigh 1/2 and the far one 1/4.
    const int corner = std::find(positions.begin(), positions.begin() + 3, a < 4 ? a : b) - positions.begin();
    // Edge points 3 + c and 3 + last lie on the sides that meet at the segment's corner, and 3 +
    // next lies across from it. For corner 3 in face 1, c = 2, next = 0 and last = 1, so slots 7
    // and 8 weigh 1/2 each and slot 4 weighs 1/4.
    const auto c = static_cast<std::size_t>(corner), next = (c + 1) % 3, last = (c + 2) % 3;
    const Vector3 x = asVector3(p[next]) * -0.125 + asVector3(p[last]) * -0.125 + asVector3(p[3 + c]) * 0.5 +
                      asVector3(p[3 + last]) * 0.5 + asVector3(p[3 + next]) * 0.25;
    const Point3 bent = asPoint3(x);
    // The bend is relative to the length: 0.1 off the middle of a segment 2 long is 0.05, which a
    // threshold of 0.1 lets pass as straight.
    if (bent.distance(pa->midpoint(*pb)) / length < threshold_)
        return Status::Ok;
    try {
        // The append may move points_, so pa and pb are not to be used from here on.
        points_.emplace_back(bent);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    index = static_cast<int>(points_.size()) - 1;
    return Status::Ok;
}

// Gives corners only, so the pieces follow the curved shape only after splitAll. Indices 0 to 3
// are the original corners and bring their nodes, while a corner made from an edge point has a
// null node. `tet` is not checked and must lie from 0 to tetCount() - 1.
SubTet IntersTetData::getSubTet(int tet) const {
    SubTet piece;
    const SubTetRecord& r = tets_[static_cast<std::size_t>(tet)];
    for (std::size_t k = 0; k < 4; ++k) {
        piece.nodes[k] = r[k] < 4 ? nodes_[static_cast<std::size_t>(r[k])] : nullptr;
        if (const Point3* at = point(r[k]))
            piece.positions[k] = *at;
    }
    return piece;
}

} // namespace tessara::mesher
