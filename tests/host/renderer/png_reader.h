#pragma once

// Reads a PNG back into pixels, with the library that wrote it: no oracle for the encoding, but one for what it holds.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessara::testing {

struct DecodedPng {
    int width = 0;
    int height = 0;
    /// 0xRRGGBB, row by row from the top.
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// Empty when the bytes are not a PNG.
inline DecodedPng decodePng(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto& r = *static_cast<Reader*>(closure);
            if (r.bytes.size() - r.at < length)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r.bytes.data() + r.at, length);
            r.at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    DecodedPng decoded;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        decoded.width = cairo_image_surface_get_width(surface);
        decoded.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
                decoded.pixels.push_back(pixel & 0xFFFFFF);
            }
    }
    cairo_surface_destroy(surface);
    return decoded;
}

} // namespace tessara::testing
