#pragma once

#include "mesher/foundation/gen_array.h"
#include "mesher/foundation/pointer_list.h"

#include <cstdint>

namespace tessara::mesher {

class MBE0;
class MBE1;
class MBE2;

/// Registry ids, ascending as unsigned numbers: the -1 of an unregistered entity comes last.
using IdIndex = GenArray<std::uint32_t>;

template <class Entity>
IdIndex buildIdIndex(const PointerList<Entity>& entities) {
    IdIndex index;
    index.reserve(entities.size());
    for (const Entity* entity : entities)
        index.append(static_cast<std::uint32_t>(entity->getId()));
    index.sort();
    return index;
}

// Templates, so that the entity classes need to be complete only where an index is built.
template <std::same_as<MBE0> Node>
IdIndex buildNodeIdIndex(const PointerList<Node>& nodes) {
    return buildIdIndex(nodes);
}
template <std::same_as<MBE1> Edge>
IdIndex buildEdgeIdIndex(const PointerList<Edge>& edges) {
    return buildIdIndex(edges);
}
template <std::same_as<MBE2> Face>
IdIndex buildFaceIdIndex(const PointerList<Face>& faces) {
    return buildIdIndex(faces);
}

} // namespace tessara::mesher
