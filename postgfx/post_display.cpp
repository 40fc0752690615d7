/*
 * Passes new values and coordinates on to the shared model, so lending through one display reaches
 * the model's others too.
 */
#include "postgfx/post_display.h"

#include "postgfx/post_model.h"

namespace tessara::postgfx {

void PostDisplay::setValues(const double* values, std::int32_t mode) {
    model_.setNodalValues(values, mode);
}

void PostDisplay::setCoordinates(const double* coordinates, std::int32_t force) {
    model_.setNodeCoordinates(coordinates, force);
}

} // namespace tessara::postgfx
