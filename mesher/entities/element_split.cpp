// Splitting a triangle or a tetrahedron.

#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/entities/replacement.h"
#include "mesher/geometry/host_access.h"

namespace tessara::mesher {

namespace {

/// The mean of the parameters of three points of the triangle; (0, 0) when one of them has none.
Uv startParameters(const MBE2& face) {
    // The choice is made once for the whole triangle, so the mean is taken over three mid-side
    // points or three corners, never a mix.
    const bool useMidPoints = face.isPlanar() && !face.hasStraightEdges();
    Uv sum;
    for (int i = 0; i < 3; ++i) {
        const MBPoint* point = useMidPoints ? face.getMBE1(i)->getMidMBPoint() : &face.getMBE0(i)->getPoint();
        const GeomPoint* record = point ? point->findGeomPoint(face.getTopoid()) : nullptr;
        if (!record)
            return {};
        sum = {sum.u + record->getU(), sum.v + record->getV()};
    }
    return {sum.u / 3.0, sum.v / 3.0};
}

Status placeOnModelFace(const MBE2& face, const Point3& target, MBPoint& point) {
    const MeshAttData* attribute = findAttribute(face.getTopoid());
    const QelSurfaceGeom* surface = attribute ? attribute->entity().surfaceGeom() : nullptr;
    if (!surface)
        return fail();
    // The mean parameters only give the projection a start; the position and parameters stored in
    // the point are the ones it returns.
    const SurfacePoint nearest = hostProject(*surface, target, startParameters(face));
    point.resetOnSurface(nearest.point, face.getTopoid(), nearest.uv);
    // The mesher's analytic surfaces have parameters of their own, for which the host's are only a guess.
    point.invalidateParameters();
    TS_TRY(point.classifyOn(face.getTopoid()));
    return Status::Ok;
}

// A triangle inside a volume gets its node exactly at `target`, while one on a model face gets it
// at the projection of `target` onto the surface.
Status makeNodeOnFace(const MBE2& face, const Point3& target, const Links& links, MBE0*& node) {
    const int dimension = topoidDimension(face.getTopoid());
    if (dimension < kFaceDimension)
        return fail("MBE2", 0, " Face not associated with volume or face ");
    auto point = std::make_unique<MBPoint>(target, face.getTopoid());
    if (dimension == kFaceDimension)
        TS_TRY(placeOnModelFace(face, target, *point));
    node = MBE0::init(std::move(point), links);
    return node ? Status::Ok : fail();
}

/// Builds the three pieces of a triangle of a model face, and lists them in its place.
Status fanModelFace(const MBE2& face, MBE0& node, const LinkSets& links) {
    FaceTraits traits(face);
    traits.planar = face.isPlanar();
    traits.onModelFace = true;
    traits.deletable = true;
    // The spokes are made ahead of the pieces, so that their mid-side points and marks are set
    // here. The mark also makes `MBE1::removeInteriorEdge` pass them over.
    for (MBE0* corner : face.getMBE0s()) {
        MBE1* spoke = MBE1::initWithGeometricMidPoint(traits.topoid, traits.planar, *corner, node, links.edges);
        if (!spoke)
            return fail();
        spoke->setOnModelEdge(true);
    }
    removeFromModelFace(face);
    // Each piece has the node in place of one corner: (a, b, c) gives (n, b, c), (a, n, c) and (a,
    // b, n), which all keep the direction of the old triangle.
    for (const MBE0* corner : face.getMBE0s()) {
        MBE2* piece = traits.makeFace(withCorner(face.getMBE0s(), *corner, node), links);
        if (!piece)
            return fail();
        addToModelFace(*piece);
    }
    return Status::Ok;
}

// Joins each side of the triangle and the node to the far corner of the tetrahedron. A side
// without a tetrahedron is no error and needs no work.
Status splitTetOnSide(const MBE2& face, int side, MBE0& node, const LinkSets& links) {
    MBE3* const tet = face.getMBE3s()[side];
    if (!tet)
        return Status::Ok;
    std::array<TetCorners, 3> pieces;
    for (int i = 0; i < 3; ++i) {
        pieces[i] = {face.getMBE0(i), face.getMBE0((i + 1) % 3), &node, tet->getOppositeMBE0(face)};
        // Seen from side 1 the triangle runs the other way round, so two corners are exchanged to
        // keep the pieces' orientation: (c0, c1, n, apex) becomes (c1, c0, n, apex).
        if (side == 1)
            std::swap(pieces[i][0], pieces[i][1]);
    }
    return replaceTets(std::array{tet}, pieces, tet->getTopoid(), links);
}

} // namespace

Status MBE2::splitAtPoint(Point3 point, const LinkSets& links) {
    MBE0* node = nullptr;
    TS_TRY(makeNodeOnFace(*this, point, links.nodes, node));
    if (topoidDimension(topoid_) == kFaceDimension)
        TS_TRY(fanModelFace(*this, *node, links));
    // The triangle's corners are read again for side 1 after the tetrahedron on side 0 has been
    // replaced, so it must outlive both replacements and is retired only after them.
    setDeletable(false);
    for (const int side : {0, 1})
        TS_TRY(splitTetOnSide(*this, side, *node, links));
    TS_TRY(retireFace(*this));
    return Status::Ok;
}

Status MBE3::splitAtPoint(Topoid topoid, Point3 point, const LinkSets& links) {
    MBE0* node = MBE0::init(std::make_unique<MBPoint>(point, topoid), links.nodes);
    if (!node)
        return fail();
    std::array<TetCorners, 4> pieces;
    // Each piece swaps one corner for the node and keeps the order of the rest, so all four have
    // the old orientation as long as the point lies inside the tetrahedron.
    for (int i = 0; i < 4; ++i)
        pieces[i] = withCorner(nodes_, *nodes_[i], *node);
    TS_TRY(replaceTets(std::array{this}, pieces, topoid, links));
    return Status::Ok;
}

Status MBE2::splitIntoFour(bool linkAllFaces, bool updateFaceLists, const LinkSets& links, SplitQuarters& quarters) {
    quarters = {};
    // With a tetrahedron attached nothing is split: the result is Ok, and `quarters.done` stays
    // false.
    if (tetCount() > 0)
        return Status::Ok;
    FaceTraits traits(*this);
    traits.deletable = true;
    const auto [c0, c1, c2] = nodes_;
    const std::array<MBE1*, 3> edges = edges_;
    {
        // The triangle goes first because splitting an edge also splits the triangles still on it.
        // Its edges are held meanwhile, as it may be the last to use them, and its corners and
        // traits were copied above.
        const KeepAlive<MBE1> held(edges);
        removeFromModelFace(*this);
        TS_TRY(retireFace(*this));
    }

    FaceCorners middles;
    for (int i = 0; i < 3; ++i) {
        SplitHalves halves;
        TS_TRY(edges[i]->split({traits.topoid, linkAllFaces, updateFaceLists}, links, halves));
        // The first half runs from the edge's end 0 to the new node, so its end 1 is that node
        // whichever way the edge points.
        middles[i] = halves.first->getMBE0(1);
    }

    const auto [m0, m1, m2] = middles;
    // This relies on edge i joining corner i to the next one, so that m0 lies between c0 and c1,
    // and m2 between c2 and c0. The middle triangle must stay last, as `quarters` is filled by
    // position.
    const std::array<FaceCorners, 4> corners{{{c0, m0, m2}, {m0, c1, m1}, {m2, m1, c2}, {m0, m1, m2}}};
    std::array<MBE2*, 4> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces[i] = traits.makeFace(corners[i], links);
        if (!pieces[i])
            return fail();
        addToModelFace(*pieces[i]);
    }
    quarters = {.done = true, .atCorner = {pieces[0], pieces[1], pieces[2]}, .middle = pieces[3]};
    return Status::Ok;
}

} // namespace tessara::mesher
