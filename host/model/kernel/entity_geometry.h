#pragma once

#include "host/model/kernel/boundary.h"
#include "interfaces/host_geometry.h"

#include <memory>

namespace tessara::host {

/// All that the engine may ask about the shape of one entity.
struct EntityGeometry {
    GeomType type = GeomType::None;
    std::unique_ptr<QelGeometry> evaluator;
    std::unique_ptr<QelAnalyticData> description;
};

EntityGeometry geometryOf(const gp_Pnt& vertex);
/// The curve runs along the edge, from 0 to 1.
EntityGeometry geometryOf(const Boundary::Edge& edge);
EntityGeometry geometryOf(const Boundary::Face& face);

} // namespace tessara::host
