// The most that one run meshes. The element size falls without end as the slider nears its top, and the number of
// elements grows with the cube of its inverse, so the slider's range alone bounds neither the time nor the memory.
#pragma once

#include "interfaces/host_model.h"
#include "mesher/foundation/status.h"

#include <span>

namespace tessara::mesher {

/// The most boundary triangles that a run makes. At slider 2.9 the test parts make at most 1.7 million; the elements
/// inside number 3.4 to 3.7 times the boundary triangles there, at about 1.2 KB each, so that the maximum stands for
/// some 11 million elements and 13 GB.
inline constexpr double kMostBoundaryTriangles = 3.0e6;

/// The most elements that an adaptive refinement makes. It is the solve after it that the memory bounds: on the
/// bracket of the examples a solve takes 1.3 GB at 48,000 elements and 5.6 GB at 167,000, and the most that a study
/// of the examples, the verification or the bench refines to is 18,000. A refinement that splits every element makes
/// some 7 times as many, so that without this bound a few of them take all the memory there is, and the solve that
/// runs out throws away the one before.
inline constexpr double kMostRefinedElements = 1.0e5;

/// How many triangles of the element size would cover the faces, at least: the area of each face is taken as the
/// length of its vector area, the integral of its normal, which the loops of its edges give and which is exact for a
/// plane and less than the area for every other surface. A face whose loops do not close counts nothing. So the
/// count errs on the side of meshing; the refinement at curvature and proximity only adds to it.
double estimateBoundaryTriangles(std::span<const QelEntity* const> faces);

/// Writes " Estimated boundary triangles: 1200" and the like, when output is on.
void logCount(const char* kind, const char* what, double count);

/// Fails, with a line on the console that starts "Too fine: ", when the estimated `count` of `what` is over `most`.
Status refuseBeyond(double count, double most, const char* what);
/// The same for a count of `what` already made, for sizes that the estimates do not see, such as those on a face
/// whose loops give no area.
Status stopBeyond(double made, double most, const char* what);
/// The same for the elements of a refinement, whose line names the refinement rather than the part.
Status stopRefinementBeyond(double made, double most);

} // namespace tessara::mesher
