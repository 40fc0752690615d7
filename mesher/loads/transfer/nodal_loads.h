// What can be done to one node of a load table. Arguments are global; the table keeps them in the node's frame.
#pragma once

#include "interfaces/load_table.h"
#include "interfaces/loads.h"
#include "mesher/foundation/vector3.h"

namespace tessara::mesher {

/// Adds to the force that the node has.
void addForce(NodalLoadTable& table, std::int32_t node, const Vector3& force);

void fixNode(NodalLoadTable& table, std::int32_t node);

/// Holds the flagged global components at their values beside what the node holds already, and nothing more, turning
/// its frame where the held axes would not span exactly both. False, with the node as it was, where no motion gives
/// both: the displacement moves the node along what a support holds there, or otherwise than another displacement.
[[nodiscard]] bool prescribeDisplacement(NodalLoadTable& table, std::int32_t node, const FlaggedVector& displacement);

/// Gives the node the frame with these two perpendicular unit axes. Its force stays the same global vector.
void setFrame(NodalLoadTable& table, std::int32_t node, const Vector3& x, const Vector3& z);

/// Holds one more direction, of unit length, of a node whose frame has X held, or X and Y. The frame turns about X so
/// that the held axes span exactly the held directions; one that they span already changes nothing.
void holdFurtherDirection(NodalLoadTable& table, std::int32_t node, const Vector3& direction);

} // namespace tessara::mesher
