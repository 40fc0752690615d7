/*
 * Gathers the distinct lower entities of a set in two stages. Adding an entity appends it directly
 * if its class is wanted, and notes only the ids of its parts, repeats included. Finishing drops
 * the repeats and turns ids back into pointers, so the parts must stay registered until then.
 */
#include "mesher/entities/gather.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// Sorts ids below `limit` and drops repeats. When they are a fair share of all ids, ticking them off beats sorting.
void sortDistinct(std::vector<std::int32_t>& ids, std::int32_t limit) {
    constexpr std::int32_t kDenseShare = 32;
    // With a limit of 3200, up to 100 ids are sorted, while 101 or more are ticked off in 3200
    // flags.
    if (std::ssize(ids) <= limit / kDenseShare) {
        std::ranges::sort(ids);
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return;
    }
    // Ids index this table directly, so each must lie in 0 to `limit` - 1; the class's next id
    // serves as that limit.
    std::vector<bool> present(limit);
    for (const std::int32_t id : ids)
        present[id] = true;
    ids.clear();
    for (std::int32_t id = 0; id < limit; ++id)
        if (present[id])
            ids.push_back(id);
}

template <class Entity>
void appendDistinct(std::vector<std::int32_t>& ids, PointerList<Entity>& entities) {
    sortDistinct(ids, Entity::getNextId());
    entities.reserve(entities.size() + static_cast<int>(ids.size()));
    for (const std::int32_t id : ids)
        entities.append(Entity::findById(id));
}

void noteIds(bool wanted, const auto& entities, std::vector<std::int32_t>& ids) {
    if (wanted)
        for (const MBE* entity : entities)
            ids.push_back(entity->getId());
}

} // namespace

void ClosureGatherer::addMBE3Closure(MBE3& tet) {
    if (mask_ & kGatherTets)
        closure_.tets.append(&tet);
    noteIds(mask_ & kGatherFaces, tet.getMBE2s(), faceIds_);
    noteIds(mask_ & kGatherEdges, tet.getMBE1s(), edgeIds_);
    noteIds(mask_ & kGatherNodes, tet.getMBE0s(), nodeIds_);
}

void ClosureGatherer::addMBE2Closure(MBE2& face) {
    if (mask_ & kGatherFaces)
        closure_.faces.append(&face);
    noteIds(mask_ & kGatherEdges, face.getMBE1s(), edgeIds_);
    noteIds(mask_ & kGatherNodes, face.getMBE0s(), nodeIds_);
}

void ClosureGatherer::addMBE1Closure(MBE1& edge) {
    if (mask_ & kGatherEdges)
        closure_.edges.append(&edge);
    noteIds(mask_ & kGatherNodes, edge.getMBE0s(), nodeIds_);
}

// Tetrahedra need no step here, as they are never noted by id. The lists are moved out, which
// leaves the gatherer spent.
EntityClosure ClosureGatherer::finish() && {
    appendDistinct(nodeIds_, closure_.nodes);
    appendDistinct(edgeIds_, closure_.edges);
    appendDistinct(faceIds_, closure_.faces);
    return std::move(closure_);
}

} // namespace tessara::mesher
