/*
 * Runs the swaps over a queue of triangles. `visitQueuedFaces` takes them one by one and hands
 * each to the pass's own visitor, which asks the acceptance tests in a fixed order and carries out
 * what they allow. New triangles can enter the queue through `links`, so a pass may feed itself
 * until the queue is empty or its limit is reached. The quality and boundary passes demand an
 * improvement, the Delaunay pass only validity.
 */
#include "mesher/volume/improve/swap_passes.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/volume/improve/boundary_flip.h"
#include "mesher/volume/improve/swap_acceptance.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// How many triangles a pass may take for each that is queued at its start.
constexpr std::int64_t kImprovementVisits = 5;
constexpr std::int64_t kDelaunayVisits = 10;
constexpr std::int64_t kSpareDelaunayVisits = 500;

constexpr double kInSphereTolerance = 1e-8;

/// A copy, since the swap of one edge deletes the triangle.
using FaceEdges = std::array<MBE1*, 3>;

template <class Visit>
Status visitQueuedFaces(PointerQueue<MBE2>& faces, std::int64_t limit, Visit visit) {
    std::int64_t count = 0;
    while (MBE2* face = faces.popFront()) {
        // The triangle has left the queue, so it drops its handle before a swap can delete it. The
        // one that exceeds the limit is taken out too, but not visited; those behind it stay
        // queued.
        TS_TRY(face->notify(MBEEvent::ForgetHandle));
        TS_TRY(checkCancel());
        if (++count > limit)
            break;
        TS_TRY(visit(*face));
    }
    return Status::Ok;
}

Status flipWhereBetter(FaceEdges edges, Topoid volume, const LinkSets& links) {
    for (MBE1* edge : edges) {
        // An edge on a curve of the model stays, since a flip would take it out of the curve.
        if (topoidDimension(edge->getTopoid()) == kEdgeDimension)
            continue;
        if (const auto faces = findFlipFaces(*edge); faces && boundaryEdgeFlipImproves(*edge, *faces))
            TS_TRY(flipBoundaryEdge(*edge, *faces, volume, Requeue::No, links));
    }
    return Status::Ok;
}

Status swapFallback(const MBE2& face, Topoid volume, const LinkSets& links) {
    return face.tetCount() == 2 ? Status::Ok : flipWhereBetter(face.getMBE1s(), volume, links);
}

Status swapForQuality(MBE2& face, Topoid volume, TetQualityMode mode, const LinkSets& links) {
    const FaceEdges edges = face.getMBE1s();
    // The first swap is made while the arguments are evaluated. It lies on the far side of the
    // edge and leaves it three tetrahedra, the number `removeEdge32` needs.
    const auto thenRemove = [&](Status firstSwap, MBE1& edge) {
        return firstSwap == Status::Ok ? removeEdge32(edge, volume, Requeue::No, links) : fail();
    };

    // Single swaps come before pairs, and the function returns after the first swap or pair made,
    // because that may delete `face` and some of its edges.
    if (faceSwapImproves(face, mode))
        return swapFace23(face, volume, Requeue::No, links);
    for (MBE1* edge : edges)
        if (edgeRemovalImproves(*edge, mode))
            return removeEdge32(*edge, volume, Requeue::No, links);
    for (MBE1* edge : edges)
        if (edgeSwap44Improves(*edge, mode))
            return edge->removeInteriorEdge(volume, mode, links);
    for (MBE1* edge : edges)
        if (MBE2* first = faceSwapThenRemovalImproves(*edge, face, mode))
            return thenRemove(swapFace23(*first, volume, Requeue::No, links), *edge);
    for (MBE1* edge : edges)
        if (MBE1* first = doubleRemovalImproves(*edge, face, mode))
            return thenRemove(removeEdge32(*first, volume, Requeue::No, links), *edge);
    for (MBE1* edge : edges)
        if (const auto first = edgeSwapThenRemovalImproves(*edge, face, mode))
            return thenRemove(swapEdge44(*first->edge, volume, Requeue::No, *first->diagonalNode, links), *edge);
    return swapFallback(face, volume, links);
}

Status delaunayBoundaryFlip(const MBE2& face, Topoid volume, const LinkSets& links) {
    const FaceEdges edges = face.getMBE1s();
    for (MBE1* edge : edges) {
        if (topoidDimension(edge->getTopoid()) != kFaceDimension)
            continue;
        if (const auto faces = findFlipFaces(*edge); faces && boundaryEdgeFlipValid(*edge, *faces))
            TS_TRY(flipBoundaryEdge(*edge, *faces, volume, Requeue::Around, links));
    }
    return Status::Ok;
}

Status swapTowardDelaunay(MBE2& face, Topoid volume, TetQualityMode mode, const LinkSets& links) {
    // A triangle with fewer than two tetrahedra is left alone. Otherwise one tetrahedron is tested
    // against the apex of the other.
    if (face.tetCount() < 2 || !insideCircumsphere(*face.getMBE3s()[0], *face.getApexMBE0s()[1]))
        return Status::Ok;
    if (faceSwapValid(face, mode))
        return swapFace23(face, volume, Requeue::Around, links);
    for (MBE1* edge : face.getMBE1s())
        if (edgeRemovalValid(*edge, mode))
            return removeEdge32(*edge, volume, Requeue::Around, links);
    for (MBE1* edge : face.getMBE1s())
        if (const MBE0* diagonalNode = delaunayEdgeSwap44Valid(*edge, mode))
            return swapEdge44(*edge, volume, Requeue::Around, *diagonalNode, links);
    return delaunayBoundaryFlip(face, volume, links);
}

} // namespace

Status combinationSwapPass(PointerQueue<MBE2>& faces, Topoid volume, TetQualityMode mode, const LinkSets& links) {
    return visitQueuedFaces(faces, kImprovementVisits * faces.size(),
                            [&](MBE2& face) { return swapForQuality(face, volume, mode, links); });
}

Status boundaryFlipPass(PointerQueue<MBE2>& faces, Topoid volume, const LinkSets& links) {
    // The limit is 0 for a queue of one, whose triangle is then taken out unvisited; 200 triangles
    // allow 995 visits.
    return visitQueuedFaces(faces, kImprovementVisits * (faces.size() - 1), [&](const MBE2& face) {
        if (face.tetCount() == 2)
            return Status::Ok;
        FaceEdges edges = face.getMBE1s();
        // Sorted by id, so that the order of the flips does not depend on how the triangle stores
        // its edges.
        std::ranges::sort(edges, ById{});
        return flipWhereBetter(edges, volume, links);
    });
}

Status delaunaySwapPass(PointerQueue<MBE2>& faces, Topoid volume, TetQualityMode mode, const LinkSets& links) {
    // 200 triangles allow 2500 visits. The constant share gives a short queue room for the
    // triangles that its swaps send back.
    return visitQueuedFaces(faces, kDelaunayVisits * faces.size() + kSpareDelaunayVisits,
                            [&](MBE2& face) { return swapTowardDelaunay(face, volume, mode, links); });
}

bool insideCircumsphere(const MBE3& tet, const MBE0& node) {
    std::array<Vector3, 4> d;
    for (int i = 0; i < 4; ++i)
        d[i] = tet.getMBE0(i)->getPosition() - node.getPosition();
    const auto term = [&d](int i, int j, int k, int lifted) {
        return d[i].dot(d[j].cross(d[k])) * d[lifted].squaredLength();
    };
    // The sign depends on the order of the corners. With the origin and the unit points on x, y
    // and z, in that order, the node (0.25, 0.25, 0.25) gives -0.5625, which is inside for a model
    // size of 1; the node (1, 1, 1) lies on the sphere and gives 0.
    const double determinant = term(0, 1, 2, 3) - term(0, 1, 3, 2) + term(0, 2, 3, 1) - term(1, 2, 3, 0);
    const double size = getMesherParameter(Parameter::ModelSize);
    return determinant < -kInSphereTolerance * size * size * size * size * size;
}

} // namespace tessara::mesher
