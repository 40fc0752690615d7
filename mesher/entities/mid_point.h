// Placing a mid-side point on the model's geometry.
#pragma once

#include "mesher/attributes/mb_point.h"

namespace tessara::mesher {

class MBE0;
class Surface;

/// Places `mid` halfway between `a` and `b` on the geometry of `topoid`, and classifies all three there; the record is
/// prime when `mid` had none. Where the geometry would bend the edge past the distortion limit, `mid` is drawn off it
/// toward the chord. Fails when the ends coincide on the geometry.
Status makeMidMBPointOnGeometry(Topoid topoid, MBPoint& a, MBPoint& b, MBPoint& mid);

/// The same between two nodes.
Status makeMidMBPointBetween(Topoid topoid, const MBE0& a, const MBE0& b, MBPoint& mid);

/// `mid` with its distance from the middle of the chord halved until its `midPointDeviation` reaches the limit.
Point3 drawnTowardChord(const Point3& a, Point3 mid, const Point3& b);

/// Slides `mid` over the surface, in up to five steps, toward equal distances from `a` and `b`, until its
/// `midPointDeviation` reaches the limit. On a `simple` surface it is evaluated rather than projected.
Status balanceMidPoint(const Surface& surface, bool simple, const SurfacePoint& a, const SurfacePoint& b,
                       SurfacePoint& mid);

} // namespace tessara::mesher
