#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// Builds the creases of a NURBS face into the front, so that no triangle straddles one: a node wherever a crease
/// meets the front, and between those a chain of edges that are open on both sides. Sorts the front anew.
Status insertCreaseLines(Front& front);

} // namespace tessara::mesher::triangulator
