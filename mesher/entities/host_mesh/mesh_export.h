#pragma once

#include "interfaces/mesh.h"
#include "mesher/entities/mbe3.h"

#include <memory>

namespace tessara::mesher {

/// Writes tetrahedra into a host mesh as 10-node elements, the worst shaped first. The nodes are the corners, then the
/// middles of the curved edges, then those of the straight ones, each group in order of id.
class MBEtoTSmesh {
public:
    explicit MBEtoTSmesh(PointerList<MBE3> tets) : tets_(std::move(tets)) {}

    /// The boundary triangles are those on the faces of the run's body. After a failure the mesh is untouched.
    Status write(TSmesh& mesh);

private:
    PointerList<MBE3> tets_;
};

/// Writes the tetrahedra of the run's body; fails when it has none.
Status writeMBEsToTSmesh(TSmesh& mesh);

/// The same into a new mesh; null after a failure.
std::unique_ptr<TSmesh> createTSmeshFromMBEs();

} // namespace tessara::mesher
