// Throwing entities away wholesale. No link hears of it, and no vertex attribute is left holding a deleted node; the
// entity lists of the other attributes are the caller's to empty.
#pragma once

#include "mesher/entities/mbe.h"
#include "mesher/foundation/pointer_list.h"

namespace tessara::mesher {

/// Destroys every registered entity without following a cross reference, so it is safe on a mesh in any state.
/// Notification is on afterwards.
void freeAllEntities();

/// The state at the start of a meshing run: no entities, ids from 0, modified flags clear, `entityModes` at their
/// defaults.
void resetEntityState();

// Each of these destroys the listed entities and all the lower ones they are made of. They are meant for a mesh that
// consists of nothing else: any other entity keeps its references, and is then fit only for `freeAllEntities`.

void deleteMBE3sAndClosure(const PointerList<MBE3>& tets);
void deleteMBE2sAndClosure(const PointerList<MBE2>& faces);
void deleteMBE1sAndNodes(const PointerList<MBE1>& edges);

} // namespace tessara::mesher
