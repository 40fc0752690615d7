#pragma once

#include "host/model/kernel/boundary.h"
#include "interfaces/host_model.h"

#include <array>
#include <memory>
#include <vector>

namespace tessara::host {

class Cell;

/// A boundary as the engine's entities and their chains of uses. Faces keep their order; edges and vertices are
/// numbered as the faces first reach them.
class CellComplex {
public:
    explicit CellComplex(const Boundary& boundary);
    ~CellComplex();

    std::uint32_t count(int dimension) const;
    /// Null when there is no such entity.
    const QelEntity* find(Topoid id) const;

private:
    class Builder;
    std::array<std::vector<std::unique_ptr<Cell>>, kVolumeDimension + 1> cells_;
};

} // namespace tessara::host
