#pragma once

// The typeface of the legend.

#include <cairo.h>

namespace tessara::host {

enum class FontStyle { Regular, Bold, Italic };

/// DejaVu Sans, read once from the files of its Debian package rather than found through the system's font
/// configuration: so every machine with the package sets the legend alike. The face lasts as long as the process.
/// Throws std::runtime_error when a file cannot be read.
cairo_font_face_t* legendFont(FontStyle style);

} // namespace tessara::host
