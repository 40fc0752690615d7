// The length under which the mesher collapses the boundary's edges before it meshes the faces, as a share of the
// boundary's diagonal, which the host names when it tells what the mesh leaves out.
#pragma once

#include <algorithm>
#include <optional>

namespace tessara {

inline constexpr double kDefaultCollapseShare = 0.001;
inline constexpr double kLargestCollapseShare = 0.5;

/// The share that `tsmesh defeaturePercent` asks for, by its number: the default without one or for a negative one,
/// and at most the largest.
inline double collapseShare(std::optional<double> asked) {
    if (!asked || *asked < 0.0)
        return kDefaultCollapseShare;
    return std::min(*asked, kLargestCollapseShare);
}

} // namespace tessara
