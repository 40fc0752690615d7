#pragma once

// The current values that a branch records for its steps and compares with what it recorded.

#include "interfaces/database_access.h"
#include "services/validation/step_states.h"

#include <array>
#include <optional>

namespace tessara::validation {

/// What a getter of the object gives; nothing when the object cannot be read as an Object.
template <class Object, class Value>
std::optional<Value> readValue(ObjectId id, Value (Object::*get)() const) {
    const auto object = lookupForRead<Object>(id);
    if (!object)
        return std::nullopt;
    return ((*object).*get)();
}

/// Elastic modulus, Poisson's ratio, density and thermal expansion; nothing when the material cannot be read.
std::optional<std::array<double, 4>> materialValuesOf(ObjectId material);

/// The watched values of a load or support. An object that answers none of the load interfaces gives zeros without
/// flags.
LoadRecord loadRecordOf(ObjectId load);

/// Whether a material value has changed beyond rounding: by more than 1e-12 of the current value.
bool materialDiffers(double current, double recorded);

} // namespace tessara::validation
