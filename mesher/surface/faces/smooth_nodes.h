#pragma once

#include "mesher/entities/mbe2.h"

namespace tessara::mesher {

/// Smooths the nodes, in the order given, in passes until the quality of the triangles stops rising. A node is tried
/// again only after something next to it has changed. With output on, each pass prints a row of quality figures.
Status smoothNodes(const PointerList<MBE0>& nodes, const PointerList<MBE2>& triangles);

} // namespace tessara::mesher
