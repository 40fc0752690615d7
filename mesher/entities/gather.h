// The distinct lower entities of a set of entities.
//
// Lower entities come in ascending id order, each once; the set's own come in the order given. The input is any range
// of pointers: a queue, a list, a view of neighbours.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/foundation/pointer_queue.h"

#include <concepts>
#include <vector>

namespace tessara::mesher {

template <class Range, class Entity>
concept RangeOf = requires(const Range& range) {
    { *range.begin() } -> std::convertible_to<Entity*>;
};

// For a neighbourhood: the answer stays off the heap.

NearList<MBE0> collectEndNodes(const RangeOf<MBE1> auto& edges) {
    return collectParts<MBE0>(edges, &MBE1::getMBE0s);
}
NearList<MBE2> collectMBE2sOfMBE1List(const RangeOf<MBE1> auto& edges) {
    return collectParts<MBE2>(edges, &MBE1::getMBE2List);
}
NearList<MBE1> collectFaceEdges(const RangeOf<MBE2> auto& faces) {
    return collectParts<MBE1>(faces, &MBE2::getMBE1s);
}
NearList<MBE3> gatherMBE3sOfMBE2List(const RangeOf<MBE2> auto& faces) {
    return collectParts<MBE3>(faces, &MBE2::getMBE3s);
}

// For a set of any size.

/// Bits that choose what to gather.
enum ClosureMask : unsigned { kGatherNodes = 1, kGatherEdges = 2, kGatherFaces = 4, kGatherTets = 8 };

/// The lists that were not asked for are empty.
struct EntityClosure {
    PointerList<MBE0> nodes;
    PointerList<MBE1> edges;
    PointerList<MBE2> faces;
    PointerList<MBE3> tets;
};

/// Gathers the closure of entities of one class, at a cost that does not depend on the size of the rest of the mesh.
class ClosureGatherer {
public:
    explicit ClosureGatherer(unsigned mask) : mask_(mask) {}

    void addMBE3Closure(MBE3& tet);
    void addMBE2Closure(MBE2& face);
    void addMBE1Closure(MBE1& edge);
    EntityClosure finish() &&;

    template <class Entities>
    static EntityClosure of(const Entities& entities, unsigned mask) {
        ClosureGatherer gatherer(mask);
        for (auto* entity : entities)
            gatherer.add(*entity);
        return std::move(gatherer).finish();
    }

private:
    void add(MBE3& tet) { addMBE3Closure(tet); }
    void add(MBE2& face) { addMBE2Closure(face); }
    void add(MBE1& edge) { addMBE1Closure(edge); }

    unsigned mask_;
    EntityClosure closure_;
    std::vector<std::int32_t> nodeIds_;
    std::vector<std::int32_t> edgeIds_;
    std::vector<std::int32_t> faceIds_;
};

// Of tetrahedra.

EntityClosure gatherClosure(const RangeOf<MBE3> auto& tets, unsigned mask) {
    return ClosureGatherer::of(tets, mask);
}
inline PointerList<MBE0> gatherMBE0sOfMBE3Queue(const PointerQueue<MBE3>& tets) {
    return gatherClosure(tets, kGatherNodes).nodes;
}
inline PointerList<MBE1> gatherMBE1sOfMBE3Queue(const PointerQueue<MBE3>& tets) {
    return gatherClosure(tets, kGatherEdges).edges;
}
inline PointerList<MBE2> gatherMBE2sOfMBE3Queue(const PointerQueue<MBE3>& tets) {
    return gatherClosure(tets, kGatherFaces).faces;
}
inline EntityClosure gatherMBE0sAndMBE3sOfMBE3Queue(const PointerQueue<MBE3>& tets) {
    return gatherClosure(tets, kGatherNodes | kGatherTets);
}
/// Never gathers the tetrahedra themselves.
EntityClosure gatherClosureOfMBE3List(const RangeOf<MBE3> auto& tets, unsigned mask) {
    return gatherClosure(tets, mask & ~kGatherTets);
}
PointerList<MBE2> gatherMBE2sOfMBE3List(const RangeOf<MBE3> auto& tets) {
    return gatherClosure(tets, kGatherFaces).faces;
}

// Of triangles.

inline EntityClosure gatherClosureOfMBE2QueueByMask(const PointerQueue<MBE2>& faces, unsigned mask) {
    return ClosureGatherer::of(faces, mask);
}
inline EntityClosure gatherClosureOfMBE2Queue(const PointerQueue<MBE2>& faces) {
    return gatherClosureOfMBE2QueueByMask(faces, kGatherNodes | kGatherEdges | kGatherFaces);
}
inline EntityClosure gatherMBE0sAndMBE2sOfMBE2Queue(const PointerQueue<MBE2>& faces) {
    return gatherClosureOfMBE2QueueByMask(faces, kGatherNodes | kGatherFaces);
}
inline EntityClosure gatherMBE0sMBE1sOfMBE2Queue(const PointerQueue<MBE2>& faces) {
    return gatherClosureOfMBE2QueueByMask(faces, kGatherNodes | kGatherEdges);
}
inline PointerList<MBE1> gatherMBE1sOfMBE2Queue(const PointerQueue<MBE2>& faces) {
    return gatherClosureOfMBE2QueueByMask(faces, kGatherEdges).edges;
}
/// Never gathers the triangles themselves.
EntityClosure gatherClosureOfMBE2List(const RangeOf<MBE2> auto& faces, unsigned mask) {
    return ClosureGatherer::of(faces, mask & ~kGatherFaces);
}
PointerList<MBE1> gatherMBE1sOfMBE2List(const RangeOf<MBE2> auto& faces) {
    return gatherClosureOfMBE2List(faces, kGatherEdges).edges;
}
PointerList<MBE0> gatherMBE0sOfMBE2List(const RangeOf<MBE2> auto& faces) {
    return gatherClosureOfMBE2List(faces, kGatherNodes).nodes;
}

// Of edges.

PointerList<MBE0> gatherMBE0sOfMBE1List(const RangeOf<MBE1> auto& edges) {
    return ClosureGatherer::of(edges, kGatherNodes).nodes;
}

} // namespace tessara::mesher
