/*
 * Opens the three faces of the legend's typeface with FreeType and wraps each for cairo, all at
 * the first request; later requests only look up the finished array.
 */
#include "host/renderer/fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <stdexcept>
#include <string>

namespace tessara::host {
namespace {

constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu/";
// In the order of FontStyle, whose value is the index in legendFont.
constexpr std::array<const char*, 3> kFiles{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"};

/// Made at the first use, and never freed: cairo keeps the faces in its caches until the process ends.
struct LoadedFonts {
    FT_Library library = nullptr;
    std::array<cairo_font_face_t*, 3> faces{};
    std::string failure;

    LoadedFonts() {
        if (FT_Init_FreeType(&library) != 0) {
            failure = "cannot start the font engine";
            return;
        }
        for (std::size_t style = 0; style < kFiles.size(); ++style) {
            const std::string file = std::string(kFolder) + kFiles[style];
            FT_Face face = nullptr;
            if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
                failure = "cannot read the font " + file + " (Debian's fonts-dejavu-core has it)";
                return;
            }
            faces[style] = cairo_ft_font_face_create_for_ft_face(face, 0);
        }
    }
};

} // namespace

cairo_font_face_t* legendFont(FontStyle style) {
    // The constructor records a failure instead of throwing it, so this object counts as made even
    // then: a failed load is not tried again, and later calls throw the same message.
    static const LoadedFonts fonts;
    if (!fonts.failure.empty())
        throw std::runtime_error(fonts.failure);
    return fonts.faces[static_cast<std::size_t>(style)];
}

} // namespace tessara::host
