/*
 * Translates nodes, edges and tetrahedra into host nodes, ten-node elements and flat boundary
 * triangles. Elements and triangles refer to nodes by index, so every corner and edge they touch
 * must have its number in `HostNodeNumbers` beforehand; a missing one ends the call with a
 * failure.
 */
#include "mesher/entities/host_mesh/host_form.h"

#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"

namespace tessara::mesher {

namespace {

Status takeIndex(std::optional<std::int32_t> found, std::int32_t& index) {
    if (!found)
        return fail(" main utilities ", 0, " Can't find node in list ");
    index = *found;
    return Status::Ok;
}

TSIdList topoidsOf(const MBPoint& point) {
    const Topoid prime = point.getPrimeTopoid();
    // The prime topoid leads and its own records are skipped, while other topoids may repeat:
    // prime 7 with records 3, 7, 3 gives 7, 3, 3.
    TSIdList topoids{prime};
    for (const GeomPoint& record : point.records())
        if (record.getTopoid() != prime)
            topoids.add(record.getTopoid(), /*allowDuplicates=*/true);
    return topoids;
}

Status appendNode(const Point3& position, const TSIdList& topoids, MeshNodes& nodes) {
    auto node = createObject<TSmeshNode>(ClassId::MeshNode);
    if (!node)
        return fail();
    node->setCoordinates(position.copyOut());
    node->setTopoids(topoids);
    nodes.push_back(std::move(node));
    return Status::Ok;
}

Status appendFlatTriangles(const MBE2& face, const HostNodeNumbers& numbers, std::vector<std::int32_t>& triangles) {
    std::array<std::int32_t, 3> c{};
    std::array<std::int32_t, 3> m{};
    for (int i = 0; i < 3; ++i) {
        TS_TRY(numbers.find(*face.getMBE0(i), c[i]));
        TS_TRY(numbers.find(*face.getMBE1(i), m[i]));
    }
    // Each triangle is led by its corner count, so a face adds 16 values. Edge i runs from corner
    // i to the next, and the winding of the face is kept: corners 0, 1, 2 with middles 3, 4, 5
    // give (5, 0, 3), (3, 1, 4), (4, 2, 5) and (3, 4, 5).
    triangles.insert(triangles.end(),
                     {3, m[2], c[0], m[0], 3, m[0], c[1], m[1], 3, m[1], c[2], m[2], 3, m[0], m[1], m[2]});
    return Status::Ok;
}

} // namespace

Status HostNodeNumbers::find(const MBE0& node, std::int32_t& index) const {
    return takeIndex(corners.find(node), index);
}

Status HostNodeNumbers::find(const MBE1& edge, std::int32_t& index) const {
    return takeIndex(mids.find(edge), index);
}

Status appendHostNode(const MBE0& node, MeshNodes& nodes) {
    return appendNode(node.getPosition(), topoidsOf(node.getPoint()), nodes);
}

Status appendHostNode(const MBE1& edge, MeshNodes& nodes) {
    const MBPoint* point = edge.getMidMBPoint();
    // An edge without a middle point of its own is described by the edge's single topoid.
    return appendNode(edge.getMidPoint(), point ? topoidsOf(*point) : TSIdList{edge.getTopoid()}, nodes);
}

Status appendHostElement(const MBE3& tet, const HostNodeNumbers& numbers, MeshElements& elements) {
    // Corners fill the first four places and edge middles the other six, in the tetrahedron's own
    // order. All are looked up before the element is made, so a missing number appends nothing.
    std::array<std::int32_t, kTet10NodeCount> indices{};
    auto index = indices.begin();
    for (const MBE0* node : tet.getMBE0s())
        TS_TRY(numbers.find(*node, *index++));
    for (const MBE1* edge : tet.getMBE1s())
        TS_TRY(numbers.find(*edge, *index++));

    auto element = createObject<TSmeshElement>(ClassId::MeshElement);
    if (!element)
        return fail();
    element->setNodeIndices(indices);
    elements.push_back(std::move(element));
    return Status::Ok;
}

Status listBoundaryTriangles(const HostNodeNumbers& numbers, std::vector<std::int32_t>& triangles) {
    triangles.clear();
    // Model faces without a triangle list are passed over. A failure part way leaves the triangles
    // listed so far.
    for (const QelEntity* modelFace : cellClosure(*topologyRoot().getRegion(), kFaceDimension))
        if (const PointerList<MBE2>* faces = attributeOf(*modelFace).getMBE2List())
            for (const MBE2* face : *faces)
                TS_TRY(appendFlatTriangles(*face, numbers, triangles));
    return Status::Ok;
}

std::optional<double> boundaryVolumeRatio(const PointerList<MBE3>& tets) {
    double total = 0.0;
    double atBoundary = 0.0;
    for (const MBE3* tet : tets) {
        const double volume = tet->getVolume();
        total += volume;
        if (std::ranges::any_of(tet->getMBE0s(), [](const MBE0* node) { return node->getPoint().isOnBoundary(); }))
            atBoundary += volume;
    }
    // Volumes 1, 2 and 5 with only the first two touching the boundary give 3 / 8 = 0.375. A zero
    // total would make the division meaningless.
    return total != 0.0 ? std::optional(atBoundary / total) : std::nullopt;
}

} // namespace tessara::mesher
