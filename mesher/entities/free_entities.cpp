/*
 * Deletes mesh entities in bulk, either all of them or a list with its closure. Both routes first
 * clear the vertex attributes that point at doomed nodes, then destroy from tetrahedra down to
 * nodes, so that higher entities go before those they are made of. Both end by turning
 * notification on, except that an empty list changes nothing.
 */
#include "mesher/entities/free_entities.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/gather.h"

namespace tessara::mesher {

namespace {

/// Empties the vertex attributes whose node is `doomed`. The nodes are not looked at: one may be gone already.
void detachVertexNodes(const auto& doomed) {
    if (const MeshAttTable* table = getMeshAttTable())
        for (MeshAttData* attribute : table->all())
            if (const MBE0* node = attribute->getMBE0(); node && doomed(node))
                attribute->replaceMBE0(nullptr);
}

template <class Entity>
void destroyEach(PointerList<Entity>& entities) {
    // The closure keeps the caller's own entities as listed, repeats included. Without this step a
    // repeated one would be destroyed twice.
    entities.sortUnique();
    for (Entity* entity : entities)
        entity->destroy();
}

template <class Entity>
void deleteWithClosure(const PointerList<Entity>& entities) {
    if (entities.empty())
        return;
    EntityClosure closure = ClosureGatherer::of(entities, kGatherNodes | kGatherEdges | kGatherFaces | kGatherTets);
    // Sorted by address rather than id, since comparing ids would mean reading the attribute's
    // node.
    std::vector<const MBE0*> nodesByAddress(closure.nodes.begin(), closure.nodes.end());
    std::ranges::sort(nodesByAddress);
    detachVertexNodes([&](const MBE0* node) { return std::ranges::binary_search(nodesByAddress, node); });
    destroyEach(closure.tets);
    destroyEach(closure.faces);
    destroyEach(closure.edges);
    destroyEach(closure.nodes);
    MBE::enableNotify();
}

} // namespace

void freeAllEntities() {
    detachVertexNodes([](const MBE0*) { return true; });
    MBE3::destroyAll();
    MBE2::destroyAll();
    MBE1::destroyAll();
    MBE0::destroyAll();
    MBE::enableNotify();
}

void resetEntityState() {
    freeAllEntities();
    // Ids restart here, so no entity with an old id may still be registered.
    MBE3::resetClass();
    MBE2::resetClass();
    MBE1::resetClass();
    MBE0::resetClass();
    entityModes = {};
}

void deleteMBE3sAndClosure(const PointerList<MBE3>& tets) {
    deleteWithClosure(tets);
}

void deleteMBE2sAndClosure(const PointerList<MBE2>& faces) {
    deleteWithClosure(faces);
}

void deleteMBE1sAndNodes(const PointerList<MBE1>& edges) {
    deleteWithClosure(edges);
}

} // namespace tessara::mesher
