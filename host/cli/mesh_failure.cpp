/*
 * Words a meshing failure in two fragments that a caller joins: the entities blamed, then a
 * contact between faces that explains it.
 */
#include "host/cli/mesh_failure.h"

#include "host/cli/entity_text.h"

#include <algorithm>

namespace tessara::host {

namespace {

// Bounds both functions, so a face said to touch another is one the failure text has already
// named.
constexpr std::size_t kMostNamed = 2;

} // namespace

std::string meshFailureText(const SolidModel& model, std::span<const Topoid> culprits) {
    const std::size_t named = std::min(culprits.size(), kMostNamed);
    std::string text = "meshing failed";
    for (std::size_t i = 0; i < named; ++i)
        text += (i == 0 ? " at " : " and ") + entityText(model, culprits[i]);
    // Five culprits give two names, then "and 3 more".
    if (culprits.size() > named)
        text += " and " + std::to_string(culprits.size() - named) + " more";
    return text;
}

std::string touchingFacesText(const SolidModel& model, std::span<const Topoid> culprits) {
    // `first` is undefined for a count beyond the span's size, hence the minimum.
    for (const Topoid culprit : culprits.first(std::min(culprits.size(), kMostNamed))) {
        if (topoidDimension(culprit) != kFaceDimension)
            continue;
        if (const std::vector<Topoid> touching = model.facesTouching(culprit); !touching.empty())
            return "; face " + std::to_string(topoidNumber(culprit)) + " touches " +
                   entityText(model, touching.front()) + ", where the solid has no thickness";
    }
    return {};
}

} // namespace tessara::host
