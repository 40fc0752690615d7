/*
 * Simplifies a region in two passes, and can reset the marks that decide what may be simplified.
 * Each pass first collects its candidates and sorts them by size, then changes them one by one
 * through attributes looked up by id. Faces go first, so the edge pass collects its candidates
 * from the state the face pass left.
 */
#include "mesher/service/defeature.h"

#include "interfaces/qel.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/geometry/curve.h"
#include "mesher/service/face_suppression.h"
#include "mesher/service/short_edge_merge.h"

#include <algorithm>
#include <compare>
#include <vector>

namespace tessara::mesher {

namespace {

/// Ordered by size, then by id.
struct Candidate {
    // Must stay the first member, because the defaulted comparison goes by declaration order.
    // Sizes 0.2, 0.2 and 0.1 with ids 7, 9 and 12 are treated in the order 12, 7, 9.
    double size;
    Topoid id;

    auto operator<=>(const Candidate&) const = default;
};

Status defeatureSmallFaces(const QelEntity& region, RemovedIds& removed) {
    std::vector<Candidate> candidates;
    for (const QelEntity* cell : cellClosure(region, kFaceDimension)) {
        const MeshAttData& face = attributeOf(*cell);
        if (!face.isSuppressed() && face.isDefeaturable() && face.getFeatureCode() != FeatureCode::None &&
            face.getSizeMeasure() <= getMesherParameter(Parameter::DefeatureMaxMeasure))
            candidates.push_back({face.getSizeMeasure(), face.id()});
    }
    std::sort(candidates.begin(), candidates.end());

    for (const auto& [width, id] : candidates) {
        MeshAttData& face = *findAttribute(id);
        // isSmallFeature accepts a width of 0, so without the first test faces with a zero measure
        // would be treated as well.
        if (width != 0.0 && isSmallFeature(face, width))
            TS_TRY(defeatureFace(face, removed));
    }
    return Status::Ok;
}

Status defeatureShortEdges(const QelEntity& region, RemovedIds& removed) {
    std::vector<Candidate> candidates;
    for (const QelEntity* cell : cellClosure(region, kEdgeDimension)) {
        const MeshAttData& edge = attributeOf(*cell);
        if (edge.isDefeaturable() && isShortEdge(edge))
            candidates.push_back({edge.curve()->length(), edge.id()});
    }
    std::sort(candidates.begin(), candidates.end());

    for (const Candidate& candidate : candidates)
        TS_TRY(mergeAtShortEdge(*findAttribute(candidate.id), removed));
    return Status::Ok;
}

} // namespace

Status defeatureGeometry(Topoid regionId, TSIdList& ids) {
    const QelEntity* region = topologyRoot().getEntity(regionId);
    if (!region)
        return fail();
    // Collected locally so that a failure in either pass leaves the caller's list as it was.
    RemovedIds removed;
    TS_TRY(defeatureSmallFaces(*region, removed));
    TS_TRY(defeatureShortEdges(*region, removed));
    for (const Topoid id : removed)
        ids.add(id, /*allowDuplicates=*/true);
    return Status::Ok;
}

Status refreshDefeaturableFlags(Topoid regionId) {
    QelModelLayer* layer = theQel() ? theQel()->getModelLayer() : nullptr;
    const QelModelRoot* current = layer ? layer->getRoot(/*refresh=*/true) : nullptr;
    const QelEntity* region = topologyRoot().getEntity(regionId);
    // Checked before the loops, so this failure leaves every relation and flag untouched.
    if (!current || !region)
        return fail();
    for (const int dimension : {kVertexDimension, kEdgeDimension, kFaceDimension}) {
        for (const QelEntity* cell : cellClosure(*region, dimension)) {
            MeshAttData& attribute = attributeOf(*cell);
            attribute.clearRelations();
            attribute.updateDefeaturable(*current);
        }
    }
    return Status::Ok;
}

} // namespace tessara::mesher
