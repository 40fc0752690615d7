#pragma once

#include "host/model/solid_model.h"

#include <span>
#include <string>

namespace tessara::host {

/// "meshing failed at face 3 (cylinder, at [0, 2.5, 10] mm)", with the first few of the entities that the mesher has
/// blamed, if it has blamed any.
std::string meshFailureText(const SolidModel& model, std::span<const Topoid> culprits);
/// "; face 3 touches face 8 (plane, at [0, 5, 10] mm), where the solid has no thickness" when one of those named
/// faces touches another that way, which no accuracy mends; else empty.
std::string touchingFacesText(const SolidModel& model, std::span<const Topoid> culprits);

} // namespace tessara::host
