// How `MBE1::split` shapes what it makes, for those that judge or imitate a split.
#pragma once

#include "mesher/entities/mbe2.h"

namespace tessara::mesher {

/// Whether the halves of the edge will get mid-side points on its geometry.
bool hasCurvedHalves(const MBE1& edge);

/// Whether a split puts its node on the edge's geometry rather than at the chord's midpoint: where the halves are
/// curved, and also where a straight edge stands for a curved model edge or lies on a curved model face, as one made
/// straight to keep its elements valid does. At the chord's midpoint the node would lie off the model by the sag.
bool placesSplitOnGeometry(const MBE1& edge);

/// Whether the new edge across `face`, one of the triangles of `edge`, will be straight even on a curved surface.
bool hasPlanarPieces(const MBE2& face, const MBE1& edge);

/// Moves the point at which the edge is to be split onto the edge's geometry.
Status placeSplitPoint(const MBE1& edge, MBPoint& point);

} // namespace tessara::mesher
