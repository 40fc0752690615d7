#pragma once

#include <cstdint>

namespace tessara {

/// The id of a vertex, edge, face or volume of the host's model: the dimension in the two top bits, below them the
/// entity's number, counted from 1. Zero names nothing.
using Topoid = std::uint32_t;

inline constexpr int kVertexDimension = 0;
inline constexpr int kEdgeDimension = 1;
inline constexpr int kFaceDimension = 2;
inline constexpr int kVolumeDimension = 3;

inline constexpr int kTopoidNumberBits = 30;

constexpr Topoid makeTopoid(int dimension, std::uint32_t number) {
    return static_cast<Topoid>(dimension) << kTopoidNumberBits | number;
}
constexpr int topoidDimension(Topoid id) {
    return static_cast<int>(id >> kTopoidNumberBits);
}
constexpr std::uint32_t topoidNumber(Topoid id) {
    return id & ((1u << kTopoidNumberBits) - 1);
}

} // namespace tessara
