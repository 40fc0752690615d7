/*
 * Builds sets of attributes from topology lists and records what suppression and merging remove.
 */
#include "mesher/service/defeature_sets.h"

namespace tessara::mesher {

AttSet toSet(const OrientedAttList& pairs) {
    AttSet set;
    for (const OrientedAtt& pair : pairs)
        set.append(pair.attribute);
    set.sortUnique();
    return set;
}

AttSet unionBoundingEntities(const AttSet& attributes) {
    AttSet boundary;
    for (const MeshAttData* attribute : attributes)
        boundary = boundary.unionWith(toSet(attribute->getResolvedBoundingEntities()));
    return boundary;
}

void suppress(MeshAttData& attribute, RemovedIds& removed) {
    attribute.setSuppressed(true);
    removed.addUnique(attribute.id());
}

void mergeEdges(MeshAttData& master, MeshAttData& slave, bool reversed, const AttSet& between, RemovedIds& removed) {
    // Taken before the merge, after which the slave would resolve to its master.
    removed.addUnique(slave.resolved().id());
    master.merge(slave, reversed);
    for (MeshAttData* face : between)
        suppress(*face, removed);
    // Runs last: the merge brings in the slave's faces, and suppression drops those in between.
    for (MeshAttData* face : usersOf(master))
        face->setBoundaryChanged(true);
}

} // namespace tessara::mesher
