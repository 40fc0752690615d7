#pragma once

#include "mesher/entities/mbe1.h"

namespace tessara::mesher {

/// Settles the directions in which a face runs along the edges of its boundary that merging has made irregular, so
/// that as many directions enter each node as leave it. The directions are the edges' open sides.
///
/// An irregular edge may be reversed, opened on both sides as a slit, or dropped from both lists; one whose direction
/// is plainly right leaves `irregularEdges`. Where the rules do not reach, nodes stay unbalanced without a failure.
Status orientFaceLoops(Topoid face, PointerList<MBE1>& irregularEdges, PointerList<MBE1>& boundaryEdges);

} // namespace tessara::mesher
