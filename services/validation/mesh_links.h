#pragma once

// Who uses which mesh. A prototype owns the mesh of its part. An environment owns either a reference to that mesh or a
// refinement of it. The prototype and each of these are attached to the mesh, which is removed with its last user.
// Every query answers 0 when an object or a host interface is missing, and every change skips what it cannot reach.

#include "interfaces/class_id.h"
#include "interfaces/id_list.h"

namespace tessara::validation {

/// What an environment is analysed on: its own reference or refinement, else its prototype's mesh.
ObjectId linkedMeshOf(ObjectId environment);
ObjectId ownedObjectOf(ObjectId owner, ClassId classId);
/// The mesh of a prototype, or of an environment's prototype.
ObjectId prototypeMeshOf(ObjectId prototypeOrEnvironment);
/// The mesh that a reference or a refinement goes back to; 0 for a first mesh.
ObjectId baseMeshOf(ObjectId mesh);
/// The mesh whose nodes an environment's load table numbers: its refinement, else its prototype's mesh.
ObjectId loadMeshOf(ObjectId environment);

/// Gives the prototype a new mesh, or none with 0, and the environment a reference to the new one.
void replacePrototypeMesh(ObjectId prototype, ObjectId environment, ObjectId newMesh);
/// Replaces what the environment owns by a reference or refinement that is in the database; with 0, by a new reference
/// to its prototype's mesh.
void attachMeshReference(ObjectId environment, ObjectId reference);
/// Removes what the environment owns, and the mesh behind it when that has no other user.
void dropEnvironmentMesh(ObjectId environment);

} // namespace tessara::validation
