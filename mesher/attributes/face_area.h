// The area of a face from its boundary alone, before any of it is meshed.
#pragma once

#include "interfaces/host_model.h"

namespace tessara::mesher {

/// Not above the face's area, and equal to it, to the chords of the edges, on planes, cylinders and cones, and on
/// spheres and tori whose loops do not turn about the axis (a sphere's face whose loops do counts the smaller of its
/// two caps; a torus face whose loops do takes the vector area below). Those of revolution take it from the line
/// integral of their meridian's moment about the axis, which the seam does not enter, so that a face whose loops give a
/// seam once still counts. Other surfaces take the length of the vector area, the integral of the normal, which only a
/// plane attains. Nothing when the loops do not close (other than along a seam of revolution), or when a curve of them
/// gives no point: the run that follows meets that curve.
double faceAreaAtLeast(const QelEntity& face);

} // namespace tessara::mesher
