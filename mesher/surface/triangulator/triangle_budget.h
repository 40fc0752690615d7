// How many triangles a front may make before it counts as running away.
#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// On a surface whose fronts the box of their boundary does not hold: ten times the number of the smallest triangles
/// that the size function allows on the face that would cover it. The face's area is taken as that of its surface over
/// the parameter range, which holds the face.
Status triangleBudget(const Front& front, const Sizer& sizer, int& budget);

} // namespace tessara::mesher::triangulator
