// Removing inner nodes that have too few triangles. A node and its edges go with the release of its last triangle.

#include "mesher/attributes/parameters.h"
#include "mesher/surface/sizer.h"
#include "mesher/surface/swapper/face_swapper.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

// Takes out inner nodes with three or four triangles and closes the hole with one or two. Both
// passes filter the nodes with isRemovable and test the planned triangles before calling replace,
// so a refused node leaves the mesh as it was. Counts are read live: a removal can lower a
// neighbour's valence and so qualify it later in the same pass, if its turn is still to come.
constexpr const char* kContext = " delauney swapping ";
constexpr AllocationMessages kRemovalAllocation =
    kSwapperAllocation.with(Allocated::MBE2, " out of memory trying to create a MBE2");

/// The outline of the four triangles round a node, in their own sense. Edge i runs from node i to the next.
struct Outline {
    std::array<MBE0*, 4> nodes{};
    std::array<MBE1*, 4> edges{};
};

/// Nothing when the triangles do not close round the node.
std::optional<Outline> walkOutline(const MBE0& centre, MBE2& first) {
    Outline outline;
    const MBE2* triangle = &first;
    for (int i = 0; i < 4; ++i) {
        // With the centre at corner 1, the outline gets corner 2 and the edge from 2 to 0; the
        // spoke from 0 to 1 then leads to the next triangle.
        const std::optional<int> cornerFound = triangle->findMBE0(centre);
        if (!cornerFound)
            return std::nullopt;
        const int corner = *cornerFound;
        outline.nodes[i] = triangle->getMBE0((corner + 1) % 3);
        outline.edges[i] = triangle->getMBE1((corner + 1) % 3);
        const auto atSpoke = triangle->getMBE1((corner + 2) % 3)->getMBE2List();
        if (atSpoke.size() != 2)
            return std::nullopt;
        // The comparison serves as an index: it is 1 when the first entry is the current triangle,
        // which picks the other one.
        triangle = atSpoke[atSpoke[0] == triangle];
    }
    return outline;
}

} // namespace

Status FaceSwapper::removeValence3Nodes() {
    prepareFlags();
    // Ids are looked up afresh because a node may have gone since the list was gathered.
    for (const std::int32_t id : nodeIds_)
        if (MBE0* node = MBE0::findById(id); node && isRemovable(*node, 3))
            TS_TRY(reportingAllocation(kRemovalAllocation, [&] { return removeValence3Node(*node); }));
    refresh();
    return Status::Ok;
}

Status FaceSwapper::removeValence4Nodes() {
    prepareFlags();
    for (const std::int32_t id : nodeIds_)
        if (MBE0* node = MBE0::findById(id); node && isRemovable(*node, 4))
            TS_TRY(reportingAllocation(kRemovalAllocation, [&] { return removeValence4Node(*node); }));
    refresh();
    return Status::Ok;
}

/// A node on a vertex, a seam or a crease holds the mesh to the model, even with all its triangles in this face.
bool FaceSwapper::isRemovable(const MBE0& node, int valence) const {
    // Equal counts of triangles and edges mean a closed ring; an open fan of three triangles would
    // have four edges.
    if (node.hasSwapperMark() || node.tetCount() > 0 || node.faceCount() != valence || node.edgeCount() != valence)
        return false;
    const MBPoint& point = node.getPoint();
    return !point.isNearCrease() && point.collectTopoids() == TopoidSet{faceId_} &&
           std::ranges::all_of(node.getMBE1List(), [](const MBE1* edge) { return mayGo(*edge); }) &&
           std::ranges::all_of(node.getMBE2List(), [&](const MBE2* triangle) { return liesOnFace(triangle); });
}

Status FaceSwapper::removeValence3Node(MBE0& node) {
    const NearList<MBE2> star = node.getMBE2List();
    const Corners& lastCorners = star.back()->getMBE0s();
    const auto third = std::ranges::find_if(lastCorners, [&](MBE0* other) { return !star.front()->hasMBE0(*other); });
    if (third == lastCorners.end())
        return fail(kContext, 0, " cross reference error ");
    // Putting the third outline node in the removed node's place keeps the orientation: a front
    // triangle (a, b, node) becomes (a, b, third).
    Corners corners = star.front()->getMBE0s();
    std::ranges::replace(corners, &node, *third);

    Tri6 positions;
    for (int i = 0; i < 3; ++i) {
        const MBE1* side = corners[i]->findMBE1To(*corners[(i + 1) % 3]);
        if (!side)
            return Status::Ok;
        positions[i] = corners[i]->getPosition();
        // The sides outlive the removal, so the quality is judged with their actual mid-side
        // points, curved or not.
        positions[3 + i] = side->getMidPoint();
    }
    if (quadTriQuality(positions) < getMesherParameter(Parameter::MinTriangleQuality))
        return Status::Ok;

    bool agree = false;
    TS_TRY(normalsAgree(corners, agree));
    if (agree)
        TS_TRY(replace(star, {&corners, 1}));
    return Status::Ok;
}

Status FaceSwapper::removeValence4Node(MBE0& node) {
    // If the size wanted is 2, a longest edge of 2.5 keeps the node, while 1.5 lets the checks go
    // on.
    if (sizer_ && node.getEdgeLengthRange().maxLength > sizer_->sizeAt(node.getPosition()))
        return Status::Ok;
    const NearList<MBE2> star = node.getMBE2List();
    const std::optional<Outline> outline = walkOutline(node, *star.front());
    if (!outline)
        return fail(kContext, 0, " cross reference error ");
    if (std::ranges::any_of(outline->edges, &MBE1::isNearCrease))
        return Status::Ok;

    const auto [r0, r1, r2, r3] = outline->nodes;
    // One split per diagonal, r0 to r2 or r1 to r3, with every triangle in the sense of the
    // outline. On a concave outline one diagonal can fall outside; a triangle then flips and
    // facesToward refuses the split.
    const std::array<CornersPair, 2> splits{CornersPair{{{r0, r1, r2}, {r2, r3, r0}}},
                                            CornersPair{{{r0, r1, r3}, {r1, r2, r3}}}};
    const Vector3 normal = meanNormal(star);
    // Zero stands for a refused split, whether facesToward skips it or pairQuality rejects it.
    std::array<double, 2> qualities{};
    for (int i = 0; i < 2; ++i)
        if (facesToward(splits[i], normal))
            TS_TRY(pairQuality(splits[i], qualities[i]));

    const int best = qualities[0] > qualities[1] ? 0 : 1;
    // worstQuality_ dates from the last refresh. With qualities 0.3 and 0.5, a minimum of 0.2 and
    // a worst of 0.4, the second split is made; at a worst of 0.6 the node stays.
    if (qualities[best] > getMesherParameter(Parameter::MinTriangleQuality) && qualities[best] >= worstQuality_)
        TS_TRY(replace(star, splits[best]));
    return Status::Ok;
}

} // namespace tessara::mesher
