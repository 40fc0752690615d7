/*
 * Rebuilds the tetrahedra of a host mesh from the bottom up: nodes, then edges, triangles and
 * tetrahedra. Each step looks up what the step before it made, nodes through `mbe0ByNodeIndex_`
 * and edges through their end nodes, so the order of the steps is fixed. The mesh is checked
 * before anything is made, and the later steps use indices and attributes without testing them
 * again. Along the way the entities are entered in the attributes of the model entities they lie
 * on, and the host's indices are kept for a later comparison with the refined mesh.
 */
#include "mesher/entities/host_mesh/mesh_import.h"

#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/host_mesh/triangle_classification.h"
#include "mesher/foundation/output.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/nurbs_surf.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// An edge is straight when its mid-side node is nearer than 1e-4 of its length to the middle of the chord.
constexpr double kSquaredStraightness = 1e-8;
/// How near to a crease counts as on it, over the spacing of the surface's sample grid.
constexpr double kCreaseBand = 0.1;

/// The corners of an element's faces; each normal points into the element.
constexpr std::array<std::array<int, 3>, 4> kElementFaces{{{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}}};

/// For each face of each element in turn, whether another element has it too.
std::vector<bool> findSharedFaces(const ITSMesh& mesh) {
    // `place` is the position in the order of elements and their faces, so face 1 of element 2 has
    // place 4 * 2 + 1 = 9. It survives the sort and leads back to the right entry of the result.
    struct Side {
        std::array<std::int32_t, 3> corners;
        std::size_t place;
    };
    std::vector<Side> sides;
    sides.reserve(kElementFaces.size() * mesh.getElements().size());
    for (const auto& element : mesh.getElements()) {
        const auto nodes = element->getNodeIndices();
        for (const auto& [i, j, k] : kElementFaces) {
            sides.push_back({{nodes[i], nodes[j], nodes[k]}, sides.size()});
            // Two elements list a common face in different orders; sorted, the corners compare
            // equal.
            std::ranges::sort(sides.back().corners);
        }
    }
    std::ranges::sort(sides, {}, &Side::corners);

    std::vector<bool> shared(sides.size());
    // The sort has put equal faces next to each other, so comparing neighbours finds every pair.
    // Starting at 1 also covers a mesh without elements.
    for (std::size_t i = 1; i < sides.size(); ++i)
        if (sides[i - 1].corners == sides[i].corners)
            shared[sides[i - 1].place] = shared[sides[i].place] = true;
    return shared;
}

/// The triangle that the three edges bound, or null.
MBE2* commonMBE2(const std::array<MBE1*, 3>& edges) {
    // Any triangle on all three edges is also in the list of the first, so one list is enough. The
    // edges must exist already, as no null is tested for.
    for (MBE2* face : edges[0]->getMBE2List())
        if (face->hasMBE1(*edges[1]) && face->hasMBE1(*edges[2]))
            return face;
    return nullptr;
}

/// Puts `point` at `position` on the entity; the projection only supplies the parameters.
Status classifyMidPoint(const Point3& position, const MeshAttData& entity, MBPoint& point) {
    if (entity.isEdge()) {
        CurvePoint nearest;
        if (!entity.curve())
            return fail();
        TS_TRY(entity.curve()->project(position, noStartParameter, nearest));
        point.setOnCurve(position, entity.id(), nearest.t);
    } else if (entity.isFace()) {
        SurfacePoint nearest;
        if (!entity.surface())
            return fail();
        TS_TRY(entity.surface()->project(kNoStartUv, position, nearest));
        point.resetOnSurfaceUV(position, entity.id(), nearest.uv.u, nearest.uv.v);
    } else {
        point.setOnTopoid(position, entity.id());
    }
    return Status::Ok;
}

/// The crease of a NURBS face on which a point of the face lies; V where it lies on both kinds.
CreaseDirection creaseAt(const MeshAttData& entity, const MBPoint& point) {
    // An entity without a surface gives null here too, so the parameters below are read only for a
    // point that was classified on a NURBS face.
    const auto* surface = dynamic_cast<const NurbsSurf*>(entity.surface());
    if (!surface)
        return CreaseDirection::None;
    // With a grid spacing of 0.02 the band is 0.002 wide on each side: for a crease at 0.5 the
    // value 0.501 is near and 0.503 is not.
    const auto isNear = [](const GenArray<double>& creases, double value, double spacing) {
        return std::ranges::any_of(creases, [&](double at) { return std::abs(value - at) < kCreaseBand * spacing; });
    };
    const Uv uv = point.getPrimeGeomPoint()->getUV();
    const Uv spacing = surface->gridSpacing();
    if (isNear(surface->getVCreaseList(), uv.v, spacing.v))
        return CreaseDirection::V;
    return isNear(surface->getUCreaseList(), uv.u, spacing.u) ? CreaseDirection::U : CreaseDirection::None;
}

Status markAlongCrease(MBE1& edge, Topoid face, CreaseDirection direction) {
    edge.setNearCrease(true);
    // The direction is stored in the record that each end has for this face, since an end on a
    // model edge or vertex may belong to several faces.
    for (MBE0* end : edge.getMBE0s()) {
        Classification onFace;
        TS_TRY(end->getPoint().classifyOn(face, onFace));
        onFace.record->setCreaseDirection(direction);
        end->getPoint().setNearCrease(true);
    }
    return Status::Ok;
}

Status attachToModelEdge(MBE1& edge, MeshAttData& modelEdge) {
    if (!modelEdge.getMBE1List())
        TS_TRY(modelEdge.setMBE1List());
    modelEdge.setMeshChanged(true);
    modelEdge.getMBE1List()->addUnique(&edge);
    edge.setOnModelEdge(true);
    return Status::Ok;
}

Status attachToModelFace(MBE2& face, MeshAttData& modelFace) {
    if (!modelFace.getMBE2List())
        TS_TRY(modelFace.setMBE2List());
    modelFace.setMeshChanged(true);
    modelFace.getMBE2List()->addUnique(&face);
    face.setOnModelFace(true);
    // As the mesher marks the boundary before it fills the volume: an edge unmarked counts as inside the material,
    // where the improvement of a refined mesh may bend its mid-side node off the surface or split it as interior.
    for (MBE1* side : face.getMBE1s())
        side->setOnModelEdge(true);
    return Status::Ok;
}

} // namespace

Status TSmeshtoMBE::buildMBEs() {
    TSConsole* console = settingBeginsWith("tsloadtransfer output", 'y') ? mesherConsole() : nullptr;
    const auto announce = [console](const char* entities) {
        if (console)
            console->print("created %s\n", entities);
    };
    // Must come first: the check and the steps after it find the body's attribute by this id.
    bodyId_ = modelRoot_.getRegion()->id();

    TS_TRY(checkMesh());
    TS_TRY(makeNodes());
    announce("MBE0s");
    TS_TRY(makeEdges());
    announce("MBE1s");
    TS_TRY(makeFaces());
    announce("MBE2s");
    TS_TRY(makeTets());
    announce("MBE3s");
    return Status::Ok;
}

// Only nodes that an element uses are looked at; an unused node may name an unknown entity.
Status TSmeshtoMBE::checkMesh() const {
    if (const PointerList<MBE3>* earlier = findAttribute(bodyId_)->getMBE3List(); earlier && !earlier->empty())
        return fail("TSmeshtoMBE", 0, " The body has a mesh already ");
    const std::int32_t nodeCount = mesh_.getNodeCount();
    for (const auto& element : mesh_.getElements()) {
        const ElementNodes nodes = element->getNodeIndices();
        if (nodes.size() != kTet10NodeCount)
            return fail("TSmeshtoMBE", 0, " An element does not have ten nodes ");
        for (const std::int32_t index : nodes) {
            // The range is tested before the node is fetched below. The count refuses an element
            // that names the same node twice, as with index 7 both as a corner and as a mid-side
            // node.
            if (index < 0 || index >= nodeCount || std::ranges::count(nodes, index) != 1)
                return fail("TSmeshtoMBE", 0, " An element has an invalid node ");
            // The later steps dereference the result of this same lookup without a test.
            if (!findAttribute(mesh_.getNode(index).getTopoid()))
                return fail("TSmeshtoMBE", 0, " A node lies on no entity of the model ");
        }
    }
    return Status::Ok;
}

Status TSmeshtoMBE::makeNodes() {
    // Sized by all host nodes, so that a host index can be used directly; nodes that are no
    // element's corner stay null.
    mbe0ByNodeIndex_.assign(mesh_.getNodes().size(), nullptr);
    for (const auto& element : mesh_.getElements()) {
        for (const std::int32_t index : element->getNodeIndices().first(kTetCornerCount)) {
            // A reference into the table: the assignment below fills the entry, and the next
            // element with this corner finds it and skips the node.
            MBE0*& node = mbe0ByNodeIndex_[index];
            if (node)
                continue;
            const TSmeshNode& hostNode = mesh_.getNode(index);
            node = MBE0::init(std::make_unique<MBPoint>(Point3(hostNode.getCoordinates()), hostNode.getTopoid()));
            if (!node)
                return fail();
            numbers_.insert(*node, index);
            if (MeshAttData& entity = *findAttribute(hostNode.getTopoid()); entity.isVertex()) {
                entity.setMeshChanged(true);
                entity.replaceMBE0(node);
            }
        }
    }
    return Status::Ok;
}

Status TSmeshtoMBE::makeEdges() {
    for (const auto& element : mesh_.getElements()) {
        const ElementNodes nodes = element->getNodeIndices();
        // The mid-side nodes follow the corners in the order of `kTet10EdgeCorners`, so `mid` has
        // to advance once for each pair, also when the edge exists already.
        auto mid = nodes.begin() + kTetCornerCount;
        for (const auto& [i, j] : kTet10EdgeCorners)
            TS_TRY(makeMeshEdge(cornerOf(nodes, i), cornerOf(nodes, j), *mid++));
    }
    return Status::Ok;
}

Status TSmeshtoMBE::makeMeshEdge(MBE0& a, MBE0& b, std::int32_t midIndex) {
    // Neighbouring elements share edges. The first element to reach one decides its middle point,
    // its entity and its host index.
    if (a.findMBE1To(b))
        return Status::Ok;
    const TSmeshNode& hostNode = mesh_.getNode(midIndex);
    MeshAttData& entity = *findAttribute(hostNode.getTopoid());
    const Point3 middle(hostNode.getCoordinates());
    // Both sides are squared, which saves the roots. For an edge of length 2 the limit is 1e-8 * 4
    // = 4e-8, a distance of 0.0002 from the middle of the chord.
    const bool straight = middle.squaredDistance(a.getPosition().midpoint(b.getPosition())) <
                          kSquaredStraightness * a.getPosition().squaredDistance(b.getPosition());

    // Stays null for a straight edge, which therefore gets no crease mark either, whatever surface
    // it lies on.
    std::unique_ptr<MBPoint> point;
    CreaseDirection crease = CreaseDirection::None;
    if (!straight) {
        point = std::make_unique<MBPoint>();
        TS_TRY(classifyMidPoint(middle, entity, *point));
        crease = creaseAt(entity, *point);
    }
    MBE1* edge = MBE1::initWithMidPoint(entity.id(), a, b, std::move(point));
    if (!edge)
        return fail();
    if (crease != CreaseDirection::None)
        TS_TRY(markAlongCrease(*edge, entity.id(), crease));
    if (entity.isEdge())
        TS_TRY(attachToModelEdge(*edge, entity));
    numbers_.insert(*edge, midIndex);
    return Status::Ok;
}

Status TSmeshtoMBE::makeFaces() {
    const std::vector<bool> shared = findSharedFaces(mesh_);
    // Runs in step with the loops below, which must visit elements and `kElementFaces` in the same
    // order as `findSharedFaces`. It advances for a triangle that exists already as well.
    auto isShared = shared.begin();
    for (const auto& element : mesh_.getElements()) {
        const ElementNodes nodes = element->getNodeIndices();
        for (const auto& [i, j, k] : kElementFaces)
            TS_TRY(makeMeshFace({&cornerOf(nodes, i), &cornerOf(nodes, j), &cornerOf(nodes, k)}, *isShared++));
    }
    return Status::Ok;
}

Status TSmeshtoMBE::makeMeshFace(std::array<MBE0*, 3> corners, bool shared) {
    // These names refer to the array itself, so the swap further down changes the corners that the
    // triangle is made from.
    auto& [a, b, c] = corners;
    const std::array<MBE1*, 3> edges{a->findMBE1To(*b), b->findMBE1To(*c), a->findMBE1To(*c)};
    // The second element on a shared face ends here; the triangle keeps the winding that the first
    // one gave it.
    if (commonMBE2(edges))
        return Status::Ok;

    const ElementSide side{{a->getPosition(), b->getPosition(), c->getPosition()},
                           {edges[0]->getTopoid(), edges[1]->getTopoid(), edges[2]->getTopoid()},
                           shared};
    OrientedAtt modelFace;
    TS_TRY(classifyElementSide(side, modelFace));
    // Swapping two corners turns the normal round, so that corners 5, 8, 9 become 5, 9, 8 and the
    // triangle faces the same way as its model face. `edges` keeps the old order, which does not
    // matter to the test below.
    if (modelFace.reversed)
        std::swap(b, c);

    const bool planar = std::ranges::all_of(edges, &MBE1::isStraight);
    // A triangle on no model face is classified on the body.
    MBE2* face = MBE2::init(modelFace.attribute ? modelFace.attribute->id() : bodyId_, planar, corners);
    if (!face)
        return fail();
    face->setGrowOnSide(0, true);
    face->setGrowOnSide(1, true);
    if (modelFace.attribute)
        TS_TRY(attachToModelFace(*face, *modelFace.attribute));
    return Status::Ok;
}

Status TSmeshtoMBE::makeTets() {
    MeshAttData& body = *findAttribute(bodyId_);
    if (!body.getMBE3List())
        TS_TRY(body.setMBE3List());
    body.setMeshChanged(true);
    for (const auto& element : mesh_.getElements()) {
        const ElementNodes nodes = element->getNodeIndices();
        MBE3* tet =
            MBE3::init(bodyId_, {&cornerOf(nodes, 0), &cornerOf(nodes, 1), &cornerOf(nodes, 2), &cornerOf(nodes, 3)});
        if (!tet)
            return fail();
        body.getMBE3List()->append(tet);
        // The size before the append is the index of the current element: the third tetrahedron
        // gets 2. This holds because each element yields exactly one tetrahedron or ends the
        // import, and because the insertion comes before the append.
        elementIndexById_.insert(*tet, tets_.size());
        tets_.append(tet);
    }
    return Status::Ok;
}

} // namespace tessara::mesher
