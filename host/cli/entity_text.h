#pragma once

// How the program names the entities of a part, in `tessara info` and in errors alike.

#include "host/model/solid_model.h"

#include <string>

namespace tessara::host {

/// "vertex", "edge", "face" or "solid".
const char* dimensionName(int dimension);

/// "[0, 2.5, 10]", as a study takes it, to about a millionth of `modelSize`.
std::string pointText(const Xyz& point, double modelSize);

/// "face 3 (cylinder, at [0, 2.5, 10] mm)".
std::string entityText(const SolidModel& model, Topoid id);

} // namespace tessara::host
