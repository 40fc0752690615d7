// Whole-queue operations on the front of a face, whose edges know their places in it through an `MBE1ToEdgeQueue`.
#pragma once

#include "mesher/entities/mbe1.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

Status clearFrontQueue(PointerQueue<MBE1>& front);
/// Puts the shortest and least distorted edges first.
Status sortFrontQueue(PointerQueue<MBE1>& front);

} // namespace tessara::mesher
