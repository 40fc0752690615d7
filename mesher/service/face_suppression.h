#pragma once

#include "mesher/service/defeature_sets.h"

namespace tessara::mesher {

/// Whether a face of this width is narrow in itself, or slender for its extent.
bool isSmallFeature(const MeshAttData& face, double width);

/// Removes a pin or a hole, or closes a band or a two-edged sliver by merging its edges. A face whose removal would
/// lose a load or fold the body flat is left alone, which is no failure.
Status defeatureFace(MeshAttData& face, RemovedIds& removed);

} // namespace tessara::mesher
