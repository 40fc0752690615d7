#pragma once

// The common base of the seven displays. A display belongs to its model and reads the model's coordinates and values
// whenever it builds or draws.

#include "interfaces/postgfx.h"

#include <cstdint>

namespace tessara::postgfx {

class PostModel;

class PostDisplay {
public:
    explicit PostDisplay(PostModel& model) : model_(model) {}
    PostDisplay(const PostDisplay&) = delete;
    PostDisplay& operator=(const PostDisplay&) = delete;
    virtual ~PostDisplay() = default;

    /// Lends the model new values; see post_value_mode.
    virtual void setValues(const double* values, std::int32_t mode);
    /// Lends the model new coordinates.
    virtual void setCoordinates(const double* coordinates, std::int32_t force);
    /// Sends the display to the renderer in a post_draw_mode; `offset` is three doubles or null.
    virtual void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) = 0;
    /// One of post_display.
    virtual std::int32_t kind() const = 0;

protected:
    PostModel& model_;
};

} // namespace tessara::postgfx
